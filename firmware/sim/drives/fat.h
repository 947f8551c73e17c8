// The FAT file systems: drive B:, served from a PC folder while the simulated card is in, and drive C:, a USB drive
// whose sectors the USB host brings (sector_fat/sector_fat.h).
//
// A path may name its volume: "B:" or "0:" is the card, and "C:" or "1:" the USB drive.
#pragma once

#include <cstdint>

namespace fw {

enum FRESULT {
    FR_OK = 0,
    FR_DISK_ERR = 1,
    FR_INT_ERR = 2, // the volume's structures contradict themselves
    FR_NOT_READY = 3,
    FR_NO_FILE = 4,
    FR_NO_PATH = 5,
    FR_INVALID_NAME = 6,
    FR_DENIED = 7,
    FR_EXIST = 8,
    FR_INVALID_OBJECT = 9,
    FR_WRITE_PROTECTED = 10,
    FR_INVALID_DRIVE = 11,
    FR_NO_FILESYSTEM = 13,
    FR_LOCKED = 16, // the file is open
    FR_NOT_ENOUGH_CORE = 17,
    FR_TOO_MANY_OPEN_FILES = 18,
    FR_INVALID_PARAMETER = 19,
};

enum FatOpenFlags {
    FA_READ = 0x01,
    FA_WRITE = 0x02,
    FA_CREATE_ALWAYS = 0x08,
    FA_OPEN_ALWAYS = 0x10,
    FA_OPEN_APPEND = 0x30,
};

// The simulated card holds 32 GB.
constexpr uint32_t kFatClusterSize = 64 * 512;
constexpr uint32_t kFatClusterCount = 0x100000;

struct FIL {
    uint32_t handle; // 0 while closed
    uint32_t position;
    uint32_t size;
    int flags;
};

struct FILINFO {
    char fname[128]; // empty at the end of a listing
    bool is_directory;
    uint32_t fsize;
    uint32_t fat_time;
};

FRESULT f_mount(const char* volume);
FRESULT f_chdrive(const char* volume);
FRESULT f_chdir(const char* path);
FRESULT f_getcwd(char* text, uint32_t size);
FRESULT f_getfree(const char* volume, uint32_t& free_clusters);
FRESULT f_getgeometry(const char* volume, uint32_t& cluster_bytes, uint32_t& clusters);
// The volume that f_chdrive chose.
constexpr int kCardVolume = 0;
constexpr int kUsbVolume = 1;
int f_getdrive();

FRESULT f_open(FIL& file, const char* path, int flags);
FRESULT f_close(FIL& file);
FRESULT f_read(FIL& file, void* data, uint32_t length, uint32_t& count);
FRESULT f_write(FIL& file, const void* data, uint32_t length, uint32_t& count); // a short count is no error here
FRESULT f_lseek(FIL& file, uint32_t position); // past the end: extends a writable file, else stops there

FRESULT f_stat(const char* path, FILINFO& info);
FRESULT f_unlink(const char* path);
FRESULT f_rename(const char* from, const char* to);
// As f_rename, but a file takes the place of an existing file `to`.
FRESULT f_replace(const char* from, const char* to);
FRESULT f_mkdir(const char* path);
bool f_is_link(const char* path);

// Outside the root a listing starts with "." and "..".
using FatDirectory = uint32_t;
FRESULT f_opendir(FatDirectory& directory, const char* path);
FRESULT f_readdir(FatDirectory directory, FILINFO& info);
void f_closedir(FatDirectory& directory);

} // namespace fw
