// Inside the sector FAT: the mounted volume's layout, the one sector window through which every byte passes, the
// allocation table, and directory entries with their long names. See sector_fat.h.
#pragma once

#include "firmware/sim/drives/fat.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace fw::sector_fat {

enum class FatKind : uint8_t { Fat12, Fat16, Fat32 };

struct Volume {
    bool mounted;
    uint32_t generation; // counts mounts, so that a handle can tell that its volume is gone
    int disk;
    FatKind kind;
    uint32_t fat_start; // the first FAT; the copies follow it
    uint32_t fat_sectors;
    uint8_t fat_count;
    uint32_t root_start; // FAT12 and FAT16 keep the root in a fixed area
    uint32_t root_entries;
    uint32_t root_cluster; // FAT32 keeps it in a chain
    uint32_t data_start;
    uint32_t cluster_sectors;
    uint32_t clusters;    // numbered 2 to clusters + 1
    uint32_t info_sector; // FAT32's free-space hints, 0 when there are none
    bool info_dropped;    // the hints are marked unknown, since this code does not keep them
    uint32_t next_free;   // where the search for a free cluster goes on
    uint32_t free_count;  // UINT32_MAX until counted
};
// The one volume, drive C:'s.
extern Volume FatFs_USB;

// The volume's numbers are little-endian.
inline uint16_t Word(const uint8_t* bytes)
{
    return uint16_t(bytes[0] | bytes[1] << 8);
}
inline uint32_t Long(const uint8_t* bytes)
{
    return Word(bytes) | uint32_t{Word(bytes + 2)} << 16;
}
inline void PutWord(uint8_t* bytes, uint32_t value)
{
    bytes[0] = uint8_t(value);
    bytes[1] = uint8_t(value >> 8);
}
inline void PutLong(uint8_t* bytes, uint32_t value)
{
    PutWord(bytes, value);
    PutWord(bytes + 2, value >> 16);
}

constexpr uint32_t kSectorSize = 512;
constexpr uint32_t kEntrySize = 32;
constexpr uint32_t kEntriesPerSector = kSectorSize / kEntrySize;

inline uint32_t ClusterBytes()
{
    return FatFs_USB.cluster_sectors * kSectorSize;
}
inline uint32_t EntriesPerCluster()
{
    return FatFs_USB.cluster_sectors * kEntriesPerSector;
}
inline bool IsDataCluster(uint32_t cluster)
{
    return cluster >= 2 && cluster < FatFs_USB.clusters + 2;
}
inline uint32_t FirstSectorOf(uint32_t cluster)
{
    return FatFs_USB.data_start + (cluster - 2) * FatFs_USB.cluster_sectors;
}

// --- The window: the sector last read, written back before another takes its place.
uint8_t* Window(uint32_t sector); // null after a disk error
void MarkWindowDirty();
FRESULT FlushWindow();
void DropWindow();
// Before sectors move straight between the disk and a caller: the window must not hide or outlive them.
FRESULT SettleWindow(uint32_t first, uint32_t count);

// --- The allocation table
// The entry of a cluster: the next one, or a value outside the data clusters at the end of the chain.
std::optional<uint32_t> NextCluster(uint32_t cluster);
// The next cluster of a chain; FR_NO_FILE at the end, FR_DISK_ERR when the table cannot be read, and
// FR_INT_ERR when the entry points outside the volume.
FRESULT FollowChain(uint32_t cluster, uint32_t& next);
// A free cluster, zeroed when asked, made the end of a chain and linked after `previous` (0 for a new chain).
// FR_DENIED when the volume is full.
FRESULT AllocateCluster(uint32_t previous, bool zeroed, uint32_t& cluster);
FRESULT FreeChain(uint32_t first);
// Ends the chain after `last`, freeing the rest.
FRESULT CutChainAfter(uint32_t last);

// --- Directories
// A directory is known by its first cluster; 0 is the root.
struct EntryPlace {
    uint32_t cluster; // the cluster that holds the entry, 0 in a fixed root
    uint32_t index;   // of the entry in its directory
};

struct Entry {
    char name[256];
    uint8_t raw[kEntrySize]; // the short entry
    uint32_t directory;      // the first cluster of the directory that holds it
    EntryPlace place;        // of the short entry
    EntryPlace first;        // of the first long-name part, or the short entry when there is none
    uint32_t parts;          // entries from `first` to the short one, both included

    bool IsDirectory() const { return raw[11] & 0x10; }
    uint32_t FirstCluster() const;
    uint32_t Size() const;
};

// What a path names: the root has no entry.
struct Found {
    FRESULT problem = FR_OK;
    bool is_root = false;
    Entry entry{};
};
Found Find(std::string_view path);
// The directory that a new entry at `path` goes in, and the new entry's name.
FRESULT FindParent(std::string_view path, uint32_t& directory, std::string_view& name);

uint32_t RootDirectory();
FRESULT ReadNextEntry(uint32_t directory, EntryPlace& cursor, Entry& entry); // FR_NO_FILE at the end
FRESULT AddEntry(uint32_t directory, std::string_view name, const uint8_t (&short_entry)[kEntrySize], Entry& added);
FRESULT DeleteEntry(const Entry& entry);
// Writes back the short entry that `entry.place` names.
FRESULT RewriteEntry(const Entry& entry);
void FillInfo(const Entry& entry, FILINFO& info);

// Whether an open file has that short entry; such an entry may not be removed or renamed.
bool IsEntryOpen(const EntryPlace& place);

void SetFirstCluster(uint8_t (&raw)[kEntrySize], uint32_t cluster);
void StampTime(uint8_t (&raw)[kEntrySize]);

} // namespace fw::sector_fat
