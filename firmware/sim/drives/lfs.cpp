/*
 * Serves drive A: from a PC folder, with results as the LFS_ERR_ codes. Each path goes through
 * HostPath, or through HostPathBelowRoot where the entry itself is meant and the root is off
 * limits, and the hfs_ routines do the work. They mostly report bare failure, so the routines here
 * test for folders and existing entries to pick the code. An open file is a handle, its flags and
 * a position kept in lfs_file_t; its size is asked for anew each time.
 */
#include "firmware/sim/drives/lfs.h"

#include "firmware/sim/drives/host_folders.h"

#include <cstring>
#include <utility>

namespace fw {
namespace {

using common::FinalLink;

std::optional<std::string> HostPath(const char* path, FinalLink final_link = FinalLink::Followed)
{
    return hfs_path(HostDrive::A, path, final_link);
}

// The drive's own folder is not the program's to remove or rename.
std::optional<std::string> HostPathBelowRoot(const char* path)
{
    const auto host_path = HostPath(path, FinalLink::Itself);
    // Without a folder for the drive both sides are empty and compare equal, which gives nothing
    // as well.
    return host_path == HostPath("/") ? std::nullopt : host_path;
}

void FillInfo(lfs_info& info, const HostEntry& entry)
{
    // Zeroes the name before the copy, which leaves at least the last byte as terminator for a
    // long one.
    info = {.is_directory = entry.is_folder, .size = entry.size, .fat_time = entry.fat_time};
    entry.name.copy(info.name, sizeof info.name - 1);
}

} // namespace

int lfs_mount()
{
    return hfs_has_folder(HostDrive::A) ? 0 : LFS_ERR_CORRUPT;
}

int lfs_format()
{
    // Only tests that the drive has a folder; the files in it stay.
    return hfs_has_folder(HostDrive::A) ? 0 : LFS_ERR_IO;
}

int64_t lfs_fs_size()
{
    // Rounds up, so a single byte counts as one block and an empty folder as none.
    return (hfs_used(HostDrive::A) + kLfsBlockSize - 1) / kLfsBlockSize;
}

int lfs_file_open(lfs_file_t& file, const char* path, int flags)
{
    file = {};
    const auto host_path = HostPath(path);
    if (!host_path)
        return LFS_ERR_INVAL;
    if (hfs_is_folder(*host_path))
        return LFS_ERR_ISDIR;

    // Noted before the open, which may create the file. It separates a file that couldn't be
    // opened from one that isn't there.
    const bool existed = hfs_exists(*host_path);
    file.flags = flags;
    file.handle = hfs_open(*host_path, {.write = (flags & LFS_O_WRONLY) != 0,
                                        .create = (flags & LFS_O_CREAT) != 0,
                                        .truncate = (flags & LFS_O_TRUNC) != 0});
    if (file.handle)
        return 0;
    // Creation was asked for and the folder is there, so the PC refused the file: that is an I/O
    // error. If the folder is missing too, the answer is LFS_ERR_NOENT.
    const bool refused = (flags & LFS_O_CREAT) && hfs_is_folder(host_path->substr(0, host_path->rfind('/')));
    return existed || refused ? LFS_ERR_IO : LFS_ERR_NOENT;
}

int lfs_file_close(lfs_file_t& file)
{
    if (!file.handle)
        return LFS_ERR_BADF;
    return hfs_close(std::exchange(file.handle, 0)) ? 0 : LFS_ERR_IO;
}

int lfs_file_read(lfs_file_t& file, void* data, uint32_t length)
{
    if (!file.handle || !(file.flags & LFS_O_RDONLY))
        return LFS_ERR_BADF;
    const auto count = hfs_read(file.handle, file.position, data, length);
    if (!count)
        return LFS_ERR_IO;
    file.position += *count;
    // A result of 0 is the end of the file, not an error.
    return *count;
}

int lfs_file_write(lfs_file_t& file, const void* data, uint32_t length)
{
    if (!file.handle || !(file.flags & LFS_O_WRONLY))
        return LFS_ERR_BADF;
    // Done at each write and not just at opening, so appended data lands at the end even after a
    // seek or after the file grew through another handle.
    if (file.flags & LFS_O_APPEND)
        file.position = hfs_size(file.handle);
    const uint32_t count = hfs_write(file.handle, file.position, data, length);
    file.position += count;
    // Unlike f_write, a short count is an error here, though the position has already moved past
    // the bytes that were written.
    return count == length ? static_cast<int>(count) : LFS_ERR_NOSPC;
}

int lfs_file_seek(lfs_file_t& file, uint32_t position)
{
    if (!file.handle)
        return LFS_ERR_BADF;
    // Positions are returned as int, where a larger one would turn negative and look like an
    // error. Passing the end of the file is allowed and doesn't change its size.
    if (position > INT32_MAX)
        return LFS_ERR_INVAL;
    return file.position = position;
}

int lfs_file_tell(const lfs_file_t& file)
{
    return file.handle ? static_cast<int>(file.position) : LFS_ERR_BADF;
}

int lfs_file_size(const lfs_file_t& file)
{
    return file.handle ? static_cast<int>(hfs_size(file.handle)) : LFS_ERR_BADF;
}

int lfs_stat(const char* path, lfs_info& info)
{
    const auto host_path = HostPath(path);
    if (!host_path)
        return LFS_ERR_INVAL;
    const auto entry = hfs_stat(*host_path);
    if (!entry)
        return LFS_ERR_NOENT;
    FillInfo(info, *entry);
    return 0;
}

int lfs_remove(const char* path)
{
    const auto host_path = HostPathBelowRoot(path);
    if (!host_path)
        return LFS_ERR_INVAL;
    if (!hfs_exists(*host_path))
        return LFS_ERR_NOENT;
    if (hfs_remove(*host_path))
        return 0;
    // The entry was there and wouldn't go: for a folder this is reported as not empty, for a file
    // as an I/O error.
    return hfs_is_folder(*host_path) ? LFS_ERR_NOTEMPTY : LFS_ERR_IO;
}

int lfs_rename(const char* from, const char* to)
{
    const auto source = HostPathBelowRoot(from);
    const auto target = HostPathBelowRoot(to);
    if (!source || !target)
        return LFS_ERR_INVAL;
    if (!hfs_exists(*source))
        return LFS_ERR_NOENT;
    // A file can't take a folder's place. The other combinations are left to the PC's rename,
    // whose failure becomes LFS_ERR_IO.
    if (hfs_is_folder(*target) && !hfs_is_folder(*source))
        return LFS_ERR_ISDIR;
    // The name as typed, for a change of spelling only: "/lib/New.bas" gives "New.bas", and a path
    // without a slash is the name itself.
    const char* last_slash = std::strrchr(to, '/');
    return hfs_rename(*source, *target, last_slash ? last_slash + 1 : to) ? 0 : LFS_ERR_IO;
}

int lfs_mkdir(const char* path)
{
    const auto host_path = HostPath(path);
    if (!host_path)
        return LFS_ERR_INVAL;
    if (hfs_exists(*host_path))
        return LFS_ERR_EXIST;
    // As the path is known to be free, a failure is reported as a missing folder above it; only
    // one level is created.
    return hfs_mkdir(*host_path) ? 0 : LFS_ERR_NOENT;
}

bool lfs_is_link(const char* path)
{
    const auto host_path = HostPathBelowRoot(path);
    return host_path && hfs_is_link(*host_path);
}

int lfs_dir_open(lfs_dir_t& directory, const char* path)
{
    const auto host_path = HostPath(path);
    if (!host_path)
        return LFS_ERR_INVAL;
    if (!hfs_is_folder(*host_path))
        return hfs_exists(*host_path) ? LFS_ERR_NOTDIR : LFS_ERR_NOENT;
    // Asks for "." and ".." in the root as well, unlike f_opendir.
    directory = hfs_opendir(*host_path, true);
    return 0;
}

int lfs_dir_read(lfs_dir_t directory, lfs_info& info)
{
    const auto entry = hfs_readdir(directory);
    if (entry)
        FillInfo(info, *entry);
    // 1 for an entry and 0 at the end, where `info` keeps its former contents. A number that was
    // dropped also gives 0.
    return entry.has_value();
}

void lfs_dir_close(lfs_dir_t& directory)
{
    hfs_closedir(std::exchange(directory, 0));
}

} // namespace fw
