// The PC folders behind drives A: and B:, under both file systems (lfs.h and fat.h).
//
// Nothing in this folder raises an error or checks for a reboot, so its frames may own strings. Open files and
// listings are held here and known to the firmware by number, which lets a reboot release them all.
#pragma once

#include "common/paths/drive_path.h"
#include "platform/open_file.h"

#include <cstdint>
#include <optional>
#include <string>

namespace fw {

enum class HostDrive { A, B };

bool hfs_has_folder(HostDrive drive);
uint64_t hfs_used(HostDrive drive);

// Nothing when the drive has no folder or the path would leave it.
std::optional<std::string> hfs_path(HostDrive drive, std::string_view path,
                                    common::FinalLink final_link = common::FinalLink::Followed);

bool hfs_exists(const std::string& path); // also for what the drives do not show, such as a dangling link
bool hfs_is_folder(const std::string& path);
bool hfs_is_link(const std::string& path);
bool hfs_remove(const std::string& path);
void hfs_make_private(HostDrive drive, std::string_view path);
bool hfs_mkdir(const std::string& path);

// `name` is the target's name as it was typed, so that a file can be renamed to another spelling of its own name.
bool hfs_rename(const std::string& from, const std::string& to, std::string_view name);

// Open files are numbered from 1; 0 is a failure, and no routine minds being given it.
uint32_t hfs_open(const std::string& path, platform::FileAccessMode mode);
bool hfs_close(uint32_t file);
std::optional<uint32_t> hfs_read(uint32_t file, uint32_t position, void* data, uint32_t length);
uint32_t hfs_write(uint32_t file, uint32_t position, const void* data, uint32_t length);
uint32_t hfs_size(uint32_t file);
bool hfs_resize(uint32_t file, uint32_t size);

struct HostEntry {
    std::string name;
    bool is_folder = false;
    uint32_t size = 0;
    uint32_t fat_time = 0;
};
std::optional<HostEntry> hfs_stat(const std::string& path);

// A listing is a snapshot of the names. An error may abandon one, so only the most recently used are kept, and the
// number of a dropped one reads as ended.
uint32_t hfs_opendir(const std::string& path, bool with_dot_entries);
std::optional<HostEntry> hfs_readdir(uint32_t listing);
void hfs_closedir(uint32_t listing);

} // namespace fw
