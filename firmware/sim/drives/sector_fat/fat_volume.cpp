// The volume's layout from its boot sector, the sector window and the allocation table.
#include "firmware/sim/drives/sector_fat/fat_volume.h"

#include "firmware/sim/drives/disk.h"
#include "firmware/sim/drives/sector_fat/sector_fat.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace fw::sector_fat {

// Finds a FAT volume on a disk, works out its layout and manages the chains of clusters in its
// allocation table. Mount fills FatFs_USB, which the rest of the code relies on for sector
// positions and limits. Sectors pass through one shared buffer, so a pointer from Window holds
// only until a call that loads another sector. A change must be followed by MarkWindowDirty, and
// it reaches the disk when another sector is loaded or FlushWindow is called. The chain functions
// do not flush at their end; their callers must.
constinit Volume FatFs_USB{};

namespace {

constexpr uint32_t kNoSector = UINT32_MAX;

constinit uint8_t s_window[kSectorSize]{};
constinit uint32_t s_window_sector = kNoSector;
constinit bool s_window_dirty = false;

// Only the first copy counts, because FlushWindow works out the other copies' sectors from it.
bool InFirstFat(uint32_t sector)
{
    return sector >= FatFs_USB.fat_start && sector < FatFs_USB.fat_start + FatFs_USB.fat_sectors;
}

// --- Mounting

constexpr uint16_t kBootSignature = 0xAA55;
// The cluster count alone decides the kind: 4084 clusters make FAT12, 4085 to 65524 FAT16, and
// 65525 or more FAT32.
constexpr uint32_t kFat12Limit = 4085;
constexpr uint32_t kFat16Limit = 65525;

bool HasSignature(const uint8_t* sector)
{
    return Word(sector + 510) == kBootSignature;
}

// A boot sector whose figures describe a FAT volume that fits on the disk.
bool LooksLikeFatBoot(const uint8_t* boot)
{
    // A partition table carries the same signature, so the other fields must fit as well. The
    // cluster size must be a power of two: 8 & 7 is 0 and passes, 6 & 5 is 4 and fails.
    const uint32_t cluster_sectors = boot[13];
    return HasSignature(boot) && (boot[0] == 0xEB || boot[0] == 0xE9) && Word(boot + 11) == kSectorSize &&
           cluster_sectors != 0 && (cluster_sectors & (cluster_sectors - 1)) == 0 && Word(boot + 14) != 0 &&
           boot[16] != 0;
}

// The first partition whose type is one of FAT's, from a partition table in sector 0.
std::optional<uint32_t> FatPartitionStart(const uint8_t* table)
{
    constexpr uint8_t kFatTypes[] = {0x01, 0x04, 0x06, 0x0B, 0x0C, 0x0E};
    if (!HasSignature(table))
        return std::nullopt;
    for (int i = 0; i < 4; ++i) {
        const uint8_t* row = table + 446 + 16 * i;
        // A start of 0 is skipped, since it would lead back to the sector that holds the table.
        if (std::find(std::begin(kFatTypes), std::end(kFatTypes), row[4]) != std::end(kFatTypes) && Long(row + 8))
            return Long(row + 8);
    }
    return std::nullopt;
}

FRESULT ReadLayout(const uint8_t* boot, uint32_t start)
{
    // Built in a local copy and stored only when every test has passed, so a refused layout leaves
    // the volume unmounted. `boot` points into the window, so nothing here may load another
    // sector.
    Volume v{.mounted = false, .generation = FatFs_USB.generation, .disk = FatFs_USB.disk};
    const uint32_t reserved = Word(boot + 14);
    v.fat_count = boot[16];
    v.root_entries = Word(boot + 17);
    // The 16-bit field is 0 when the number is in the 32-bit one; the table size below works the
    // same way.
    const uint32_t total = Word(boot + 19) ? Word(boot + 19) : Long(boot + 32);
    v.fat_sectors = Word(boot + 22) ? Word(boot + 22) : Long(boot + 36);
    v.cluster_sectors = boot[13];
    v.fat_start = start + reserved;
    v.root_start = v.fat_start + v.fat_count * v.fat_sectors;
    // Rounded up to whole sectors: 512 entries take 16384 bytes, or 32 sectors. No entries give 0,
    // as on FAT32.
    const uint32_t root_sectors = (v.root_entries * kEntrySize + kSectorSize - 1) / kSectorSize;
    v.data_start = v.root_start + root_sectors;
    // Summed in 64 bits so that a huge table size cannot wrap round and pass the test against the
    // total. That test also keeps the subtraction below from going under zero.
    const uint64_t used = uint64_t{reserved} + uint64_t{v.fat_count} * v.fat_sectors + root_sectors;
    if (v.fat_sectors == 0 || total <= used)
        return FR_NO_FILESYSTEM;
    v.clusters = uint32_t((total - used) / v.cluster_sectors);
    v.kind = v.clusters < kFat12Limit ? FatKind::Fat12 : v.clusters < kFat16Limit ? FatKind::Fat16 : FatKind::Fat32;
    if (v.kind == FatKind::Fat32) {
        if (v.root_entries != 0)
            return FR_NO_FILESYSTEM;
        v.root_cluster = Long(boot + 44);
        v.info_sector = Word(boot + 48) ? start + Word(boot + 48) : 0;
    } else if (v.root_entries == 0) {
        return FR_NO_FILESYSTEM;
    }
    // Every cluster must have its place in one copy of the table.
    const uint64_t entry_bits = v.kind == FatKind::Fat12 ? 12 : v.kind == FatKind::Fat16 ? 16 : 32;
    // The 2 is for the table's first two entries, which belong to no cluster. With 4085 clusters
    // FAT16 needs 4087 * 16 = 65392 bits: 16 sectors hold 65536 and are enough, 15 are not. This
    // keeps lookups of valid clusters inside the table.
    if ((uint64_t{v.clusters} + 2) * entry_bits > uint64_t{v.fat_sectors} * kSectorSize * 8)
        return FR_NO_FILESYSTEM;
    if (v.kind == FatKind::Fat32 && (v.root_cluster < 2 || v.root_cluster >= v.clusters + 2))
        return FR_NO_FILESYSTEM;
    v.next_free = 2;
    v.free_count = UINT32_MAX;
    v.mounted = true;
    FatFs_USB = v;
    return FR_OK;
}

// --- The allocation table, entry by entry

uint32_t EndOfChain()
{
    switch (FatFs_USB.kind) {
    case FatKind::Fat12: return 0xFFF;
    case FatKind::Fat16: return 0xFFFF;
    case FatKind::Fat32: break;
    }
    return 0x0FFFFFFF;
}

// Bytes of the first table, which FAT12 lets an entry straddle two sectors of.
std::optional<uint8_t> TableByte(uint32_t offset)
{
    const uint8_t* sector = Window(FatFs_USB.fat_start + offset / kSectorSize);
    return sector ? std::optional<uint8_t>(sector[offset % kSectorSize]) : std::nullopt;
}

bool SetTableByte(uint32_t offset, uint8_t value)
{
    uint8_t* sector = Window(FatFs_USB.fat_start + offset / kSectorSize);
    if (!sector)
        return false;
    sector[offset % kSectorSize] = value;
    MarkWindowDirty();
    return true;
}

// A FAT12 entry takes one and a half bytes. Cluster 4 starts at byte 6 and uses the low 12 bits of
// the pair; cluster 5 starts at byte 7 and uses the high 12. Cluster 341 starts at byte 511, so
// its pair lies in two sectors, which is why the bytes are fetched one at a time. Entries of the
// other kinds never cross a sector.
std::optional<uint32_t> ReadEntry(uint32_t cluster)
{
    switch (FatFs_USB.kind) {
    case FatKind::Fat12: {
        const uint32_t offset = cluster + cluster / 2;
        const auto low = TableByte(offset), high = TableByte(offset + 1);
        if (!low || !high)
            return std::nullopt;
        const uint32_t pair = *low | uint32_t{*high} << 8;
        return cluster & 1 ? pair >> 4 : pair & 0xFFF;
    }
    case FatKind::Fat16: {
        const uint8_t* sector = Window(FatFs_USB.fat_start + cluster * 2 / kSectorSize);
        return sector ? std::optional<uint32_t>(Word(sector + cluster * 2 % kSectorSize)) : std::nullopt;
    }
    case FatKind::Fat32: break;
    }
    const uint8_t* sector = Window(FatFs_USB.fat_start + cluster * 4 / kSectorSize);
    return sector ? std::optional<uint32_t>(Long(sector + cluster * 4 % kSectorSize) & 0x0FFFFFFF) : std::nullopt;
}

bool WriteEntry(uint32_t cluster, uint32_t value)
{
    switch (FatFs_USB.kind) {
    case FatKind::Fat12: {
        const uint32_t offset = cluster + cluster / 2;
        const auto low = TableByte(offset), high = TableByte(offset + 1);
        if (!low || !high)
            return false;
        uint32_t pair = *low | uint32_t{*high} << 8;
        // Four bits of the pair belong to the neighbouring cluster and must survive. Writing 0x123
        // over the pair 0xABCD gives 0x123D for an odd cluster and 0xA123 for an even one.
        pair = cluster & 1 ? (pair & 0x000F) | value << 4 : (pair & 0xF000) | (value & 0xFFF);
        return SetTableByte(offset, uint8_t(pair)) && SetTableByte(offset + 1, uint8_t(pair >> 8));
    }
    case FatKind::Fat16:
        return SetTableByte(cluster * 2, uint8_t(value)) && SetTableByte(cluster * 2 + 1, uint8_t(value >> 8));
    case FatKind::Fat32: break;
    }
    uint8_t* sector = Window(FatFs_USB.fat_start + cluster * 4 / kSectorSize);
    if (!sector)
        return false;
    uint8_t* at = sector + cluster * 4 % kSectorSize;
    PutLong(at, (Long(at) & 0xF0000000) | (value & 0x0FFFFFFF)); // the top four bits are reserved
    MarkWindowDirty();
    return true;
}

// Other systems trust FAT32's free-space hints, which this code does not keep: mark them unknown once.
bool DropHints()
{
    if (FatFs_USB.info_dropped || !FatFs_USB.info_sector)
        return true;
    uint8_t* info = Window(FatFs_USB.info_sector);
    if (!info)
        return false;
    // Set before the marks are checked, so a sector without them is left alone and not looked at
    // again during this mount. A failed read returns earlier and is tried again next time.
    FatFs_USB.info_dropped = true;
    if (Long(info) != 0x41615252 || Long(info + 484) != 0x61417272)
        return true;
    PutLong(info + 488, UINT32_MAX);
    PutLong(info + 492, UINT32_MAX);
    MarkWindowDirty();
    return true;
}

void CountChange(int change)
{
    // An unknown count must stay unknown, or UINT32_MAX plus one would become a believable 0.
    if (FatFs_USB.free_count != UINT32_MAX)
        FatFs_USB.free_count += change;
}

} // namespace

