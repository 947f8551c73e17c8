/*
 * Program paths become PC paths in stages: a prefix or g_CurrentDrive picks the drive, the text is
 * made absolute from that drive's current_directory, and its parts are checked and then looked up
 * below the drive's folder. The first two stages only work on text, while ResolveBasicPath also
 * prepares the drive's folder. The flash helpers do not depend on the current drive and build
 * fixed names under the settings folder. An empty string stands for a path that could not be
 * resolved, and ReadTextFile and WriteTextFile turn it into an ordinary failure. The folder
 * helpers near the end measure or empty a folder without following the links inside it.
 */
#include "host/interpreter/storage/drive_paths.h"

#include "common/paths/drive_path.h"
#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/devices/models/board_options.h"
#include "host/interpreter/core/errors.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/open_file.h"

namespace host {
namespace {

// The slash at the end stays in what EnsureFlashFolder returns, and the path functions append file
// names directly to it.
constexpr std::string_view kFlashFolderName = "Flash/";
constexpr std::string_view kLibraryFile = "library.bas";
constexpr std::string_view kSavedVarsFile = "savedvars.txt";

// Characters that a FAT or littlefs name on the board cannot hold. On Linux they would be legal, and "C:" or
// ".." followed by a NUL would then name something that the program did not mean.
constexpr std::string_view kForbiddenInNames = ":*?\"<>|";

// Letters other than A and B are no prefix. "C:/x" therefore falls to the current drive, where
// ResolveBasicPath refuses it for the colon in "C:". Leading spaces must be trimmed by the caller.
std::optional<Drive> DrivePrefix(std::string_view path)
{
    if (path.size() < 2 || path[1] != ':')
        return std::nullopt;
    const char letter = common::ToUpper(path[0]);
    return letter == 'A' ? std::optional(kDriveA) : letter == 'B' ? std::optional(kDriveB) : std::nullopt;
}

} // namespace

bool IsBoardFileName(std::string_view part)
{
    // Without the cast, the bytes of non-ASCII UTF-8 letters would be negative where char is
    // signed, and would count as control characters. An empty part passes.
    return std::ranges::none_of(part, [](char c) {
        return static_cast<unsigned char>(c) < ' ' || kForbiddenInNames.find(c) != kForbiddenInNames.npos;
    });
}

Drive GetPathDrive(std::string_view path)
{
    return DrivePrefix(common::Trim(path)).value_or(g_CurrentDrive);
}

std::string NormaliseBasicPath(std::string_view path)
{
    std::string text = common::ReplaceAll(common::Trim(path), "\\", "/");
    const Drive drive = GetPathDrive(text);
    if (DrivePrefix(text))
        text.erase(0, 2);
    // A relative path starts from the directory of its own drive, also after a prefix: "A:x" need
    // not start at the root. CHDIR stores directories with a slash at the end, so "/games/" and
    // "a.bas" join to "/games/a.bas" with no separator added.
    if (!text.starts_with('/'))
        text.insert(0, g_DriveFolders[drive].current_directory);

    std::vector<std::string> names;
    for (std::string& part : common::Split(text, '/')) {
        // ".." takes back the last name and does nothing at the root: "/a/../../b" becomes "/b".
        // Skipping empty parts also removes doubled slashes and one at the end.
        if (part == "..") {
            if (!names.empty())
                names.pop_back();
        } else if (!part.empty() && part != ".") {
            names.push_back(std::move(part));
        }
    }
    std::string normalised;
    for (const std::string& name : names)
        normalised.append("/").append(name);
    return normalised.empty() ? "/" : normalised;
}

bool CheckSdCard()
{
    if (!Require(g_BoardOptions.sd_cs >= 0, "SD card not configured") ||
        !Require(g_BoardOptions.sd_inserted, "SD card not found"))
        return false;
    EnsureDriveBFolder();
    return true;
}

std::string ResolveBasicPath(std::string_view path, common::FinalLink final_link)
{
    const Drive drive = GetPathDrive(path);
    // For drive A: the comma expression makes the folder and yields false, so the work goes on.
    // For drive B: a failed check returns with its error pending.
    if (drive == kDriveB ? !CheckSdCard() : (EnsureDriveAFolder(), false))
        return "";
    const std::string normalised = NormaliseBasicPath(path);
    const std::vector<std::string> parts = common::Split(normalised, '/');
    // The parts are checked after normalising, when the drive's own colon is already gone; before
    // that, "A:/x" would be refused.
    if (!std::ranges::all_of(parts, [](const std::string& part) { return IsBoardFileName(part); }))
        return "";
    return common::ResolveDrivePath(g_DriveFolders[drive].folder, normalised, final_link).value_or("");
}

std::string GetCurrentDirectoryText()
{
    std::string directory = g_DriveFolders[g_CurrentDrive].current_directory;
    // The size test keeps the slash of the root, which is all that its directory consists of.
    if (directory.size() > 1 && directory.ends_with('/'))
        directory.pop_back();
    return (g_CurrentDrive == kDriveB ? "B:" : "A:") + directory;
}

std::string EnsureFlashFolder()
{
    const std::filesystem::path folder = platform::SettingsFolder() / kFlashFolderName;
    platform::EnsureFolder(folder); // a failure shows when the file is written
    return folder.string();
}

std::string GetFlashSlotPath(int slot)
{
    return EnsureFlashFolder() + "slot" + std::to_string(slot) + ".bas";
}

std::string GetLibraryPath()
{
    return EnsureFlashFolder() + std::string(kLibraryFile);
}

std::string GetSavedVarsPath()
{
    return EnsureFlashFolder() + std::string(kSavedVarsFile);
}

void DeleteSavedVars()
{
    std::error_code ignored; // a file that is not there is deleted already
    if (const std::string path = GetSavedVarsPath(); platform::IsFile(path))
        std::filesystem::remove(path, ignored);
}

std::optional<std::string> ReadTextFile(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    const std::optional<std::string> bytes = platform::ReadFile(path);
    if (!bytes)
        return std::nullopt;
    return common::WithLineEnds(common::DecodeTextFile(*bytes), "\n");
}

bool WriteTextFile(const std::string& path, std::string_view text)
{
    return !path.empty() && platform::WriteFileAtomically(path, common::WithLineEnds(text, "\r\n"));
}

namespace {

constexpr int kDeepestSummedLevel = 4;

uint64_t SumFolderBytes(const std::string& folder, int depth)
{
    uint64_t total = 0;
    for (const std::string& name : platform::ListFolder(folder)) {
        const std::string path = folder + "/" + name;
        std::error_code error;
        // symlink_status looks at the entry itself, so a link back to a parent folder cannot make
        // the sum run in circles or count files twice. An entry that cannot be examined is
        // skipped.
        const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
        if (error || std::filesystem::is_symlink(status))
            continue;
        // The starting folder has depth 0. Files at depth 4 still count, but a folder found there
        // adds 0.
        if (std::filesystem::is_directory(status))
            total += depth < kDeepestSummedLevel ? SumFolderBytes(path, depth + 1) : 0;
        else if (std::filesystem::is_regular_file(status))
            total += std::filesystem::file_size(path, error);
    }
    return total;
}

} // namespace

uint64_t GetDriveAUsedBytes()
{
    EnsureDriveAFolder();
    const std::string& folder = g_DriveFolders[kDriveA].folder;
    return folder.empty() ? 0 : SumFolderBytes(folder, 0);
}

bool EmptyFolder(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path path = fs::weakly_canonical(fs::absolute(folder, error), error);
    const fs::path home = fs::weakly_canonical(platform::HomeFolder(), error);
    // The path is counted in elements after links and ".." are resolved: "/data" has two, "/" and
    // "data", and is refused, while "/data/x" has three.
    const bool is_too_high = std::distance(path.begin(), path.end()) <= 2 || path == home;
    if (folder.empty() || error || is_too_high || fs::is_symlink(folder, error) || !fs::is_directory(path, error))
        return false;
    for (const std::string& name : platform::ListFolder(path.string())) {
        const fs::path entry = path / name;
        // The owner's rights are added first because a folder without write permission could not
        // be emptied. With nofollow the change does not reach the target of a link.
        fs::permissions(entry, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, error);
        fs::remove_all(entry, error); // a link goes itself: remove_all does not follow it
    }
    return true;
}

int CountTextLines(std::string_view text)
{
    if (text.empty())
        return 0;
    // Text after the last line feed is one more line: "a\nb" and "a\nb\n" both give 2.
    return static_cast<int>(std::ranges::count(text, '\n')) + (text.ends_with('\n') ? 0 : 1);
}

} // namespace host
