// The flash file system of drive A:, served from a PC folder. Results are 0, a count, or a negative LFS_ERR code.
#pragma once

#include <cstdint>

namespace fw {

enum LfsError {
    LFS_ERR_NOENT = -2,
    LFS_ERR_NOPATH = -3,
    LFS_ERR_IO = -5,
    LFS_ERR_BADF = -9,
    LFS_ERR_NOMEM = -12,
    LFS_ERR_EXIST = -17,
    LFS_ERR_NOTDIR = -20,
    LFS_ERR_ISDIR = -21,
    LFS_ERR_INVAL = -22,
    LFS_ERR_FBIG = -27,
    LFS_ERR_NOSPC = -28,
    LFS_ERR_NAMETOOLONG = -36,
    LFS_ERR_NOTEMPTY = -39,
    LFS_ERR_NOATTR = -61,
    LFS_ERR_CORRUPT = -84,
};

enum LfsOpenFlags {
    LFS_O_RDONLY = 0x001,
    LFS_O_WRONLY = 0x002,
    LFS_O_RDWR = LFS_O_RDONLY | LFS_O_WRONLY,
    LFS_O_CREAT = 0x100,
    LFS_O_TRUNC = 0x400,
    LFS_O_APPEND = 0x800,
};

constexpr uint32_t kLfsBlockSize = 4096;

struct lfs_file_t {
    uint32_t handle; // 0 while closed
    uint32_t position;
    int flags;
};

struct lfs_info {
    char name[256];
    bool is_directory;
    uint32_t size;
    uint32_t fat_time; // the PC's own time of the file; the board cannot set it
};

int lfs_mount();
int lfs_format();      // erases nothing: the folder is the user's
int64_t lfs_fs_size(); // the blocks in use

int lfs_file_open(lfs_file_t& file, const char* path, int flags);
int lfs_file_close(lfs_file_t& file);
int lfs_file_read(lfs_file_t& file, void* data, uint32_t length);
int lfs_file_write(lfs_file_t& file, const void* data, uint32_t length);
int lfs_file_seek(lfs_file_t& file, uint32_t position);
int lfs_file_tell(const lfs_file_t& file);
int lfs_file_size(const lfs_file_t& file);

int lfs_stat(const char* path, lfs_info& info);
int lfs_remove(const char* path);
int lfs_rename(const char* from, const char* to);
int lfs_mkdir(const char* path);
bool lfs_is_link(const char* path);

// A listing starts with "." and "..". lfs_dir_read answers 1 with an entry and 0 at the end.
using lfs_dir_t = uint32_t;
int lfs_dir_open(lfs_dir_t& directory, const char* path);
int lfs_dir_read(lfs_dir_t directory, lfs_info& info);
void lfs_dir_close(lfs_dir_t& directory);

} // namespace fw
