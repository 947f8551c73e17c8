// Directory entries: walking a directory, long names, looking a path up, and adding and deleting entries.
//
// An entry of 32 bytes is either a short entry (an 8.3 name, the attributes, times, first cluster and size) or a
// part of a long name, 13 UCS-2 characters with its place in the name and a checksum of the short name that follows
// the last part. The parts come in reverse order, the one marked 0x40 first.
#include "common/text/ascii.h"
#include "common/time/calendar.h"
#include "common/time/fat_time.h"
#include "firmware/sim/drives/sector_fat/fat_volume.h"
#include "firmware/sim/runtime/firmware_state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace fw::sector_fat {
namespace {

// Reads and changes of a directory go by a cursor, which holds an entry's index from the
// directory's start and the cluster it lies in. Find splits a path and calls ReadNextEntry for
// each piece, which joins long-name parts to their short entry. AddEntry chooses a short name,
// finds room, and writes the parts and then the short entry; DeleteEntry marks that same stretch.
// The bytes are reached through the volume's shared sector window, so a pointer into it must be
// used before a call that may load another sector. Changes are only marked dirty here, and
// flushing is the caller's task.
constexpr uint32_t kMaxEntries = 65536; // no directory may hold more
constexpr uint32_t kEnd = UINT32_MAX;   // a cursor's index past the last entry
constexpr uint8_t kDeleted = 0xE5;
constexpr uint8_t kLongNamePart = 0x0F;
constexpr uint8_t kVolumeLabel = 0x08;
constexpr uint8_t kLastPart = 0x40;
constexpr uint8_t kLowerBase = 0x08, kLowerExtension = 0x10;
constexpr int kCharsPerPart = 13;
constexpr int kMaxParts = 20;
constexpr size_t kMaxName = 255;
constexpr uint8_t kPartOffsets[kCharsPerPart] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};

// Turns the sum right by one bit, then adds the next of the 11 name bytes, modulo 256. Each
// long-name part carries the result, which ties it to its short entry.
uint8_t Checksum(const uint8_t* short_name)
{
    uint8_t sum = 0;
    for (int i = 0; i < 11; ++i)
        sum = uint8_t(((sum & 1) << 7) + (sum >> 1) + short_name[i]);
    return sum;
}

// The index counts from the directory's start, not the cluster's. With 16 entries a sector and 128
// a cluster, index 150 is entry 22 of its cluster and so lies in that cluster's second sector.
// Cluster 0 means the fixed root, whose sectors are simply consecutive.
uint32_t SectorOf(const EntryPlace& place)
{
    if (place.cluster == 0)
        return FatFs_USB.root_start + place.index / kEntriesPerSector;
    return FirstSectorOf(place.cluster) + place.index % EntriesPerCluster() / kEntriesPerSector;
}

// Null when the sector cannot be loaded. A caller that writes through the pointer must call
// MarkWindowDirty before anything else can move the window.
uint8_t* EntryBytes(const EntryPlace& place)
{
    uint8_t* sector = Window(SectorOf(place));
    return sector ? sector + place.index % kEntriesPerSector * kEntrySize : nullptr;
}

// Moves on by one entry; FR_NO_FILE past the directory's end, where `place` keeps the last cluster.
FRESULT Advance(EntryPlace& place)
{
    if (place.index + 1 >= kMaxEntries)
        return FR_NO_FILE;
    if (place.cluster == 0) {
        if (place.index + 1 >= FatFs_USB.root_entries)
            return FR_NO_FILE;
        ++place.index;
        return FR_OK;
    }
    // The cluster changes only when the next index starts a new one. It is stored after
    // FollowChain succeeds, so a failed step leaves the place unchanged.
    if ((place.index + 1) % EntriesPerCluster() == 0) {
        uint32_t next = 0;
        if (const FRESULT problem = FollowChain(place.cluster, next))
            return problem;
        place.cluster = next;
    }
    ++place.index;
    return FR_OK;
}