// --- The window

uint8_t* Window(uint32_t sector)
{
    if (sector == s_window_sector)
        return s_window;
    // If the old sector cannot be written, it stays in the window with its changes, and the new
    // one is not loaded.
    if (FlushWindow() != FR_OK)
        return nullptr;
    if (disk_read(FatFs_USB.disk, s_window, sector, 1) != RES_OK) {
        // A failed read may have overwritten part of the buffer, so it no longer stands for any
        // sector.
        s_window_sector = kNoSector;
        return nullptr;
    }
    s_window_sector = sector;
    return s_window;
}

void MarkWindowDirty()
{
    s_window_dirty = true;
}

// A sector of the table goes to every copy of it.
FRESULT FlushWindow()
{
    if (!s_window_dirty)
        return FR_OK;
    // With the table at sector 1, 9 sectors long and in 2 copies, sector 3 is written to 3 and 12.
    // If a write fails the window stays dirty, and the next flush writes all copies again.
    const int copies = InFirstFat(s_window_sector) ? FatFs_USB.fat_count : 1;
    for (int copy = 0; copy < copies; ++copy) {
        if (disk_write(FatFs_USB.disk, s_window, s_window_sector + copy * FatFs_USB.fat_sectors, 1) != RES_OK)
            return FR_DISK_ERR;
    }
    s_window_dirty = false;
    return FR_OK;
}

