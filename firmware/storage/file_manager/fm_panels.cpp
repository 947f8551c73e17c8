#include "firmware/storage/file_manager/fm_panels.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "firmware/interpreter/error_recovery.h"
#include "firmware/interpreter/heap.h"
#include "firmware/sound/player.h"
#include "firmware/storage/files/drives.h"
#include "firmware/storage/files/file_errors.h"
#include "firmware/storage/files/sd_card.h"

namespace fw {
namespace {

constexpr int kShortestSlot = 32, kLongestSlot = 128;
constexpr uint16_t kDirectoryStamp = 0xFFFF;

// Runs `work` with file errors recorded and not raised, as every file-manager step on a drive does.
template <typename Work>
bool Quietly(Work work)
{
    const bool aborts = OptionFileErrorAbort;
    OptionFileErrorAbort = false;
    bool result = false;
    CatchError([&] { result = work(); });
    OptionFileErrorAbort = aborts;
    return result;
}

int Lower(char c)
{
    return std::tolower(static_cast<unsigned char>(c));
}

const char* Extension(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    return dot ? dot : nullptr;
}

// One pass over the directory's listing. `visit` returns false to stop.
template <typename Visit>
bool ListDirectory(const FmPanel& panel, char* message, int size, Visit visit)
{
    DirectoryListing listing;
    const FilePath directory = fm_file_path(panel.drive, panel.path);
    if (listing.Open(directory, panel.filter) != 0) {
        std::snprintf(message, size, "Cannot open %c:%s", panel.DriveLetter(), panel.path);
        return false;
    }
    DirectoryEntry entry;
    while (listing.Next(entry)) {
        CheckAudio();
        if (!entry.IsDotEntry() && !visit(entry)) {
            listing.Close();
            break;
        }
    }
    return true;
}

} // namespace

FilePath fm_file_path(int drive, const char* path)
{
    const FilePath root(static_cast<Drive>(drive));
    return fm_path_is_root(path) ? root : root / path;
}

void fm_free_panel_cache(FmPanel& panel)
{
    FreeMemorySafe(&panel.entries);
    FreeMemorySafe(&panel.names);
    FreeMemorySafe(&panel.next);
    FreeMemorySafe(&panel.marks);
    FreeMemorySafe(&panel.first);
    panel.slot_width = panel.count = panel.entry_count = panel.marked = panel.valid = 0;
}

void fm_invalidate(FmPanel& panel)
{
    panel.valid = 0;
    panel.count = 0;
}

bool fm_build_panel_cache(FmPanel& panel, char* message, int size)
{
    if (panel.valid)
        return true;
    fm_free_panel_cache(panel);
    if (!fm_drive_available(panel.drive)) {
        std::snprintf(message, size, "Drive %c: not ready", panel.DriveLetter());
        return false;
    }

    int count = 1, longest = kShortestSlot;
    bool listed = Quietly([&] {
        return ListDirectory(panel, message, size, [&](const DirectoryEntry& entry) {
            ++count;
            longest = std::max<int>(longest, static_cast<int>(std::strlen(entry.name)));
            return true;
        });
    });
    if (!listed) {
        if (!*message)
            std::snprintf(message, size, "Read error on %c:%s", panel.DriveLetter(), panel.path);
        return false;
    }

    panel.slot_width = std::min(longest, kLongestSlot) + 1;
    panel.entries = static_cast<FmEntry*>(GetMemoryNull(count * static_cast<int64_t>(sizeof(FmEntry))));
    panel.names = static_cast<char*>(GetMemoryNull(static_cast<int64_t>(count) * panel.slot_width));
    panel.next = static_cast<int*>(GetMemoryNull(count * static_cast<int64_t>(sizeof(int))));
    panel.marks = static_cast<uint8_t*>(GetMemoryNull(count));
    panel.first = static_cast<int*>(GetMemoryNull(256 * sizeof(int)));
    if (!panel.entries || !panel.names || !panel.next || !panel.marks || !panel.first) {
        fm_free_panel_cache(panel);
        std::snprintf(message, size, "Not enough memory for FM list");
        return false;
    }

    const auto fill = [&](int index, const char* name, bool is_dir, uint32_t bytes, uint32_t stamp) {
        char* slot = panel.names + static_cast<ptrdiff_t>(index) * panel.slot_width;
        std::snprintf(slot, panel.slot_width, "%s", name);
        const bool dated = panel.sort == kSortByTime || index == 0;
        panel.entries[index] = {slot, is_dir ? 1 : 0, bytes, is_dir ? kDirectoryStamp : uint16_t(dated ? stamp >> 16 : 0),
                                is_dir ? kDirectoryStamp : uint16_t(dated ? stamp & 0xFFFF : 0)};
    };
    fill(0, fm_path_is_root(panel.path) ? "." : "..", true, 0, 0);
    int filled = 1;
    listed = Quietly([&] {
        return ListDirectory(panel, message, size, [&](const DirectoryEntry& entry) {
            if (filled >= count)
                return false; // entries that appeared since the first pass are left out
            fill(filled++, entry.name, entry.is_directory, entry.size, entry.fat_time);
            return true;
        });
    });
    if (!listed) {
        fm_free_panel_cache(panel);
        if (!*message)
            std::snprintf(message, size, "Read error on %c:%s", panel.DriveLetter(), panel.path);
        return false;
    }

    panel.entry_count = panel.count = filled;
    static constexpr int (*kComparators[])(const void*, const void*) = {fm_entry_cmp_name, fm_entry_cmp_time,
                                                                         fm_entry_cmp_type};
    if (filled > 2)
        std::qsort(panel.entries + 1, filled - 1, sizeof(FmEntry), kComparators[std::clamp(panel.sort, 0, 2)]);

    std::fill_n(panel.first, 256, -1);
    for (int m = filled - 1; m >= 1; --m) {
        const int c = Lower(panel.entries[m].name[0]);
        panel.next[m] = panel.first[c];
        panel.first[c] = m;
    }
    panel.next[0] = -1;
    std::fill_n(panel.marks, filled, 0);
    panel.marked = 0;
    panel.valid = 1;
    return true;
}

void fm_clamp_panel(FmPanel& panel, int rows)
{
    panel.count = std::max(panel.count, 0);
    if (panel.selected >= panel.count)
        panel.selected = panel.count > 0 ? panel.count - 1 : 0;
    panel.selected = std::max(panel.selected, 0);
    panel.top = std::clamp(panel.top, 0, panel.selected);
    if (panel.count > rows && panel.top > panel.count - rows)
        panel.top = panel.count - rows;
}

bool fm_get_entry_at(FmPanel& panel, int index, FmEntry& entry, char* message, int size)
{
    if (index < 0)
        return false;
    if (!fm_build_panel_cache(panel, message, size))
        return false;
    if (index >= panel.entry_count) {
        std::snprintf(message, size, "Entry not found");
        return false;
    }
    entry = panel.entries[index];
    return true;
}

bool fm_entry_is_markable(const FmEntry& entry)
{
    return std::strcmp(entry.name, ".") != 0 && std::strcmp(entry.name, "..") != 0;
}

int fm_stricmp(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const int difference = Lower(*a) - Lower(*b);
        if (difference != 0 || !*a)
            return difference;
    }
}