// The parts of a long name as they are met, until the short entry that they belong to.
class LongName {
public:
    // With -1 awaited no order can match and Complete refuses, so parts are ignored until one
    // marked 0x40 starts a new name.
    void Reset() { awaited_ = -1; }

    void Take(const uint8_t* raw, const EntryPlace& place)
    {
        // The caller must sort out deleted entries first: 0xE5 has the 0x40 bit set too and would
        // pass for the start of a name with five parts.
        const int order = raw[0] & 0x1F;
        if (raw[0] & kLastPart) {
            if (order == 0 || order > kMaxParts)
                return Reset();
            parts_ = order;
            checksum_ = raw[13];
            // The name's stretch begins here, at its highest part, and DeleteEntry later starts
            // from this place.
            first_ = place;
        } else if (order != awaited_ || raw[13] != checksum_ || order == 0) {
            // Order 0 needs its own test: once part 1 has come, awaited_ is 0 as well, and a part
            // of order 0 would match it and be stored 13 characters before the array.
            return Reset();
        }
        for (int i = 0; i < kCharsPerPart; ++i)
            chars_[(order - 1) * kCharsPerPart + i] = Word(raw + kPartOffsets[i]);
        awaited_ = order - 1;
    }

    // The name, when the parts were whole and belong to this short entry.
    bool Complete(const uint8_t* short_entry, Entry& entry) const
    {
        // The checksum guards against parts left over from another entry. If it differs, the
        // caller falls back to the short name.
        if (awaited_ != 0 || Checksum(short_entry) != checksum_)
            return false;
        size_t length = 0;
        // A name that fills its parts exactly has no terminator: 13 characters take one part with
        // no zero in it. Hence the bound by parts_ as well as the stop at zero. Characters above
        // 0xFF do not fit a char and become '?'.
        for (; length < size_t(parts_ * kCharsPerPart) && length < kMaxName && chars_[length]; ++length)
            entry.name[length] = chars_[length] > 0xFF ? '?' : char(chars_[length]);
        entry.name[length] = 0;
        entry.first = first_;
        // The short entry counts too, so a name in two parts gives 3 and a plain short name 1.
        entry.parts = parts_ + 1;
        return length > 0;
    }

private:
    int awaited_ = -1; // the order of the next part, 0 once the first has come
    int parts_ = 0;
    uint8_t checksum_ = 0;
    EntryPlace first_{};
    uint16_t chars_[kMaxParts * kCharsPerPart] = {};
};

// Writes up to 13 bytes: 8, a dot, 3 and the terminator. Padding is cut from the end of each part
// only. "README  TXT" with the 0x08 bit set becomes "readme.TXT".
void ShortName(const uint8_t* raw, char* name)
{
    const auto part = [&](int from, int length, bool lower) {
        int end = length;
        while (end > 0 && raw[from + end - 1] == ' ')
            --end;
        for (int i = 0; i < end; ++i) {
            char c = char(i == 0 && from == 0 && raw[0] == 0x05 ? kDeleted : raw[from + i]); // 0x05 stands for 0xE5
            *name++ = lower ? common::ToLower(c) : c;
        }
        return end;
    };
    // Both calls move the shared `name` pointer on. The dot is written before the extension's
    // length is known and taken back when that is 0.
    part(0, 8, raw[12] & kLowerBase);
    char* dot = name;
    *name++ = '.';
    if (part(8, 3, raw[12] & kLowerExtension) == 0)
        name = dot;
    *name = 0;
}

// The zero test matters because strchr also finds the terminator of its list and would accept a
// zero character.
bool IsShortNameChar(char c)
{
    return common::IsLetterOrDigit(c) || (c != 0 && std::strchr("!#$%&'()-@^_`{}~", c));
}