// Throws away unsaved changes; call FlushWindow first where they matter.
void DropWindow()
{
    s_window_sector = kNoSector;
    s_window_dirty = false;
}

FRESULT SettleWindow(uint32_t first, uint32_t count)
{
    // Testing the lower bound first keeps the subtraction from wrapping, and `first + count`,
    // which could overflow, is never formed.
    if (s_window_sector < first || s_window_sector - first >= count)
        return FR_OK;
    const FRESULT problem = FlushWindow();
    DropWindow();
    return problem;
}

// --- Mounting

FRESULT Mount(int disk)
{
    // Must come before the disk number changes, or a dirty sector of the earlier volume would be
    // written to the new disk.
    DropWindow();
    // The generation goes up even if the mount then fails, so older handles end either way.
    FatFs_USB = {.generation = FatFs_USB.generation + 1, .disk = disk};
    if (disk_initialize(disk) & kDiskNotInitialised)
        return FR_NOT_READY;
    const uint8_t* first = Window(0);
    if (!first)
        return FR_DISK_ERR;
    if (LooksLikeFatBoot(first))
        return ReadLayout(first, 0);
    // Has to be worked out before the next Window call, which puts the boot sector in the buffer
    // that `first` points to.
    const std::optional<uint32_t> start = FatPartitionStart(first);
    if (!start)
        return FR_NO_FILESYSTEM;
    const uint8_t* boot = Window(*start);
    if (!boot)
        return FR_DISK_ERR;
    return LooksLikeFatBoot(boot) ? ReadLayout(boot, *start) : FR_NO_FILESYSTEM;
}

