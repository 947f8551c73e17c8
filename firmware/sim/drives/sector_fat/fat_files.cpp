// Open files of the sector FAT. Whole sectors go straight between the caller and the disk, as many side by side as
// the cluster chain allows; the ends of a transfer pass through the window. A file's entry is brought up to date
// when it is closed.
#include "firmware/sim/drives/disk.h"
#include "firmware/sim/drives/sector_fat/fat_volume.h"
#include "firmware/sim/drives/sector_fat/sector_fat.h"

#include <algorithm>
#include <cstring>

namespace fw::sector_fat {
namespace {

// Open finds or creates a directory entry and copies it into a slot of a fixed table; the handle
// is the slot's number with a tag. Read and Write cut a transfer into pieces, and MovePiece finds
// each piece's sectors by walking the cluster chain from the place the slot remembers. Writing
// lengthens the chain as it goes, while the new size and first cluster stay in the slot until
// Close puts them into the entry. A slot belongs to the mount generation it was opened in and is
// dead after that.
constexpr int kFiles = 16;
constexpr uint8_t kReadOnly = 0x01, kArchive = 0x20;
constexpr uint32_t kMaxRun = 1024; // sectors of one direct transfer

struct FileSlot {
    bool used;
    uint32_t generation;
    bool writable;
    bool changed;
    Entry entry;
    uint32_t first; // cluster, 0 while the file is empty
    uint32_t size;
    uint32_t at_cluster; // a cluster of the chain and its place in it, which spares most walks from the start
    uint32_t at_index;
};
constinit FileSlot s_files[kFiles]{};

// Slot numbers in handles start at 1, so number 0 is refused. The generation test turns away
// handles opened on an earlier mount, though their slots may still be marked as used.
FileSlot* SlotOf(uint32_t handle)
{
    const uint32_t number = handle & ~kHandleTag;
    if (!IsOwnHandle(handle) || number == 0 || number > kFiles)
        return nullptr;
    FileSlot& slot = s_files[number - 1];
    return slot.used && slot.generation == FatFs_USB.generation && FatFs_USB.mounted ? &slot : nullptr;
}

// The cluster that holds byte `position`; with `grow` the chain is lengthened to reach it.
FRESULT ClusterAt(FileSlot& f, uint32_t position, bool grow, uint32_t& cluster)
{
    // With clusters of 4096 bytes, position 10000 lies in cluster 2 of the chain, counted from 0.
    const uint32_t wanted = position / ClusterBytes();
    if (f.first == 0) {
        if (!grow)
            return FR_INT_ERR;
        if (const FRESULT problem = AllocateCluster(0, false, f.first))
            return problem;
        // The entry on the disk still says that the file has no cluster, so Close has to rewrite
        // it.
        f.changed = true;
        f.at_cluster = 0;
    }
    // The chain links forward only. A position before the remembered cluster therefore means a new
    // walk from the first one.
    if (f.at_cluster == 0 || f.at_index > wanted) {
        f.at_cluster = f.first;
        f.at_index = 0;
    }
    while (f.at_index < wanted) {
        uint32_t next = 0;
        FRESULT problem = FollowChain(f.at_cluster, next);
        if (problem == FR_NO_FILE)
            problem = grow ? AllocateCluster(f.at_cluster, false, next) : FR_INT_ERR; // shorter than its size
        if (problem)
            return problem;
        f.at_cluster = next;
        ++f.at_index;
    }
    cluster = f.at_cluster;
    return FR_OK;
}

// Whole sectors from `position` (a sector boundary) on that lie side by side on the disk, at most `limit`.
FRESULT SectorRun(FileSlot& f, uint32_t position, uint32_t limit, bool grow, uint32_t& sector, uint32_t& count)
{
    uint32_t cluster = 0;
    if (const FRESULT problem = ClusterAt(f, position, grow, cluster))
        return problem;
    const uint32_t offset = position % ClusterBytes() / kSectorSize;
    sector = FirstSectorOf(cluster) + offset;
    // With sectors of 512 bytes and 8 to a cluster, position 2048 and a limit of 20 start with the
    // 4 sectors left in the first cluster. Two adjoining clusters then bring the count to 12 and
    // 20.
    count = std::min(limit, FatFs_USB.cluster_sectors - offset);
    while (count < limit) {
        uint32_t next = 0;
        // A failure here only ends the run, since the sectors counted so far are good; it shows
        // again when the next piece starts at that place. A cluster newly added elsewhere on the
        // disk is not lost either, as it is already in the chain.
        if (ClusterAt(f, position + count * kSectorSize, grow, next) != FR_OK || next != cluster + 1)
            break;
        cluster = next;
        count = std::min(limit, count + FatFs_USB.cluster_sectors);
    }
    return FR_OK;
}

// One piece of a transfer, through the window or straight; `done` is the bytes it moved.
template <bool writing, typename Bytes>
FRESULT MovePiece(FileSlot& f, uint32_t position, Bytes data, uint32_t length, uint32_t& done)
{
    const uint32_t offset = position % kSectorSize;
    // With sectors of 512 bytes, 1100 bytes from position 500 move as 12 through the window, 1024
    // straight if those two sectors are neighbours, and 64 through the window.
    if (offset == 0 && length >= kSectorSize) {
        uint32_t sector = 0, count = 0;
        if (const FRESULT problem =
                SectorRun(f, position, std::min(length / kSectorSize, kMaxRun), writing, sector, count))
            return problem;
        // The window may hold one of these sectors, perhaps with changes not yet on the disk, and
        // the direct transfer goes past it.
        if (const FRESULT problem = SettleWindow(sector, count))
            return problem;
        DRESULT result;
        if constexpr (writing)
            result = disk_write(FatFs_USB.disk, data, sector, count);
        else
            result = disk_read(FatFs_USB.disk, data, sector, count);
        done = count * kSectorSize;
        return result == RES_OK ? FR_OK : FR_DISK_ERR;
    }
    uint32_t cluster = 0;
    if (const FRESULT problem = ClusterAt(f, position, writing, cluster))
        return problem;
    uint8_t* bytes = Window(FirstSectorOf(cluster) + position % ClusterBytes() / kSectorSize);
    if (!bytes)
        return FR_DISK_ERR;
    done = std::min(length, kSectorSize - offset);
    // The branch must be chosen at compile time: when writing, `data` points to const bytes and
    // the other copy would not compile.
    if constexpr (writing) {
        std::memcpy(bytes + offset, data, done);
        MarkWindowDirty();
    } else {
        std::memcpy(data, bytes + offset, done);
    }
    return FR_OK;
}

// The place of the short entry identifies a file. The first cluster could not, as it is 0 for
// every empty file.
bool SameEntry(const EntryPlace& a, const EntryPlace& b)
{
    return a.cluster == b.cluster && a.index == b.index;
}

FRESULT CreateFile(std::string_view path, Entry& entry)
{
    uint32_t directory = 0;
    std::string_view name;
    if (const FRESULT problem = FindParent(path, directory, name))
        return problem;
    uint8_t raw[kEntrySize] = {};
    raw[11] = kArchive;
    StampTime(raw);
    std::memcpy(raw + 14, raw + 22, 4); // created now too
    const FRESULT problem = AddEntry(directory, name, raw, entry);
    // Flushed at once, so that the new entry does not wait in the window until the file is closed.
    return problem ? problem : FlushWindow();
}

} // namespace

bool IsEntryOpen(const EntryPlace& place)
{
    return std::any_of(std::begin(s_files), std::end(s_files), [&](const FileSlot& f) {
        return f.used && f.generation == FatFs_USB.generation && SameEntry(f.entry.place, place);
    });
}

FRESULT Open(uint32_t& handle, std::string_view path, int flags, uint32_t& size)
{
    handle = 0;
    const bool writable = flags & FA_WRITE;
    const bool create = flags & (FA_CREATE_ALWAYS | FA_OPEN_ALWAYS);
    Found found = Find(path);
    if (found.problem == FR_OK && (found.is_root || found.entry.IsDirectory()))
        return create ? FR_DENIED : FR_NO_FILE;
    if (found.problem == FR_OK && writable && (found.entry.raw[11] & kReadOnly))
        return FR_DENIED;
    // The slot is looked for before a file is created or emptied, so a full table leaves the disk
    // as it was. Slots of an earlier generation count as free.
    FileSlot* slot = std::find_if(std::begin(s_files), std::end(s_files),
                                  [](const FileSlot& f) { return !f.used || f.generation != FatFs_USB.generation; });
    if (slot == std::end(s_files))
        return FR_TOO_MANY_OPEN_FILES;
    if (found.problem == FR_OK) {
        // Two users of one file must both be readers.
        for (const FileSlot& f : s_files) {
            if (&f != slot && f.used && f.generation == FatFs_USB.generation &&
                SameEntry(f.entry.place, found.entry.place) && (writable || f.writable))
                return FR_LOCKED;
        }
    } else if (found.problem == FR_NO_FILE && create) {
        found.problem = CreateFile(path, found.entry);
    }
    if (found.problem)
        return found.problem;

    *slot = {.used = true, .generation = FatFs_USB.generation, .writable = writable, .entry = found.entry};
    slot->first = found.entry.FirstCluster();
    slot->size = found.entry.Size();
    // Emptying gives the clusters back and marks the slot as changed, so that Close stores the
    // size and first cluster of 0 even if nothing is written.
    if ((flags & FA_CREATE_ALWAYS) && slot->first) {
        if (const FRESULT problem = FreeChain(slot->first)) {
            slot->used = false;
            return problem;
        }
        slot->first = slot->size = 0;
        slot->changed = true;
    }
    handle = kHandleTag | uint32_t(slot - s_files + 1);
    size = slot->size;
    return FR_OK;
}

FRESULT Close(uint32_t handle)
{
    FileSlot* f = SlotOf(handle);
    if (!f) {
        // Number 0 wraps to the largest value when 1 is taken off and fails this test, so it
        // cannot index the table.
        if (IsOwnHandle(handle) && (handle & ~kHandleTag) - 1 < uint32_t(kFiles))
            s_files[(handle & ~kHandleTag) - 1].used = false; // of a volume that is gone
        return FR_INVALID_OBJECT;
    }
    // Given up before the entry is written: the slot is free again even when that fails, and the
    // handle cannot be closed twice.
    f->used = false;
    if (!f->changed)
        return FR_OK;
    uint8_t(&raw)[kEntrySize] = f->entry.raw;
    SetFirstCluster(raw, f->first);
    PutLong(raw + 28, f->size);
    raw[11] |= kArchive;
    StampTime(raw);
    const FRESULT problem = RewriteEntry(f->entry);
    return problem ? problem : FlushWindow();
}

FRESULT Read(uint32_t handle, uint32_t position, void* data, uint32_t length, uint32_t& count)
{
    count = 0;
    FileSlot* f = SlotOf(handle);
    if (!f)
        return FR_INVALID_OBJECT;
    // At or past the end the length becomes 0 and the read succeeds with a count of 0. With a size
    // of 1000, asking for 500 bytes at 900 gives 100.
    length = position < f->size ? std::min(length, f->size - position) : 0;
    auto* bytes = static_cast<uint8_t*>(data);
    while (count < length) {
        uint32_t done = 0;
        if (const FRESULT problem = MovePiece<false>(*f, position + count, bytes + count, length - count, done))
            return problem;
        count += done;
    }
    return FR_OK;
}

FRESULT Write(uint32_t handle, uint32_t position, const void* data, uint32_t length, uint32_t& count)
{
    count = 0;
    FileSlot* f = SlotOf(handle);
    if (!f)
        return FR_INVALID_OBJECT;
    if (!f->writable)
        return FR_DENIED;
    // A write may start at the end but not beyond it, which would leave a gap of undefined bytes.
    // Extend fills such a gap with zeros.
    if (position > f->size)
        return FR_INVALID_PARAMETER;
    // Keeps the end of the file within the 32 bits that its size has in the entry.
    length = std::min<uint64_t>(length, UINT32_MAX - position);
    const auto* bytes = static_cast<const uint8_t*>(data);
    FRESULT problem = FR_OK;
    while (count < length && problem == FR_OK) {
        uint32_t done = 0;
        problem = MovePiece<true>(*f, position + count, bytes + count, length - count, done);
        count += problem ? 0 : done;
        // Set even when the piece failed, because the chain may have been given its first cluster
        // or grown by then.
        f->changed = true;
    }
    f->size = std::max(f->size, position + count);
    return problem == FR_DENIED ? FR_OK : problem; // a full volume takes what it can
}

// Only lengthens; a size at or below the present one changes nothing.
FRESULT Extend(uint32_t handle, uint32_t size)
{
    FileSlot* f = SlotOf(handle);
    if (!f)
        return FR_INVALID_OBJECT;
    static constexpr uint8_t kZeros[kSectorSize] = {};
    while (f->size < size) {
        uint32_t count = 0;
        // Each piece ends at a sector boundary or at the target and so fits kZeros. With sectors
        // of 512 bytes, going from 700 to 2000 takes 324, 512 and 464 bytes.
        const uint32_t piece = std::min<uint32_t>(size - f->size, kSectorSize - f->size % kSectorSize);
        if (const FRESULT problem = Write(handle, f->size, kZeros, piece, count))
            return problem;
        // Write reports a full volume as success with a short count, so the count has to be
        // checked here or the loop would not end.
        if (count < piece)
            return FR_DENIED;
    }
    return FR_OK;
}

} // namespace fw::sector_fat