// The short entry's name and case bits when the name fits 8.3 as it stands, with one case a part.
bool FitsShortName(std::string_view name, uint8_t* short_name, uint8_t& case_bits)
{
    // "README.txt" fits, with the 0x10 bit for its extension. "Readme.txt" mixes cases within the
    // base and needs a long name, as do ".cfg", with no base, and "a.b.c", with two dots.
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view extension = dot == name.npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3 || extension.find('.') != extension.npos ||
        (dot != name.npos && extension.empty()))
        return false;
    case_bits = 0;
    const auto fill = [&](std::string_view part, uint8_t* out, uint8_t lower_bit) {
        bool upper = false, lower = false;
        for (const char c : part) {
            if (!IsShortNameChar(c))
                return false;
            upper |= common::IsUpper(c);
            lower |= common::IsLower(c);
            *out++ = uint8_t(common::ToUpper(c));
        }
        case_bits |= lower ? lower_bit : 0;
        return !(upper && lower);
    };
    std::memset(short_name, ' ', 11);
    // On failure the output may be half filled. That does no harm in AddEntry, since MakeShortName
    // fills all 11 bytes anew and the case bits are then set to 0.
    return fill(base, short_name, kLowerBase) && fill(extension, short_name + 8, kLowerExtension);
}

// Compares the 11 raw bytes of each entry. A false answer counts only when `problem` is FR_OK:
// reaching the directory's end is turned into that, while a read error stays and ends
// MakeShortName's search.
bool ShortNameTaken(uint32_t directory, const uint8_t* short_name, FRESULT& problem)
{
    EntryPlace cursor{directory, 0};
    Entry entry;
    while ((problem = ReadNextEntry(directory, cursor, entry)) == FR_OK) {
        if (std::memcmp(entry.raw, short_name, 11) == 0)
            return true;
    }
    if (problem == FR_NO_FILE)
        problem = FR_OK;
    return false;
}

// The numbers that a made-up short name tries: a few in turn, then ones spread by the long name, so that a directory
// of many similar names costs a few searches and not one for each.
uint32_t AliasNumber(std::string_view name, int attempt)
{
    constexpr int kInTurn = 4;
    if (attempt <= kInTurn)
        return uint32_t(attempt);
    uint32_t hash = 2166136261u;
    for (const char c : name)
        hash = (hash ^ uint8_t(c)) * 16777619u;
    // The result lies between 10 and 999999, so it is clear of the numbers tried in turn and has
    // at most six digits. With its "~" it takes up to 7 of the 8 base characters, which leaves
    // room for at least one from the name.
    return 10 + (hash + uint32_t(attempt) * 7919u) % 999'990;
}

// A short name "BASE~N.EXT" that no other entry of the directory has.
FRESULT MakeShortName(uint32_t directory, std::string_view name, uint8_t* short_name)
{
    constexpr int kAttempts = 64;
    // The last dot starts the extension; earlier dots and spaces are dropped. "My
    // Report.final.html" gives "MYREPO~1.HTM" on the first attempt. ".gitignore" has nothing
    // before its dot, so its base becomes "_" and the result "_~1.GIT".
    const size_t dot = name.rfind('.');
    char base[9] = {}, extension[4] = {};
    size_t base_length = 0, extension_length = 0;
    const auto keep = [](char c) { return IsShortNameChar(c) ? common::ToUpper(c) : '_'; };
    for (size_t i = 0; i < name.size() && i != dot && base_length < 6; ++i) {
        if (name[i] != ' ' && name[i] != '.')
            base[base_length++] = keep(name[i]);
    }
    for (size_t i = dot == name.npos ? name.size() : dot + 1; i < name.size() && extension_length < 3; ++i) {
        if (name[i] != ' ')
            extension[extension_length++] = keep(name[i]);
    }
    if (base_length == 0)
        base[base_length++] = '_';
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        char tail[9];
        const int tail_length = std::snprintf(tail, sizeof tail, "~%u", AliasNumber(name, attempt));
        // A longer number pushes out letters of the base: "~1" keeps six of them, "~123456" only
        // one.
        const size_t kept = std::min<size_t>(base_length, 8 - tail_length);
        std::memset(short_name, ' ', 11);
        std::memcpy(short_name, base, kept);
        std::memcpy(short_name + kept, tail, tail_length);
        std::memcpy(short_name + 8, extension, extension_length);
        FRESULT problem = FR_OK;
        if (!ShortNameTaken(directory, short_name, problem))
            return problem;
    }
    return FR_DENIED;
}