int fm_entry_cmp_name(const void* a, const void* b)
{
    const auto& x = *static_cast<const FmEntry*>(a);
    const auto& y = *static_cast<const FmEntry*>(b);
    if (x.is_dir != y.is_dir)
        return y.is_dir - x.is_dir;
    return fm_stricmp(x.name, y.name);
}

int fm_entry_cmp_time(const void* a, const void* b)
{
    const auto& x = *static_cast<const FmEntry*>(a);
    const auto& y = *static_cast<const FmEntry*>(b);
    const uint32_t kx = uint32_t{x.date} << 16 | x.time, ky = uint32_t{y.date} << 16 | y.time;
    if (kx != ky)
        return kx > ky ? -1 : 1; // newest first
    return fm_entry_cmp_name(a, b);
}

int fm_entry_cmp_type(const void* a, const void* b)
{
    const auto& x = *static_cast<const FmEntry*>(a);
    const auto& y = *static_cast<const FmEntry*>(b);
    if (x.is_dir != y.is_dir)
        return y.is_dir - x.is_dir;
    const char *ex = Extension(x.name), *ey = Extension(y.name);
    if (!ex != !ey)
        return ex ? 1 : -1;
    if (ex && ey)
        if (const int by_extension = fm_stricmp(ex, ey))
            return by_extension;
    return fm_stricmp(x.name, y.name);
}

