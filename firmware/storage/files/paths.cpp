#include "firmware/storage/files/paths.h"

#include "common/paths/drive_path.h"
#include "common/text/ascii.h"
#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/errors.h"
#include "firmware/sim/drives/fat.h"
#include "firmware/sim/drives/lfs.h"
#include "firmware/storage/files/drives.h"
#include "firmware/storage/files/file_errors.h"
#include "firmware/storage/files/sd_card.h"

#include <cstring>

namespace fw {

Drive CurrentDrive = Drive::A;

namespace {

constexpr size_t kMaxUnfoldedLength = 255;

constinit FilePath filepath[] = {FilePath(Drive::A), FilePath(Drive::B), FilePath(Drive::C)};

bool HasDrivePrefix(std::string_view name)
{
    return name.size() >= 2 && name[1] == ':' && (name.size() == 2 || name[2] == '/');
}

std::string_view WithoutDrivePrefix(std::string_view name)
{
    return name.substr(HasDrivePrefix(name) ? 2 : 0);
}

// Where the last component begins; 0 when there is no separator.
size_t LastComponentStart(std::string_view name)
{
    return name.find_last_of("/\\") + 1;
}

void CheckNameLength(std::string_view name)
{
    if (name.size() > kMaxPathLength)
        error("Filename > % characters", kMaxPathLength);
}

[[noreturn]] void PathTooLong()
{
    error("Pathname > % characters", kMaxPathLength);
}

// The card's file system keeps a current directory of its own, which CWD$ reports.
int EnterDirectory(const FilePath& directory)
{
    if (directory.drive() != Drive::A)
        return f_chdir(directory.WithDrive());
    DirectoryListing listing;
    const int code = listing.Open(directory);
    listing.Close();
    return code == LFS_ERR_NOENT ? LFS_ERR_NOPATH : code;
}

} // namespace

const char* FilePath::WithDrive() const
{
    return text_;
}

const char* FilePath::Name() const
{
    return std::strrchr(c_str(), '/') + 1;
}

FilePath FilePath::Parent() const
{
    return *this / "..";
}

FilePath FilePath::operator/(std::string_view path) const
{
    const std::string_view base = path.starts_with('/') || IsRoot() ? "" : c_str();
    char joined[kMaxUnfoldedLength + 1];
    if (base.size() + 1 + path.size() > sizeof joined)
        PathTooLong();
    size_t length = base.copy(joined, base.size());
    joined[length++] = '/';
    length += path.copy(joined + length, path.size());

    char buffer[sizeof joined + 1];
    const std::string_view folded = *common::FoldPath({joined, length}, buffer);
    if (folded.size() > kMaxPathLength)
        PathTooLong();
    FilePath result(drive_);
    folded.copy(result.text_ + kPrefixLength, folded.size());
    return result;
}

bool FilePath::CanAppend(std::string_view name) const
{
    return (IsRoot() ? 0 : std::strlen(c_str())) + 1 + name.size() <= kMaxPathLength;
}

bool FilePath::operator==(const FilePath& other) const
{
    return common::EqualsIgnoringCase(text_, other.text_);
}

Drive drivecheck(std::string_view name, Drive otherwise)
{
    if (!HasDrivePrefix(name))
        return otherwise;
    const int number = common::ToUpper(name[0]) - 'A';
    if (number < 0 || number >= kDriveCount)
        error("Invalid disk");
    return static_cast<Drive>(number);
}

FilePath getfullfilename(std::string_view name, Drive otherwise)
{
    const Drive drive = drivecheck(name, otherwise);
    name = WithoutDrivePrefix(name);
    CheckNameLength(name.substr(LastComponentStart(name)));
    return CurrentDirectory(drive) / name;
}

FilePattern splitfilepath(std::string_view name)
{
    const Drive drive = drivecheck(name);
    name = WithoutDrivePrefix(name);
    const size_t start = LastComponentStart(name);
    const std::string_view pattern = start < name.size() ? name.substr(start) : "*";
    CheckNameLength(pattern);

    FilePattern result{.directory = CurrentDirectory(drive) / name.substr(0, start), .pattern = {}};
    pattern.copy(result.pattern, pattern.size());
    return result;
}

const FilePath& CurrentDirectory(Drive drive)
{
    return filepath[static_cast<int>(drive)];
}

void qln_fw_chdir(const FilePath& directory)
{
    if (InitSDCard(directory.drive()) && ErrorCheck(EnterDirectory(directory)))
        filepath[static_cast<int>(directory.drive())] = directory;
}

void ReenterCurrentDirectory(Drive drive)
{
    if (EnterDirectory(CurrentDirectory(drive)) != 0)
        filepath[static_cast<int>(drive)] = FilePath(drive);
}

const char* GetCWD()
{
    if (CurrentDrive == Drive::A)
        return TempCString(CurrentDirectory().WithDrive());
    char text[kStringSize] = "";
    if (InitSDCard(CurrentDrive))
        ErrorCheck(f_getcwd(text, sizeof text));
    return TempCString(text);
}

bool HasExtension(std::string_view name)
{
    return name.find('.', LastComponentStart(name)) != name.npos;
}

void AppendDefaultExtension(char* name, const char* extension)
{
    if (HasExtension(name))
        return;
    if (std::strlen(name) + std::strlen(extension) > kMaxStringLength)
        PathTooLong();
    std::strcat(name, extension);
}

} // namespace fw
