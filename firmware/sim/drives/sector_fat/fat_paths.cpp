// What the sector FAT does with names: examining, removing, renaming and making directories, and listings.
#include "common/text/ascii.h"
#include "firmware/sim/drives/sector_fat/fat_volume.h"
#include "firmware/sim/drives/sector_fat/sector_fat.h"

#include <algorithm>
#include <cstring>

namespace fw::sector_fat {
namespace {

// Carries out the volume's operations on names by combining path lookup, directory entries and the
// allocation table. Operations that take a path start with Find, turn down the cases they cannot
// allow, and only then change entries and chains. Changes gather in the shared sector window, so
// Remove, Rename and MakeDirectory end with Finish, which writes it back. Listings live in a small
// static table: OpenDirectory fills a slot and gives out a handle, ReadDirectory moves the slot's
// cursor, and CloseDirectory frees it.
constexpr uint8_t kDirectory = 0x10;

// A program may leave a listing unfinished, so a new one takes the place of the one used longest ago.
constexpr int kListings = 8;
struct Listing {
    bool used;
    uint32_t generation;
    uint32_t last_use;
    uint32_t directory;
    EntryPlace cursor;
};
constinit Listing s_listings[kListings]{};
constinit uint32_t s_listing_clock = 0;

constexpr uint32_t kListingMark = 0x1000;

// The third slot's handle is 0x40001003: without the two marks it is 3, which means index 2. Slot
// numbers start at 1, so a handle with no number is refused. The generation test ends the listings
// of an earlier mount, whose clusters mean nothing on the new volume.
Listing* ListingOf(uint32_t handle)
{
    const uint32_t number = handle & ~(kHandleTag | kListingMark);
    if (!IsOwnHandle(handle) || !(handle & kListingMark) || number == 0 || number > kListings)
        return nullptr;
    Listing& listing = s_listings[number - 1];
    return listing.used && listing.generation == FatFs_USB.generation && FatFs_USB.mounted ? &listing : nullptr;
}

uint32_t DirectoryOf(const Found& found)
{
    // A first cluster of 0 stands for the root, as in the ".." of a directory directly below it.
    return found.is_root || !found.entry.FirstCluster() ? RootDirectory() : found.entry.FirstCluster();
}

FRESULT CheckEmpty(uint32_t directory)
{
    EntryPlace cursor{directory, 0};
    Entry entry;
    FRESULT problem;
    // FR_NO_FILE is the good outcome here: the end came without a real entry. Other errors pass
    // through, so a directory that cannot be read does not count as empty.
    while ((problem = ReadNextEntry(directory, cursor, entry)) == FR_OK) {
        if (std::strcmp(entry.name, ".") != 0 && std::strcmp(entry.name, "..") != 0)
            return FR_DENIED;
    }
    return problem == FR_NO_FILE ? FR_OK : problem;
}

// The entries "." and ".." at the start of a new directory's cluster.
FRESULT WriteDotEntries(uint32_t cluster, uint32_t parent, const uint8_t (&model)[kEntrySize])
{
    uint8_t* sector = Window(FirstSectorOf(cluster));
    if (!sector)
        return FR_DISK_ERR;
    for (int i = 0; i < 2; ++i) {
        uint8_t(&raw)[kEntrySize] = *reinterpret_cast<uint8_t(*)[kEntrySize]>(sector + i * kEntrySize);
        std::memcpy(raw, model, kEntrySize);
        // The name field is 11 bytes padded with spaces; the first pass puts one dot in it, the
        // second two. The attribute and times stay as in the model.
        std::memset(raw, ' ', 11);
        std::memset(raw, '.', i + 1);
        SetFirstCluster(raw, i == 0 ? cluster : parent == RootDirectory() ? 0 : parent);
    }
    MarkWindowDirty();
    return FR_OK;
}

// A directory that moves to another parent must point its ".." there.
FRESULT Reparent(const Entry& moved, uint32_t parent)
{
    if (!moved.IsDirectory() || !IsDataCluster(moved.FirstCluster()))
        return FR_OK;
    uint8_t* sector = Window(FirstSectorOf(moved.FirstCluster()));
    if (!sector)
        return FR_DISK_ERR;
    uint8_t(&dot_dot)[kEntrySize] = *reinterpret_cast<uint8_t(*)[kEntrySize]>(sector + kEntrySize);
    // Only a second entry that starts with ".." is changed, so a damaged directory does not get
    // another entry's cluster overwritten.
    if (dot_dot[0] != '.' || dot_dot[1] != '.')
        return FR_OK;
    SetFirstCluster(dot_dot, parent == RootDirectory() ? 0 : parent);
    MarkWindowDirty();
    return FR_OK;
}

bool IsWithin(std::string_view path, std::string_view directory)
{
    // "/a/b" is within "/a", but "/ab" is not, because its character at index 2 is no slash. The
    // size test comes first to keep that index in range.
    return path.size() > directory.size() && path[directory.size()] == '/' &&
           common::EqualsIgnoringCase(path.substr(0, directory.size()), directory);
}

FRESULT Finish(FRESULT problem)
{
    // The flush runs after a failure too, since earlier steps may have left changes in the window.
    // The first problem is the one reported.
    const FRESULT flushed = FlushWindow();
    return problem ? problem : flushed;
}

} // namespace

FRESULT Stat(std::string_view path, FILINFO& info)
{
    const Found found = Find(path);
    if (found.problem)
        return found.problem;
    if (found.is_root)
        return FR_INVALID_NAME;
    FillInfo(found.entry, info);
    return FR_OK;
}

FRESULT IsDirectory(std::string_view path)
{
    const Found found = Find(path);
    if (found.problem)
        return found.problem == FR_NO_FILE ? FR_NO_PATH : found.problem;
    return found.is_root || found.entry.IsDirectory() ? FR_OK : FR_NO_PATH;
}

FRESULT Remove(std::string_view path)
{
    const Found found = Find(path);
    if (found.problem)
        return found.problem;
    if (found.is_root)
        return FR_INVALID_NAME;
    if (IsEntryOpen(found.entry.place))
        return FR_LOCKED;
    if (found.entry.IsDirectory()) {
        if (const FRESULT problem = CheckEmpty(DirectoryOf(found)))
            return problem;
    }
    // The entry goes before its clusters: if freeing then fails, some clusters stay taken, but no
    // entry leads to clusters that another file could be given. An empty file has no data cluster
    // and nothing to free.
    FRESULT problem = DeleteEntry(found.entry);
    if (!problem && IsDataCluster(found.entry.FirstCluster()))
        problem = FreeChain(found.entry.FirstCluster());
    return Finish(problem);
}

FRESULT Rename(std::string_view from, std::string_view to)
{
    const Found source = Find(from);
    if (source.problem)
        return source.problem;
    if (source.is_root)
        return FR_INVALID_NAME;
    // Lookup ignores case, so renaming "/a.txt" to "/A.TXT" finds the source itself. Comparing
    // places lets that through, while any other existing target gives FR_EXIST.
    const Found target = Find(to);
    if (target.problem == FR_OK && (target.is_root || target.entry.place.cluster != source.entry.place.cluster ||
                                    target.entry.place.index != source.entry.place.index))
        return FR_EXIST;
    if (target.problem && target.problem != FR_NO_FILE)
        return target.problem;
    if (IsEntryOpen(source.entry.place))
        return FR_LOCKED;
    if (source.entry.IsDirectory() && IsWithin(to, from))
        return FR_INVALID_NAME; // into itself
    uint32_t directory = 0;
    std::string_view name;
    if (const FRESULT problem = FindParent(to, directory, name))
        return problem;

    // The new entry comes first, so that a failure leaves the old one in place.
    Entry moved;
    FRESULT problem = AddEntry(directory, name, source.entry.raw, moved);
    if (!problem)
        problem = DeleteEntry(source.entry);
    if (!problem && directory != source.entry.directory)
        problem = Reparent(moved, directory);
    return Finish(problem);
}

FRESULT MakeDirectory(std::string_view path)
{
    const Found found = Find(path);
    if (found.problem == FR_OK)
        return FR_EXIST;
    if (found.problem != FR_NO_FILE)
        return found.problem;
    uint32_t directory = 0;
    std::string_view name;
    if (const FRESULT problem = FindParent(path, directory, name))
        return problem;
    uint32_t cluster = 0;
    // The cluster is asked for zeroed because a zero first byte ends a FAT directory; old data
    // after the two dot entries would otherwise be read as entries.
    if (const FRESULT problem = AllocateCluster(0, true, cluster))
        return problem;
    uint8_t raw[kEntrySize] = {};
    raw[11] = kDirectory;
    StampTime(raw);
    // In a FAT short entry, bytes 22 to 25 hold the write time and date and bytes 14 to 17 those
    // of creation. The copy must follow the stamp.
    std::memcpy(raw + 14, raw + 22, 4);
    SetFirstCluster(raw, cluster);
    Entry added;
    // The new directory's contents come before the entry that names it. If either step fails, the
    // cluster is given back.
    FRESULT problem = WriteDotEntries(cluster, directory, raw);
    if (!problem)
        problem = AddEntry(directory, name, raw, added);
    if (problem)
        FreeChain(cluster);
    return Finish(problem);
}

FRESULT OpenDirectory(uint32_t& handle, std::string_view path)
{
    handle = 0;
    const Found found = Find(path);
    if (found.problem)
        return found.problem == FR_NO_FILE ? FR_NO_PATH : found.problem;
    if (!found.is_root && !found.entry.IsDirectory())
        return FR_NO_PATH;
    Listing* listing =
        std::min_element(std::begin(s_listings), std::end(s_listings), [](const Listing& a, const Listing& b) {
            // A free slot counts as age 0 and the clock is raised before use, so free slots go
            // before used ones.
            const auto age = [](const Listing& l) { return l.used ? l.last_use : 0; };
            return age(a) < age(b);
        });
    const uint32_t directory = DirectoryOf(found);
    *listing = {true, FatFs_USB.generation, ++s_listing_clock, directory, {directory, 0}};
    handle = kHandleTag | kListingMark | uint32_t(listing - s_listings + 1);
    return FR_OK;
}

FRESULT ReadDirectory(uint32_t handle, FILINFO& info)
{
    // Cleared first, because the end of the listing is reported as FR_OK with an empty name.
    info = {};
    Listing* listing = ListingOf(handle);
    if (!listing)
        return FR_INVALID_OBJECT;
    listing->last_use = ++s_listing_clock;
    Entry entry;
    const FRESULT problem = ReadNextEntry(listing->directory, listing->cursor, entry);
    if (problem == FR_OK)
        FillInfo(entry, info);
    return problem == FR_NO_FILE ? FR_OK : problem;
}

void CloseDirectory(uint32_t handle)
{
    if (Listing* listing = ListingOf(handle))
        listing->used = false;
}

} // namespace fw::sector_fat
