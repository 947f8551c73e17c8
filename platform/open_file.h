// Files that are worked on piece by piece, and what a folder holds: what a simulated drive needs of the PC.
#pragma once

#include "common/time/calendar.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct FileAccessMode {
    bool write = false; // reading is always allowed
    bool create = false;
    bool truncate = false;
};

// A regular file. It keeps no position and no buffer, so what is written is on the PC at once.
class OpenFile {
public:
    OpenFile() = default;
    ~OpenFile() { Close(); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    [[nodiscard]] bool Open(const std::string& path, FileAccessMode mode);
    bool Close();
    bool IsOpen() const { return descriptor_ >= 0; }

    // Fewer bytes than asked for mean the end of the file; nothing means a failure.
    std::optional<size_t> ReadAt(uint64_t position, void* data, size_t length) const;

    // Fewer bytes than given mean a failure, usually a full disk.
    size_t WriteAt(uint64_t position, const void* data, size_t length);

    uint64_t Size() const;
    [[nodiscard]] bool Resize(uint64_t size);

private:
    int descriptor_ = -1;
};

struct FileStatus {
    bool is_folder = false;
    bool is_link = false;       // the other members then describe its target
    uint64_t size = 0;          // 0 for a folder
    common::CivilTime modified; // in local time
    uint64_t device = 0;        // with the inode, what tells two names of one file apart from two files
    uint64_t inode = 0;
};

// Nothing for a missing path, and for anything but a regular file or a folder.
std::optional<FileStatus> ExamineFile(const std::string& path);

// The names in byte order, without "." and "..".
std::vector<std::string> ListFolder(const std::string& path);

// The sizes of all files below the folder, added up. Symbolic links count for nothing.
uint64_t BytesBelow(const std::string& path);

} // namespace platform
