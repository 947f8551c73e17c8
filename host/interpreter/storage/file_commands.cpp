// KILL, RENAME, COPY, MKDIR, RMDIR, CHDIR, DRIVE and FILES on the drives' PC folders.
#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/storage/drive_paths.h"
#include "host/interpreter/storage/file_listing.h"
#include "host/interpreter/storage/file_statements.h"
#include "host/interpreter/storage/open_files.h"
#include "platform/files.h"

#include <filesystem>

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr size_t kSizeWidth = 10;

struct Names {
    std::string first; // as the program wrote them
    std::string second;
};

// name$ [AS | TO new$], and the end of the statement.
std::optional<Names> ScanNames(std::string_view joining_word = {})
{
    Names names{EvalUtf8String()};
    if (ErrorPending())
        return std::nullopt;
    if (!joining_word.empty()) {
        if (!ExpectKeyword(joining_word, "Expected " + std::string(joining_word) + " and the new name"))
            return std::nullopt;
        names.second = EvalUtf8String();
    }
    return ExpectStatementEnd() ? std::optional(names) : std::nullopt;
}

// The one name of KILL, MKDIR, RMDIR or CHDIR, as written and on the PC.
struct Target {
    std::string name;
    std::string path;
};

std::optional<Target> ScanTarget(common::FinalLink final_link = common::FinalLink::Followed)
{
    const auto names = ScanNames();
    if (!names)
        return std::nullopt;
    std::string path = ResolveBasicPath(names->first, final_link);
    if (ErrorPending())
        return std::nullopt;
    return Target{names->first, std::move(path)};
}

// A drive's own folder is never renamed, moved or removed: the statement fails there as it fails on any entry that
// cannot be, in its own words.
bool IsDriveRoot(std::string_view name)
{
    return NormaliseBasicPath(name) == "/";
}

std::optional<platform::FileStatus> StatusOf(const std::string& path)
{
    return path.empty() ? std::nullopt : platform::ExamineFile(path);
}

bool IsExistingFile(const std::string& path)
{
    const auto status = StatusOf(path);
    return status && !status->is_folder;
}

bool IsExistingFolder(const std::string& path)
{
    const auto status = StatusOf(path);
    return status && status->is_folder;
}

bool Exists(const std::string& path)
{
    std::error_code ignored;
    return !path.empty() && fs::exists(fs::symlink_status(path, ignored));
}

bool IsSameFile(const std::string& a, const std::string& b)
{
    const auto first = StatusOf(a);
    const auto second = StatusOf(b);
    return first && second && first->device == second->device && first->inode == second->inode;
}

// The last part of the name as the program wrote it: what a new entry is called.
std::string WrittenLastPart(const std::string& name)
{
    const std::string normalised = NormaliseBasicPath(name);
    return normalised.substr(normalised.rfind('/') + 1);
}

bool CopyFileBytes(const std::string& from, const std::string& to)
{
    const std::optional<std::string> bytes = platform::ReadFile(from);
    return bytes && platform::WriteFileAtomically(to, *bytes);
}

std::string Counted(size_t count, std::string_view one, std::string_view many)
{
    return std::to_string(count) + std::string(count == 1 ? one : many);
}

std::string SizeColumn(uint64_t size)
{
    const std::string digits = std::to_string(size).substr(0, kSizeWidth);
    return std::string(kSizeWidth - digits.size(), ' ') + digits;
}

} // namespace

// KILL name$. A link is deleted itself, never what it points at.
void StmtKill()
{
    const auto target = ScanTarget(common::FinalLink::Itself);
    if (!target)
        return;
    const std::string& path = target->path;
    std::error_code error;
    const bool is_link = !path.empty() && fs::is_symlink(path, error);
    RaiseUnless(!IsDriveRoot(target->name) && (is_link || IsExistingFile(path)) && !IsFileOpen(path) &&
                fs::remove(path, error),
            "Cannot delete " + target->name + " (not found)");
}

