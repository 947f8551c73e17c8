// The file manager's panels: which directory each shows, its listing cached on the heap and sorted, and the path
// routines that every operation of the file manager shares. Firmware thread only.
#pragma once

#include <cstdint>

#include "firmware/storage/files/paths.h"

namespace fw {

struct FmEntry {
    const char* name; // in the panel's block of names
    int is_dir;
    uint32_t size;
    uint16_t date, time; // FAT words: 0xFFFF for directories, 0 when not read
};

enum FmSort : int { kSortByName = 0, kSortByTime = 1, kSortByType = 2 };

inline constexpr int kFmPathSize = 128;
inline constexpr int kFmFullNameSize = 264;

struct FmPanel {
    int drive = 0; // 0 A:, 1 B:, 2 C:
    char path[kFmPathSize] = "/";
    char filter[kFmPathSize] = "*";
    int selected = 0, top = 0, count = 0;
    int sort = kSortByName;

    // The cache. Entry 0 is "." at the root and ".." elsewhere; it is never sorted, marked, copied or deleted.
    FmEntry* entries = nullptr;
    char* names = nullptr;
    int slot_width = 0;
    int* next = nullptr;  // the next entry with the same first letter, in display order
    uint8_t* marks = nullptr;
    int* first = nullptr; // 256 of them: the first entry whose lower-cased first byte is the index
    int entry_count = 0;
    int marked = 0;
    int valid = 0;

    char DriveLetter() const { return static_cast<char>('A' + drive); }
    Drive DriveOf() const { return static_cast<Drive>(drive); }
};

bool fm_build_panel_cache(FmPanel& panel, char* message, int size);
void fm_free_panel_cache(FmPanel& panel);
void fm_invalidate(FmPanel& panel);
void fm_clamp_panel(FmPanel& panel, int rows);
bool fm_get_entry_at(FmPanel& panel, int index, FmEntry& entry, char* message, int size);
bool fm_entry_is_markable(const FmEntry& entry);
int fm_stricmp(const char* a, const char* b);
int fm_entry_cmp_name(const void* a, const void* b);
int fm_entry_cmp_time(const void* a, const void* b);
int fm_entry_cmp_type(const void* a, const void* b);

bool fm_drive_available(int drive);

bool fm_path_is_root(const char* path);
void fm_parent_path(char* path);
bool fm_make_child_path(const char* dir, const char* name, char* out, int size);
bool fm_make_full_filename(int drive, const char* dir, const char* name, char* out, int size);
bool fm_normalize_path(const char* in, char* out);
bool fm_path_exists_dir(int drive, const char* path);
bool fm_path_contains_icase(const char* outer, const char* inner);
bool fm_is_valid_leaf_name(const char* name);
void fm_set_panel_path_from_cwd(FmPanel& panel);
void fm_set_default_drive_dir(const FmPanel& panel);

// A path of the panel's drive as the drives' routines take it.
FilePath fm_file_path(int drive, const char* path);

// Both panels show the same directory.
bool fm_same_directory(const FmPanel& a, const FmPanel& b);

} // namespace fw
