/*
 * Reads and writes regular files by position and examines folders, with failures reported through
 * return values. An open file is one descriptor, -1 when closed, and transfers carry their own
 * offset, so no call depends on where an earlier one ended. The folder functions build on each
 * other: the total size of a tree comes from listing each folder and examining each name in it.
 */
#include "platform/open_file.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

common::CivilTime LocalTime(time_t epoch)
{
    tm local{};
    localtime_r(&epoch, &local);
    // The offset is added before the conversion, so one hour east of UTC the epoch 0 is converted
    // as 3600.
    return common::CivilFromEpoch(epoch + local.tm_gmtoff);
}

} // namespace

bool OpenFile::Open(const std::string& path, FileAccessMode mode)
{
    Close();
    // Without O_NONBLOCK, opening a FIFO would wait for its other end.
    const int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (mode.write ? O_RDWR : O_RDONLY) |
                      (mode.create ? O_CREAT : 0) | (mode.truncate ? O_TRUNC : 0);
    descriptor_ = TEMP_FAILURE_RETRY(open(path.c_str(), flags, 0666));
    struct stat status;
    // Folders, devices and FIFOs can be opened too, but only a regular file is kept.
    if (IsOpen() && (fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)))
        Close();
    return IsOpen();
}

bool OpenFile::Close()
{
    // The descriptor is forgotten before close runs. Linux releases it even when close reports
    // EINTR, so that counts as success, and a retry could close a descriptor that another thread
    // has just been given.
    return !IsOpen() || close(std::exchange(descriptor_, -1)) == 0 || errno == EINTR;
}

std::optional<size_t> OpenFile::ReadAt(uint64_t position, void* data, size_t length) const
{
    size_t done = 0;
    while (done < length) {
        const ssize_t count =
            TEMP_FAILURE_RETRY(pread(descriptor_, static_cast<char*>(data) + done, length - done, position + done));
        if (count < 0)
            return std::nullopt;
        // The end of the file: the caller gets a count below the length, whereas an error gives no
        // count at all, even after some bytes were read.
        if (count == 0)
            break;
        done += count;
    }
    return done;
}

size_t OpenFile::WriteAt(uint64_t position, const void* data, size_t length)
{
    size_t done = 0;
    while (done < length) {
        const ssize_t count = TEMP_FAILURE_RETRY(
            pwrite(descriptor_, static_cast<const char*>(data) + done, length - done, position + done));
        // A full disk ends the loop here, and the caller sees it as a count below the length.
        if (count <= 0)
            break;
        done += count;
    }
    return done;
}

uint64_t OpenFile::Size() const
{
    struct stat status;
    return fstat(descriptor_, &status) == 0 ? status.st_size : 0;
}

bool OpenFile::Resize(uint64_t size)
{
    return TEMP_FAILURE_RETRY(ftruncate(descriptor_, size)) == 0;
}

std::optional<FileStatus> ExamineFile(const std::string& path)
{
    struct stat status;
    // lstat sees the link itself. For a link, stat then replaces the status with the target's, so
    // size, time, device and inode describe the target, and a dangling link gives nothing.
    if (lstat(path.c_str(), &status) != 0)
        return std::nullopt;
    const bool is_link = S_ISLNK(status.st_mode);
    if (is_link && stat(path.c_str(), &status) != 0)
        return std::nullopt;
    const bool is_folder = S_ISDIR(status.st_mode);
    if (!is_folder && !S_ISREG(status.st_mode))
        return std::nullopt;
    return FileStatus{.is_folder = is_folder,
                      .is_link = is_link,
                      .size = is_folder ? 0 : static_cast<uint64_t>(status.st_size),
                      .modified = LocalTime(status.st_mtime),
                      .device = static_cast<uint64_t>(status.st_dev),
                      .inode = static_cast<uint64_t>(status.st_ino)};
}

std::vector<std::string> ListFolder(const std::string& path)
{
    std::vector<std::string> names;
    std::error_code failure;
    // A folder that cannot be opened gives an empty list, and an error midway ends the list with
    // the names found so far.
    for (std::filesystem::directory_iterator entry(path, failure), end; !failure && entry != end;
         entry.increment(failure))
        names.push_back(entry->path().filename());
    std::ranges::sort(names);
    return names;
}

uint64_t BytesBelow(const std::string& path)
{
    uint64_t total = 0;
    for (const std::string& name : ListFolder(path)) {
        const std::string child = path + '/' + name;
        // Links are left out, so a link back to a parent folder cannot make the recursion endless.
        if (const auto status = ExamineFile(child); status && !status->is_link)
            total += status->is_folder ? BytesBelow(child) : status->size;
    }
    return total;
}

} // namespace platform
