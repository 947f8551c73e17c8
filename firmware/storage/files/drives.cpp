/*
 * Sends each operation to the lfs routines for A: and to the FAT routines for the other drives,
 * and brings both kinds of directory information into one DirectoryEntry. The thin wrappers only
 * pass on result codes and leave mounting to their callers. Questions about existence and size go
 * through AskAbout, which mounts the drive and then relies on StatPath. CopyFile and FileRename
 * also mount, and they report failures through the file error routines. A DirectoryListing holds a
 * handle and a pattern, and filters the entries as it reads them.
 */
#include "firmware/storage/files/drives.h"

#include "common/paths/wildcard.h"
#include "firmware/interpreter/errors.h"
#include "firmware/sim/drives/host_folders.h"
#include "firmware/storage/files/open_file.h"
#include "firmware/storage/files/sd_card.h"
#include "firmware/interpreter/program/flash_map.h"
#include "firmware/system/options/option_record.h"

#include <algorithm>
#include <cstring>

namespace fw {
namespace {

bool OnFlash(const FilePath& path)
{
    return path.drive() == Drive::A;
}

void Describe(DirectoryEntry& entry, const lfs_info& info)
{
    // The assignment clears the name along with the other fields, so the name has to be copied
    // after it.
    entry = {.is_directory = info.is_directory, .size = info.size, .fat_time = info.fat_time};
    std::strcpy(entry.name, info.name);
}

void Describe(DirectoryEntry& entry, const FILINFO& info)
{
    entry = {.is_directory = info.is_directory, .size = info.fsize, .fat_time = info.fat_time};
    std::strcpy(entry.name, info.fname);
}

// Both file systems mark the end of a directory with an empty name, which is what the result
// tests.
bool ReadEntry(Drive drive, uint32_t handle, DirectoryEntry& entry)
{
    if (drive == Drive::A) {
        lfs_info info{};
        lfs_dir_read(handle, info);
        Describe(entry, info);
    } else {
        FILINFO info;
        f_readdir(handle, info);
        Describe(entry, info);
    }
    return entry.name[0] != 0;
}

// What `answer` makes of the entry, 0 when there is none, or -1 when the drive is not ready.
template <typename Answer>
int AskAbout(const FilePath& path, Answer answer)
{
    if (!InitSDCard(path.drive()))
        return -1;
    DirectoryEntry entry;
    // Whatever code StatPath fails with counts as "not there", so callers see only the answer, 0
    // or -1.
    return StatPath(path, entry) == 0 ? answer(entry) : 0;
}

int CopyContents(OpenFile& source, OpenFile& destination)
{
    uint8_t block[16384];
    // The count starts at 1 merely to enter the loop, and a read of 0 bytes ends it. With full
    // reads, 40000 bytes move as 16384, 16384 and 7232.
    for (uint32_t count = 1; count > 0;) {
        if (const int code = source.Read(block, sizeof block, count))
            return code;
        if (const int code = destination.Write(block, count))
            return code;
    }
    return 0;
}

void CountBoot()
{
    OpenFile file;
    // Stays 0 if a new file has nothing to read, so the first boot stores 1.
    uint32_t boots = 0;
    uint32_t count;
    if (!ErrorCheck(file.Open(FilePath(Drive::A) / "bootcount", FileMode::Random)))
        return;
    file.Seek(0);
    file.Read(&boots, sizeof boots, count);
    ++boots;
    // The read has moved the position; without going back the new count would land behind the old
    // one.
    file.Seek(0);
    // The code is held until the file is closed, because ErrorCheck may raise and not come back.
    const int code = file.Write(&boots, sizeof boots);
    file.Close();
    ErrorCheck(code);
}

} // namespace

int StatPath(const FilePath& path, DirectoryEntry& entry)
{
    // This value stands only for the root, which is answered as a directory without asking the
    // drive. Other paths have it overwritten below.
    entry = {.is_directory = true};
    if (path.IsRoot())
        return 0;
    if (OnFlash(path)) {
        lfs_info info{};
        const int code = lfs_stat(path.c_str(), info);
        Describe(entry, info);
        return code;
    }
    FILINFO info{};
    const int code = f_stat(path.WithDrive(), info);
    Describe(entry, info);
    return code;
}

int MakeDirectory(const FilePath& path)
{
    return OnFlash(path) ? lfs_mkdir(path.c_str()) : f_mkdir(path.WithDrive());
}

int RemovePath(const FilePath& path)
{
    return OnFlash(path) ? lfs_remove(path.c_str()) : f_unlink(path.WithDrive());
}

int RenamePath(const FilePath& from, const FilePath& to)
{
    return OnFlash(from) ? lfs_rename(from.c_str(), to.c_str()) : f_rename(from.WithDrive(), to.WithDrive());
}

// On A: this is the same call as in RenamePath, since lfs_rename already replaces an existing
// file. The FAT drives need f_replace for that.
int ReplaceFile(const FilePath& from, const FilePath& to)
{
    return OnFlash(from) ? lfs_rename(from.c_str(), to.c_str()) : f_replace(from.WithDrive(), to.WithDrive());
}

bool IsLinkOnHost(const FilePath& path)
{
    return OnFlash(path) ? lfs_is_link(path.c_str()) : f_is_link(path.WithDrive());
}

void MakeFilePrivate(const FilePath& path)
{
    hfs_make_private(OnFlash(path) ? HostDrive::A : HostDrive::B, path.c_str());
}

uint64_t DriveSize(Drive drive)
{
    if (drive == Drive::A)
        return Option.FlashSize - FlashStoreStart;
    uint32_t cluster_bytes = 0, clusters = 0;
    f_getgeometry(FilePath(drive).WithDrive(), cluster_bytes, clusters);
    // One factor is widened before multiplying, or the product would wrap at 32 bits: 1000000
    // clusters of 32768 bytes make 32768000000.
    return uint64_t{clusters} * cluster_bytes;
}

// For A: the subtraction is unsigned and wraps when the folder holds more than the flash. Read as
// int64_t the result is negative again, and the maximum turns it into 0.
uint64_t DriveFreeBytes(Drive drive)
{
    // The PC's folder may hold more than the flash could.
    if (drive == Drive::A)
        return std::max<int64_t>(DriveSize(drive) - lfs_fs_size() * kLfsBlockSize, 0);
    uint32_t free_clusters = 0, cluster_bytes = 0, clusters = 0;
    f_getfree(FilePath(drive).WithDrive(), free_clusters);
    f_getgeometry(FilePath(drive).WithDrive(), cluster_bytes, clusters);
    return uint64_t{free_clusters} * cluster_bytes;
}

int DirectoryListing::Open(const FilePath& directory, std::string_view pattern)
{
    // Has to come before directory_ changes: Close picks the file system from it, and the old
    // handle may belong to the other one.
    Close();
    directory_ = directory;
    // copy returns how many characters it took, at most kMaxPathLength, so the terminator stays
    // inside the array. A longer pattern is cut.
    pattern_[pattern.copy(pattern_, kMaxPathLength)] = 0;
    return OnFlash(directory) ? lfs_dir_open(handle_, directory.c_str()) : f_opendir(handle_, directory.WithDrive());
}

bool DirectoryListing::Next(DirectoryEntry& entry)
{
    while (ReadEntry(directory_.drive(), handle_, entry)) {
        if (common::MatchesWildcard(pattern_, entry.name))
            return true;
    }
    Close();
    return false;
}

// Open calls this even the first time, when handle_ is still 0.
void DirectoryListing::Close()
{
    OnFlash(directory_) ? lfs_dir_close(handle_) : f_closedir(handle_);
}

int ExistsFile(std::string_view name)
{
    return AskAbout(getfullfilename(name), [](const DirectoryEntry& entry) { return !entry.is_directory; });
}

int ExistsDir(std::string_view name)
{
    return ExistsDir(getfullfilename(name));
}

int ExistsDir(const FilePath& path)
{
    return AskAbout(path, [](const DirectoryEntry& entry) { return entry.is_directory; });
}

int FileSize(std::string_view name)
{
    return AskAbout(getfullfilename(name), [](const DirectoryEntry& entry) { return static_cast<int>(entry.size); });
}

void FileRename(const char* from, const char* to)
{
    const FilePath source = getfullfilename(from);
    if (InitSDCard(source.drive()))
        ErrorCheck(to ? RenamePath(source, getfullfilename(to, source.drive())) : RemovePath(source));
}

bool CopyFile(const FilePath& from, const FilePath& to)
{
    // Tested before either file is opened, since one file would otherwise be read and written at
    // once.
    if (from == to)
        error("Source and destination are the same");
    if (!InitSDCard(from.drive()) || !InitSDCard(to.drive()))
        return false;

    OpenFile source;
    OpenFile destination;
    int code = source.Open(from, FileMode::Input);
    if (code == 0)
        code = destination.Open(to, FileMode::Output);
    if (code == 0)
        code = CopyContents(source, destination);
    // Closing can fail by itself, so its code is kept too, but it is reported only if nothing
    // failed earlier.
    const int close_code = destination.Close();
    source.Close();
    ErrorThrow(code != 0 ? code : close_code);
    // ErrorThrow has just stored the code in FSerror, so this gives false after a failure that did
    // not raise.
    return FSerror == 0;
}

void ResetFlashStorage(bool format)
{
    // Each step needs the one before: a failed format prevents the mount, and a failed mount
    // prevents the count.
    if ((!format || ErrorCheck(lfs_format())) && ErrorCheck(lfs_mount()))
        CountBoot();
}

} // namespace fw