bool fm_drive_available(int drive)
{
    if (drive == 0)
        return true;
    if (drive != 1 || !SDCardConfigured())
        return false;
    return Quietly([] { return InitSDCard(Drive::B); });
}

bool fm_path_is_root(const char* path)
{
    return !*path || std::strcmp(path, "/") == 0;
}

void fm_parent_path(char* path)
{
    if (fm_path_is_root(path))
        return;
    char* slash = std::strrchr(path, '/');
    if (slash && slash != path)
        *slash = 0;
    else
        std::strcpy(path, "/");
}

bool fm_make_child_path(const char* dir, const char* name, char* out, int size)
{
    const int length = fm_path_is_root(dir) ? std::snprintf(out, size, "/%s", name)
                                            : std::snprintf(out, size, "%s/%s", dir, name);
    return length >= 0 && length < size;
}

bool fm_make_full_filename(int drive, const char* dir, const char* name, char* out, int size)
{
    const char letter = static_cast<char>('A' + drive);
    const int length = fm_path_is_root(dir) ? std::snprintf(out, size, "%c:/%s", letter, name)
                                            : std::snprintf(out, size, "%c:%s/%s", letter, dir, name);
    return length >= 0 && length < size;
}

bool fm_normalize_path(const char* in, char* out)
{
    if (*in != '/')
        return false;
    std::strcpy(out, "/");
    size_t length = 1;
    while (*in) {
        while (*in == '/')
            ++in;
        const char* start = in;
        while (*in && *in != '/')
            ++in;
        const size_t part = in - start;
        if (part == 0)
            break;
        if (part > 127)
            return false;
        if (part == 1 && start[0] == '.')
            continue;
        if (part == 2 && start[0] == '.' && start[1] == '.') {
            fm_parent_path(out);
            length = std::strlen(out);
            continue;
        }
        const size_t needed = length + (length > 1 ? 1 : 0) + part;
        if (needed >= kFmPathSize)
            return false;
        if (length > 1)
            out[length++] = '/';
        std::memcpy(out + length, start, part);
        length += part;
        out[length] = 0;
    }
    return true;
}

bool fm_path_exists_dir(int drive, const char* path)
{
    if (drive > 1 || (drive == 1 && !fm_drive_available(1)))
        return false;
    if (fm_path_is_root(path))
        return true;
    if (*path != '/' || std::strlen(path) > kMaxPathLength)
        return false;
    return Quietly([&] {
        DirectoryEntry entry;
        return StatPath(fm_file_path(drive, path), entry) == 0 && entry.is_directory;
    });
}

bool fm_path_contains_icase(const char* outer, const char* inner)
{
    const size_t length = std::strlen(outer);
    for (size_t i = 0; i < length; ++i)
        if (!inner[i] || Lower(inner[i]) != Lower(outer[i]))
            return false;
    return inner[length] == 0 || inner[length] == '/' || (length == 1 && outer[0] == '/');
}

bool fm_is_valid_leaf_name(const char* name)
{
    return *name && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 && !std::strpbrk(name, "/:\\");
}

void fm_set_panel_path_from_cwd(FmPanel& panel)
{
    const char* cwd = CurrentDirectory(panel.DriveOf()).c_str();
    if (!*cwd)
        std::strcpy(panel.path, "/");
    else if (*cwd != '/')
        std::snprintf(panel.path, sizeof panel.path, "/%s", cwd);
    else
        std::snprintf(panel.path, sizeof panel.path, "%s", cwd);
}

void fm_set_default_drive_dir(const FmPanel& panel)
{
    Quietly([&] {
        CurrentDrive = panel.DriveOf();
        qln_fw_chdir(fm_file_path(panel.drive, panel.path));
        return true;
    });
}

bool fm_same_directory(const FmPanel& a, const FmPanel& b)
{
    return a.drive == b.drive && fm_stricmp(a.path, b.path) == 0;
}

} // namespace fw