// A name is looked up as its long form and as its short one.
bool Names(const Entry& entry, std::string_view name)
{
    if (common::EqualsIgnoringCase(entry.name, name))
        return true;
    // With a single entry, entry.name was already made from the short name, so a second comparison
    // would tell nothing new.
    if (entry.parts == 1)
        return false;
    char short_name[13];
    ShortName(entry.raw, short_name);
    return common::EqualsIgnoringCase(short_name, name);
}

bool IsValidName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxName || name == "." || name == "..")
        return false;
    // The cast keeps bytes from 0x80 up out of the control range where char is signed. Zero is
    // caught by the first test and does not reach strchr.
    return std::none_of(name.begin(), name.end(), [](char c) {
        return uint8_t(c) < 0x20 || c == 0x7F || std::strchr("\"*/:<>?\\|", c) != nullptr;
    });
}

// Finds room for `count` entries side by side, growing the directory by a cluster when it has none.
FRESULT FindRoom(uint32_t directory, uint32_t count, EntryPlace& room)
{
    EntryPlace cursor{directory, 0};
    uint32_t run = 0;
    for (;;) {
        const uint8_t* bytes = EntryBytes(cursor);
        if (!bytes)
            return FR_DISK_ERR;
        // A run may cross from one cluster into the next. Its entries are neighbours by index but
        // not always on the disk, so whoever fills the room must step through it with Advance.
        if (bytes[0] == 0 || bytes[0] == kDeleted) {
            if (run++ == 0)
                room = cursor;
            if (run == count)
                return FR_OK;
        } else {
            run = 0;
        }
        EntryPlace next = cursor;
        FRESULT problem = Advance(next);
        if (problem == FR_NO_FILE) {
            // Advance also answers FR_NO_FILE at the entry limit, where the directory must not
            // grow even though it has a cluster chain.
            if (cursor.cluster == 0 || cursor.index + 1 >= kMaxEntries)
                return FR_DENIED; // the fixed root is full
            uint32_t added = 0;
            problem = AllocateCluster(cursor.cluster, true, added);
            // The index goes on counting in the new cluster, and a run of free entries at the old
            // end is kept. With 2 free there and 3 needed, only one comes from the new cluster.
            next = {added, cursor.index + 1};
        }
        if (problem)
            return problem;
        cursor = next;
    }
}

void WriteNamePart(uint8_t* raw, std::string_view name, int order, int parts, uint8_t checksum)
{
    std::memset(raw, 0, kEntrySize);
    raw[0] = uint8_t(order | (order == parts ? kLastPart : 0));
    raw[11] = kLongNamePart;
    raw[13] = checksum;
    for (int i = 0; i < kCharsPerPart; ++i) {
        const size_t at = size_t(order - 1) * kCharsPerPart + i;
        // The name is followed by one zero and then by 0xFFFF. For the 15 characters of "notes
        // about.txt", part 2 holds "xt", a zero and ten fillers; a name of exactly 13 has neither
        // zero nor filler.
        const uint32_t c = at < name.size() ? uint8_t(name[at]) : at == name.size() ? 0 : 0xFFFF;
        PutWord(raw + kPartOffsets[i], c);
    }
}

} // namespace

uint32_t Entry::FirstCluster() const
{
    // Bytes 20 and 21 are the upper half of the cluster number on FAT32 alone; for the other kinds
    // they are ignored here and written as 0 by SetFirstCluster.
    const uint32_t high = FatFs_USB.kind == FatKind::Fat32 ? uint32_t{Word(raw + 20)} << 16 : 0;
    return high | Word(raw + 26);
}

uint32_t Entry::Size() const
{
    return Long(raw + 28);
}

void SetFirstCluster(uint8_t (&raw)[kEntrySize], uint32_t cluster)
{
    PutWord(raw + 20, FatFs_USB.kind == FatKind::Fat32 ? cluster >> 16 : 0);
    PutWord(raw + 26, cluster);
}

