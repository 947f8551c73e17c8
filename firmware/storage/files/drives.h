// Whole files and directories, on whichever drive: the one place that knows that A: is a different file system from
// B: and C:.
//
// The routines that return `int` give the file system's code and raise nothing: pass it to ErrorCheck or
// FileErrorText. On B: and C: they need InitSDCard first.
#pragma once

#include "firmware/storage/files/paths.h"

#include <cstdint>
#include <string_view>

namespace fw {

constexpr int kMaxEntryNameLength = 255;

struct DirectoryEntry {
    char name[kMaxEntryNameLength + 1];
    bool is_directory;
    uint32_t size;
    uint32_t fat_time; // see common/time/fat_time.h; 0 when unknown

    // "." and "..", which A: lists everywhere and B: outside its root.
    bool IsDotEntry() const { return name == std::string_view(".") || name == std::string_view(".."); }
};

int StatPath(const FilePath& path, DirectoryEntry& entry);
int MakeDirectory(const FilePath& path);
int RemovePath(const FilePath& path);                      // a file, a symbolic link or an empty directory
int RenamePath(const FilePath& from, const FilePath& to);  // on one drive; only A: replaces an existing file
int ReplaceFile(const FilePath& from, const FilePath& to); // on one drive: the file `to`, if any, goes

// Whether the PC has a symbolic link there. Whatever walks a tree must not descend through one.
bool IsLinkOnHost(const FilePath& path);

// Closes the file to the other users of the PC.
void MakeFilePrivate(const FilePath& path);

uint64_t DriveSize(Drive drive);
uint64_t DriveFreeBytes(Drive drive);

// A snapshot of a directory, in byte order of the names. It is plain data and may be abandoned: the drive layer keeps
// only a few dozen snapshots, and drops the least recently used.
class DirectoryListing {
public:
    int Open(const FilePath& directory, std::string_view pattern = "*");

    // The next entry whose name matches. False at the end, which also closes the listing.
    bool Next(DirectoryEntry& entry);
    void Close();

private:
    FilePath directory_;
    char pattern_[kMaxPathLength + 1] = {};
    uint32_t handle_ = 0;
};

// The tests that take a program's own names. They mount the card, and answer -1 when it is not ready.
int ExistsFile(std::string_view name);
int ExistsDir(std::string_view name);
int ExistsDir(const FilePath& path);
int FileSize(std::string_view name); // 0 for a directory or a missing file

// Renames, or deletes when `to` is null; a failure is a file error.
void FileRename(const char* from, const char* to);

// Copies between any two drives. Raises "Source and destination are the same"; any other failure is a file error,
// reported once both files are closed.
bool CopyFile(const FilePath& from, const FilePath& to);

// Mounts drive A: at start-up, or "formats" it, which erases nothing; either way the boot is counted.
void ResetFlashStorage(bool format);

} // namespace fw