bool IsMounted()
{
    return FatFs_USB.mounted;
}

FRESULT GetGeometry(Geometry& geometry)
{
    if (!FatFs_USB.mounted)
        return FR_NOT_READY;
    geometry = {ClusterBytes(), FatFs_USB.clusters};
    return FR_OK;
}

FRESULT CountFreeClusters(uint32_t& clusters)
{
    if (!FatFs_USB.mounted)
        return FR_NOT_READY;
    // The whole table is read once per mount; afterwards CountChange keeps the number right. A
    // read error stores nothing, so the next call counts from the start.
    if (FatFs_USB.free_count == UINT32_MAX) {
        uint32_t count = 0;
        for (uint32_t cluster = 2; cluster < FatFs_USB.clusters + 2; ++cluster) {
            const std::optional<uint32_t> entry = ReadEntry(cluster);
            if (!entry)
                return FR_DISK_ERR;
            count += *entry == 0;
        }
        FatFs_USB.free_count = count;
    }
    clusters = FatFs_USB.free_count;
    return FR_OK;
}

// --- Chains

std::optional<uint32_t> NextCluster(uint32_t cluster)
{
    return ReadEntry(cluster);
}

FRESULT FollowChain(uint32_t cluster, uint32_t& next)
{
    const std::optional<uint32_t> entry = ReadEntry(cluster);
    if (!entry)
        return FR_DISK_ERR;
    // End marks start at 0xFF7, 0xFFF7 or 0x0FFFFFF7, depending on the kind. Lower values that are
    // not data clusters, such as 0 for a free one, give FR_INT_ERR.
    if (IsDataCluster(*entry)) {
        next = *entry;
        return FR_OK;
    }
    // The values from just below the end marks up are the ends of chains (and one bad-cluster mark).
    return *entry >= (EndOfChain() & ~0xFu) + 7 ? FR_NO_FILE : FR_INT_ERR;
}

FRESULT AllocateCluster(uint32_t previous, bool zeroed, uint32_t& cluster)
{
    if (!DropHints())
        return FR_DISK_ERR;
    const uint32_t count = FatFs_USB.clusters;
    for (uint32_t step = 0; step < count; ++step) {
        // Starts where the last search ended and wraps round. With 100 clusters, numbered 2 to
        // 101, and next_free at 100, it tries 100, 101, then 2.
        const uint32_t candidate = 2 + (FatFs_USB.next_free - 2 + step) % count;
        const std::optional<uint32_t> entry = ReadEntry(candidate);
        if (!entry)
            return FR_DISK_ERR;
        if (*entry != 0)
            continue;
        if (zeroed) {
            for (uint32_t i = 0; i < FatFs_USB.cluster_sectors; ++i) {
                uint8_t* sector = Window(FirstSectorOf(candidate) + i);
                if (!sector)
                    return FR_DISK_ERR;
                std::memset(sector, 0, kSectorSize);
                MarkWindowDirty();
            }
        }
        // The new cluster is marked as an end before the previous one points to it, so a failure
        // between the two cannot leave a chain leading to a free cluster.
        if (!WriteEntry(candidate, EndOfChain()) || (previous && !WriteEntry(previous, candidate)))
            return FR_DISK_ERR;
        FatFs_USB.next_free = candidate + 1 < count + 2 ? candidate + 1 : 2;
        CountChange(-1);
        cluster = candidate;
        return FR_OK;
    }
    // A full pass found nothing, so the count is known to be 0 even if it was never taken.
    FatFs_USB.free_count = 0;
    return FR_DENIED;
}

FRESULT FreeChain(uint32_t first)
{
    if (!DropHints())
        return FR_DISK_ERR;
    uint32_t cluster = first;
    for (uint32_t step = 0; IsDataCluster(cluster) && step < FatFs_USB.clusters; ++step) {
        // The next cluster must be read before the entry is cleared, or the rest of the chain
        // would be lost. A first cluster of 0 frees nothing, and the step limit bounds the walk on
        // a damaged table.
        const std::optional<uint32_t> next = ReadEntry(cluster);
        if (!next || !WriteEntry(cluster, 0))
            return FR_DISK_ERR;
        CountChange(+1);
        cluster = *next;
    }
    return FR_OK;
}

FRESULT CutChainAfter(uint32_t last)
{
    // If `last` already ends the chain, this is an end mark and FreeChain has nothing to do.
    const std::optional<uint32_t> rest = ReadEntry(last);
    if (!rest || !WriteEntry(last, EndOfChain()))
        return FR_DISK_ERR;
    return FreeChain(*rest);
}

} // namespace fw::sector_fat