void StampTime(uint8_t (&raw)[kEntrySize])
{
    // The low half of the stamp is the time and the high half the date. Bytes 22 to 25 take the
    // last change and 18 the date of last access; the creation time is left to the caller.
    const uint32_t stamp = common::PackFatTime(common::CivilFromEpoch(CurrentEpoch()));
    PutWord(raw + 22, stamp);
    PutWord(raw + 24, stamp >> 16);
    PutWord(raw + 18, stamp >> 16);
}

uint32_t RootDirectory()
{
    // Zero is no cluster but the mark of the fixed root, which SectorOf and Advance treat apart.
    return FatFs_USB.kind == FatKind::Fat32 ? FatFs_USB.root_cluster : 0;
}

FRESULT ReadNextEntry(uint32_t directory, EntryPlace& cursor, Entry& entry)
{
    LongName long_name;
    while (cursor.index != kEnd) {
        const uint8_t* bytes = EntryBytes(cursor);
        if (!bytes)
            return FR_DISK_ERR;
        uint8_t raw[kEntrySize];
        // The copy has to come before Advance, which may follow the FAT and load another sector
        // into the window.
        std::memcpy(raw, bytes, kEntrySize);
        const EntryPlace here = cursor;
        const FRESULT moved = Advance(cursor);
        // The directory's last entry is still handled in this pass; kEnd only makes the next call
        // stop. A first byte of 0 ends the listing even when entries follow it.
        if (moved == FR_NO_FILE || raw[0] == 0)
            cursor.index = kEnd;
        else if (moved)
            return moved;
        if (raw[0] == 0)
            break;
        if (raw[0] == kDeleted) {
            // This test and the next must stand in this order: a long-name part has the 0x08 bit
            // set as well and would otherwise be taken for a volume label.
            long_name.Reset();
        } else if ((raw[11] & 0x3F) == kLongNamePart) {
            long_name.Take(raw, here);
        } else if (raw[11] & kVolumeLabel) {
            long_name.Reset();
        } else {
            std::memcpy(entry.raw, raw, kEntrySize);
            entry.directory = directory;
            entry.place = here;
            if (!long_name.Complete(raw, entry)) {
                ShortName(raw, entry.name);
                entry.first = here;
                entry.parts = 1;
            }
            return FR_OK;
        }
    }
    return FR_NO_FILE;
}

Found Find(std::string_view path)
{
    if (!FatFs_USB.mounted)
        return {FR_NOT_READY};
    Found found{.is_root = true};
    uint32_t directory = RootDirectory();
    while (!path.empty()) {
        if (path.front() == '/') {
            path.remove_prefix(1);
            continue;
        }
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == path.npos ? "" : path.substr(slash);
        if (!found.is_root && !found.entry.IsDirectory())
            return {FR_NO_PATH};
        // A first cluster of 0 in a directory's entry stands for the root, as in the ".." of a
        // directory that lies directly in it.
        if (!found.is_root)
            directory = found.entry.FirstCluster() ? found.entry.FirstCluster() : RootDirectory();
        EntryPlace cursor{directory, 0};
        FRESULT problem;
        while ((problem = ReadNextEntry(directory, cursor, found.entry)) == FR_OK && !Names(found.entry, name)) {
        }
        // Tells a missing last name from a missing directory on the way. If "logs" does not exist,
        // "/logs" gives FR_NO_FILE and "/logs/a.txt" FR_NO_PATH. Open creates a file only on the
        // first.
        if (problem == FR_NO_FILE)
            return {path.find_first_not_of('/') == path.npos ? FR_NO_FILE : FR_NO_PATH};
        if (problem)
            return {problem};
        found.is_root = false;
    }
    return found;
}

