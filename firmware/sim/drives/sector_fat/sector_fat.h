// A FAT12, FAT16 or FAT32 volume kept on a disk of 512-byte sectors: the USB drive C:, whose sectors come through
// the disk routines of sim/drives/disk.h. The volume starts at sector 0, or at the first FAT partition that the
// disk's partition table names. Long names are read and written; a short name is made up for each long one.
//
// Paths are folded and absolute ("/", "/a/b"); fat.cpp takes the volume prefix off first. Names are compared ignoring
// ASCII case, and a byte of a name is the character of the same number. Nothing here raises an error, owns heap
// memory or checks for a reboot, and every walk along a cluster chain is bounded, so a damaged volume gives an error
// and never a loop. Firmware thread.
#pragma once

#include "firmware/sim/drives/fat.h"

#include <cstdint>
#include <string_view>

namespace fw::sector_fat {

// Reads the volume afresh; files and listings of an earlier mount are dead from then on.
FRESULT Mount(int disk);
bool IsMounted();

struct Geometry {
    uint32_t cluster_bytes;
    uint32_t clusters;
};
FRESULT GetGeometry(Geometry& geometry);
FRESULT CountFreeClusters(uint32_t& clusters);

// Open files, by a handle that is never 0. `size` is the file's size after the call.
FRESULT Open(uint32_t& handle, std::string_view path, int flags, uint32_t& size);
FRESULT Close(uint32_t handle);
FRESULT Read(uint32_t handle, uint32_t position, void* data, uint32_t length, uint32_t& count);
// A full volume gives a short count and no error.
FRESULT Write(uint32_t handle, uint32_t position, const void* data, uint32_t length, uint32_t& count);
// Grows the file with zero bytes.
FRESULT Extend(uint32_t handle, uint32_t size);

FRESULT Stat(std::string_view path, FILINFO& info);
FRESULT IsDirectory(std::string_view path);
FRESULT Remove(std::string_view path); // a file, or an empty directory
FRESULT Rename(std::string_view from, std::string_view to);
FRESULT MakeDirectory(std::string_view path);

// Listings, with "." and ".." outside the root as the volume holds them. At the end the name is empty.
FRESULT OpenDirectory(uint32_t& handle, std::string_view path);
FRESULT ReadDirectory(uint32_t handle, FILINFO& info);
void CloseDirectory(uint32_t handle);

// Whether a handle of an open file or listing belongs here rather than to the card's folder.
constexpr uint32_t kHandleTag = 0x4000'0000;
constexpr bool IsOwnHandle(uint32_t handle)
{
    return (handle & kHandleTag) != 0;
}

} // namespace fw::sector_fat