// RENAME old$ AS new$. The new name must be free, unless only its letter case changes. Between A: and B: the file
// is copied and the old one deleted, since they may lie on different file systems.
void StmtRename()
{
    const auto names = ScanNames("AS");
    if (!names)
        return;
    const std::string from = ResolveBasicPath(names->first, common::FinalLink::Itself);
    std::string to = ErrorPending() ? "" : ResolveBasicPath(names->second, common::FinalLink::Itself);
    if (ErrorPending())
        return;
    const std::string failure = "Cannot rename " + names->first;
    const bool changes_case_only = !to.empty() && Exists(to) && fs::path(from) == fs::path(to);
    if (changes_case_only)
        to = (fs::path(to).parent_path() / WrittenLastPart(names->second)).string();
    if (!Require(!IsDriveRoot(names->first) && !IsDriveRoot(names->second) && Exists(from) && !to.empty() &&
                     (changes_case_only || !Exists(to)) && !IsFileOpen(from),
                 failure))
        return;
    std::error_code error;
    fs::rename(from, to, error);
    if (error == std::errc::cross_device_link && IsExistingFile(from) && CopyFileBytes(from, to))
        fs::remove(from, error);
    RaiseUnless(!error, failure);
}

// COPY from$ TO to$. An existing file at the new name is replaced, unless it is the same file.
void StmtCopy()
{
    const auto names = ScanNames("TO");
    if (!names)
        return;
    const std::string from = ResolveBasicPath(names->first);
    const std::string to = ErrorPending() ? "" : ResolveBasicPath(names->second);
    if (ErrorPending())
        return;
    RaiseUnless(IsExistingFile(from) && !to.empty() && !IsExistingFolder(to) && !IsSameFile(from, to) && !IsFileOpen(to) &&
                CopyFileBytes(from, to),
            "Cannot copy " + names->first);
}

// MKDIR name$, one level
void StmtMkdir()
{
    const auto target = ScanTarget();
    if (!target)
        return;
    std::error_code error;
    RaiseUnless(!target->path.empty() && !Exists(target->path) && fs::create_directory(target->path, error),
            "Cannot create directory " + target->name);
}

// RMDIR name$, of an empty folder
void StmtRmdir()
{
    const auto target = ScanTarget(common::FinalLink::Itself);
    if (!target)
        return;
    const std::string& path = target->path;
    std::error_code error;
    if (!Require(IsExistingFolder(path) && !fs::is_symlink(path, error), "Directory not found: " + target->name) ||
        !Require(fs::is_empty(path, error), "Directory " + target->name + " is not empty"))
        return;
    RaiseUnless(!IsDriveRoot(target->name) && fs::remove(path, error), "Cannot remove directory " + target->name);
}

// CHDIR name$. It sets the directory of the drive that the name is on, which need not be the current one.
void StmtChdir()
{
    const auto target = ScanTarget();
    if (!target || !Require(IsExistingFolder(target->path), "Directory not found: " + target->name))
        return;
    std::string directory = NormaliseBasicPath(target->name);
    if (directory != "/")
        directory += '/';
    g_DriveFolders[GetPathDrive(target->name)].current_directory = directory;
}

// DRIVE "A:" | "B:", the colon and the case optional
void StmtDrive()
{
    const auto names = ScanNames();
    if (!names)
        return;
    std::string letter = common::UpperCase(common::Trim(names->first));
    while (letter.ends_with(':'))
        letter.pop_back();
    if (letter == "A")
        g_CurrentDrive = kDriveA;
    else if (letter == "B")
        g_CurrentDrive = CheckSdCard() ? kDriveB : g_CurrentDrive;
    else
        SetInterpreterError("Invalid drive: use A: or B:");
}

// FILES [pattern$]: the current directory of the current drive
void StmtFiles()
{
    std::string pattern = "*";
    if (!AtStatementEnd())
        pattern = EvalUtf8String();
    if (!ExpectStatementEnd())
        return;
    const std::string folder = ResolveBasicPath("");
    if (ErrorPending())
        return;
    FlushPendingConsoleText();
    ConsolePrint(GetCurrentDirectoryText());
    size_t folders = 0;
    size_t files = 0;
    for (const FolderEntry& entry : ListMatchingEntries(folder, pattern)) {
        ++(entry.is_folder ? folders : files);
        ConsolePrint((entry.is_folder ? "     <DIR>" : SizeColumn(entry.size)) + "  " + entry.name);
    }
    ConsolePrint(Counted(folders, " directory", " directories") + ", " + Counted(files, " file", " files"));
}

} // namespace host