FRESULT FindParent(std::string_view path, uint32_t& directory, std::string_view& name)
{
    // The name is a view into the caller's path and lives no longer than it. For "/" it comes out
    // empty, which AddEntry refuses as invalid.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    name = slash == path.npos ? path : path.substr(slash + 1);
    const Found parent = Find(slash == path.npos ? "/" : path.substr(0, slash + 1));
    if (parent.problem)
        return parent.problem == FR_NO_FILE ? FR_NO_PATH : parent.problem;
    // Find skips slashes at the end and so accepts "a.txt/" as the file itself, which makes this
    // test necessary.
    if (!parent.is_root && !parent.entry.IsDirectory())
        return FR_NO_PATH;
    directory = parent.is_root || !parent.entry.FirstCluster() ? RootDirectory() : parent.entry.FirstCluster();
    return FR_OK;
}

FRESULT AddEntry(uint32_t directory, std::string_view name, const uint8_t (&short_entry)[kEntrySize], Entry& added)
{
    // As elsewhere, trailing dots and spaces are no part of a name.
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.remove_suffix(1);
    if (!IsValidName(name))
        return FR_INVALID_NAME;
    std::memcpy(added.raw, short_entry, kEntrySize);
    uint8_t case_bits = 0;
    uint32_t parts = 0;
    if (FitsShortName(name, added.raw, case_bits)) {
        added.raw[12] = case_bits;
    } else {
        if (const FRESULT problem = MakeShortName(directory, name, added.raw))
            return problem;
        added.raw[12] = 0;
        // Rounded up: 15 characters need 2 parts, and with the short entry room for 3.
        parts = uint32_t(name.size() + kCharsPerPart - 1) / kCharsPerPart;
    }
    EntryPlace cursor{};
    if (const FRESULT problem = FindRoom(directory, parts + 1, cursor))
        return problem;
    added.directory = directory;
    added.first = cursor;
    added.parts = parts + 1;
    // Taken only now that the 11 name bytes are final, since every part must carry the sum of the
    // short name as stored.
    const uint8_t checksum = Checksum(added.raw);
    // Highest part first, as a reader expects them. Each step moves the cursor on, so after the
    // loop, or at once when there are no parts, it stands on the place of the short entry.
    for (uint32_t order = parts; order >= 1; --order) {
        uint8_t* bytes = EntryBytes(cursor);
        if (!bytes)
            return FR_DISK_ERR;
        WriteNamePart(bytes, name, int(order), int(parts), checksum);
        MarkWindowDirty();
        if (const FRESULT problem = Advance(cursor))
            return problem;
    }
    added.place = cursor;
    name.copy(added.name, kMaxName);
    added.name[name.size()] = 0;
    return RewriteEntry(added);
}

// Marks the long-name parts and the short entry. The file's clusters are not freed here.
FRESULT DeleteEntry(const Entry& entry)
{
    EntryPlace cursor = entry.first;
    for (uint32_t part = 0; part < entry.parts; ++part) {
        uint8_t* bytes = EntryBytes(cursor);
        if (!bytes)
            return FR_DISK_ERR;
        bytes[0] = kDeleted;
        MarkWindowDirty();
        // There is no step after the last entry: it may be the directory's last, and Advance would
        // then report FR_NO_FILE for a deletion that succeeded.
        if (part + 1 < entry.parts) {
            if (const FRESULT problem = Advance(cursor))
                return problem;
        }
    }
    return FR_OK;
}

// Writes the short entry only. Its first 11 bytes must stay the same if it has long-name parts,
// because their checksum is taken over them.
FRESULT RewriteEntry(const Entry& entry)
{
    uint8_t* bytes = EntryBytes(entry.place);
    if (!bytes)
        return FR_DISK_ERR;
    std::memcpy(bytes, entry.raw, kEntrySize);
    MarkWindowDirty();
    return FR_OK;
}

void FillInfo(const Entry& entry, FILINFO& info)
{
    info = {.is_directory = entry.IsDirectory(),
            .fsize = entry.IsDirectory() ? 0 : entry.Size(),
            .fat_time = uint32_t{Word(entry.raw + 24)} << 16 | Word(entry.raw + 22)};
    // The assignment above clears fname and the copy leaves its last byte alone, so the name stays
    // terminated even when it is cut.
    std::string_view(entry.name).copy(info.fname, sizeof info.fname - 1);
}

} // namespace fw::sector_fat
