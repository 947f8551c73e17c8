// FM's file operations: copy, duplicate, move, new file, make directory, rename and the two deletes. None raises a
// BASIC error: each leaves its result in the status row.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/heap.h"
#include "firmware/storage/editor/editor_session.h"
#include "firmware/storage/file_manager/file_manager.h"
#include "firmware/storage/file_manager/fm_screen.h"
#include "firmware/storage/files/drives.h"
#include "firmware/storage/files/file_errors.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/system/time/routine_checks.h"

namespace fw {
namespace {

// The codes of the two file systems that the messages tell apart.
constexpr int kFlashNotFound = -2, kFlashExists = -17, kFlashNotEmpty = -39;
// The flash codes are negative and the card codes positive, so a test may name both without asking
// which drive the code came from.
constexpr int kCardNoFile = 4, kCardNoPath = 5, kCardDenied = 7, kCardExists = 8;

// The helpers below get the status as a bare pointer and trust this size, so what is passed to
// them has to be an FmRun's status or a buffer just as large.
constexpr int kStatusSize = sizeof(FmRun::status);

const char* Plural(int count)
{
    return count == 1 ? "" : "s";
}

// Finds files and directories alike. Any answer but 0 from StatPath counts as absent.
bool Exists(int drive, const char* path)
{
    DirectoryEntry entry;
    return StatPath(fm_file_path(drive, path), entry) == 0;
}

// Counts characters without the terminating zero; a path of exactly kMaxPathLength still fits.
bool PathFits(const char* path)
{
    return std::strlen(path) <= kMaxPathLength;
}

// Writes the status only on failure, so a caller can put it in a chain of tests and keep its own
// message otherwise. Drive 0 is shown as A.
bool DriveReady(int drive, char* status)
{
    if (fm_drive_available(drive))
        return true;
    std::snprintf(status, kStatusSize, "Drive %c: not ready", 'A' + drive);
    return false;
}

// Builds its text in a buffer of its own, so run.status stays free for the final result. It runs
// after each file and directory, which gives routinechecks a turn during a long copy.
void fm_copy_progress(const char* target, int files, int dirs)
{
    char text[kStatusSize];
    std::snprintf(text, sizeof text, "Copying... %d file%s, %d dir%s : %s", files, Plural(files), dirs, Plural(dirs),
                  target);
    fm_draw_status(text);
    routinechecks();
}

bool fm_mkdir_one(int drive, const char* path)
{
    if (fm_path_is_root(path))
        return true;
    if (!fm_drive_available(drive) || !PathFits(path))
        return false;
    const int code = MakeDirectory(fm_file_path(drive, path));
    // A directory that already exists counts as made. This lets a copy go into an existing
    // directory and lets the loop over parents pass those that are there.
    return code == 0 || code == (drive == 0 ? kFlashExists : kCardExists);
}

// Copies one file with the COPY statement's routine. Its own answer decides, whatever a close did to KX.ERRNO.
bool fm_copy_file_path(int from_drive, const char* from, int to_drive, const char* to, char* status, int& files)
{
    if (!PathFits(from) || !PathFits(to)) {
        std::snprintf(status, kStatusSize, "Path too long");
        return false;
    }
    // The copy must not change what the BASIC program sees, so the error number and the abort
    // option are put back after success and failure alike.
    const int saved_errno = KXerrno;
    const bool saved_abort = OptionFileErrorAbort;
    KXerrno = 0;
    // Emptied so that any text found after a failed copy belongs to this copy; with none, "Copy
    // failed" is used.
    KXErrMsg[0] = 0;
    // With the option off, a file error comes back as a failed result, so FM can show it and go
    // on.
    OptionFileErrorAbort = false;
    const bool copied = FileTry([&] { return CopyFile(fm_file_path(from_drive, from), fm_file_path(to_drive, to)); });
    if (!copied)
        std::snprintf(status, kStatusSize, "%s", KXErrMsg[0] ? KXErrMsg : "Copy failed");
    KXerrno = saved_errno;
    OptionFileErrorAbort = saved_abort;
    if (!copied)
        return false;
    // Counted after success only, so the totals in the final message cover files that were really
    // copied.
    ++files;
    char target[kFmFullNameSize];
    std::snprintf(target, sizeof target, "%c:%s", 'A' + to_drive, to);
    fm_copy_progress(target, files, 0);
    return true;
}

// Visits the entries of a directory but "." and "..". False with the status set when it cannot be read.
template <typename Visit>
bool EachEntry(int drive, const char* path, char* status, Visit visit)
{
    DirectoryListing listing;
    const bool saved_abort = OptionFileErrorAbort;
    // Switched off just for opening, so a directory that cannot be read becomes a status message.
    // It is restored before the visitor runs.
    OptionFileErrorAbort = false;
    const int code = listing.Open(fm_file_path(drive, path));
    OptionFileErrorAbort = saved_abort;
    if (code != 0) {
        std::snprintf(status, kStatusSize, "Cannot open %c:%s", 'A' + drive, path);
        return false;
    }
    DirectoryEntry entry;
    while (listing.Next(entry)) {
        if (entry.IsDotEntry())
            continue;
        // A visitor that returns false stops the walk, and the listing is closed first. The result
        // is false as well, so a caller that stops on purpose needs a sign of its own, as
        // fm_delete_recursive_path has in `child`.
        if (!visit(entry)) {
            listing.Close();
            return false;
        }
    }
    return true;
}

bool fm_copy_dir_recursive(int from_drive, const char* from, int to_drive, const char* to, char* status, int& files,
                           int& dirs)
{
    // The usual case needs a single call, because the parent is already there. A path that is too
    // long also comes in here, skips the loop and ends in "Cannot create".
    if (!PathFits(to) || !fm_mkdir_one(to_drive, to)) {
        // The parents first, then the directory itself.
        bool made = PathFits(to);
        char prefix[kFmFullNameSize];
        // Starts at 1 to pass the leading slash. For "/a/b/c" it makes "/a" and then "/a/b"; the
        // last part has no slash behind it and is made by the call after the loop.
        for (size_t i = 1; made && to[i]; ++i) {
            if (to[i] != '/')
                continue;
            std::snprintf(prefix, sizeof prefix, "%.*s", static_cast<int>(i), to);
            made = fm_mkdir_one(to_drive, prefix);
        }
        if (!made || !fm_mkdir_one(to_drive, to)) {
            std::snprintf(status, kStatusSize, "Cannot create %c:%s", 'A' + to_drive, to);
            return false;
        }
    }
    // Counts the top directory too, and one that already existed: copying a directory that holds
    // one subdirectory reports 2 dirs.
    ++dirs;
    char target[kFmFullNameSize];
    std::snprintf(target, sizeof target, "%c:%s", 'A' + to_drive, to);
    fm_copy_progress(target, files, dirs);

    // The first failure ends the walk on every level, with its message in `status`. What was
    // copied up to then stays on the target drive.
    return EachEntry(from_drive, from, status, [&](const DirectoryEntry& entry) {
        char child_from[kFmFullNameSize], child_to[kFmFullNameSize];
        if (!fm_make_child_path(from, entry.name, child_from, sizeof child_from) ||
            !fm_make_child_path(to, entry.name, child_to, sizeof child_to) || !PathFits(child_from) ||
            !PathFits(child_to)) {
            std::snprintf(status, kStatusSize, "Path too long");
            return false;
        }
        // Each level of directories keeps its listing open and has its own path buffers while the
        // deeper ones run, so stack use grows with the depth of the tree.
        if (entry.is_directory)
            return fm_copy_dir_recursive(from_drive, child_from, to_drive, child_to, status, files, dirs);
        return fm_copy_file_path(from_drive, child_from, to_drive, child_to, status, files);
    });
}

bool fm_rename_path(int drive, const char* from, const char* to, char* status)
{
    if (!DriveReady(drive, status))
        return false;
    if (!PathFits(from) || !PathFits(to)) {
        std::snprintf(status, kStatusSize, "Path too long");
        return false;
    }
    // Drive A: would replace an existing target, so it is tested here on both drives.
    if (Exists(drive, to)) {
        std::snprintf(status, kStatusSize, "Target already exists");
        return false;
    }
    const int code = RenamePath(fm_file_path(drive, from), fm_file_path(drive, to));
    if (code == 0)
        return true;
    // One chain serves both drives, and the codes without a text of their own are shown as
    // numbers.
    if (code == kFlashExists || code == kCardExists)
        std::snprintf(status, kStatusSize, "Target already exists");
    else if (code == kFlashNotFound || code == kCardNoFile || code == kCardNoPath)
        std::snprintf(status, kStatusSize, "Source not found");
    else if (code == kCardDenied)
        std::snprintf(status, kStatusSize, "Rename denied");
    else
        std::snprintf(status, kStatusSize, "Rename failed (%d)", code);
    return false;
}

// Removes a file or an empty directory. `is_dir` does not change what is removed, only how a
// refusal is worded.
bool fm_delete_path(int drive, const char* path, bool is_dir, char* status)
{
    if (!DriveReady(drive, status))
        return false;
    if (!PathFits(path)) {
        std::snprintf(status, kStatusSize, "Path too long");
        return false;
    }
    const int code = RemovePath(fm_file_path(drive, path));
    if (code == 0)
        return true;
    // The card gives the same code for a protected entry and for a directory that still holds
    // something, so `is_dir` decides between the two messages.
    if (code == kFlashNotEmpty || (code == kCardDenied && is_dir))
        std::snprintf(status, kStatusSize, "Directory not empty");
    else if (code == kFlashNotFound || code == kCardNoFile || code == kCardNoPath)
        std::snprintf(status, kStatusSize, "Not found");
    else if (code == kCardDenied)
        std::snprintf(status, kStatusSize, "Delete denied");
    else
        std::snprintf(status, kStatusSize, "Delete failed (%d)", code);
    return false;
}

// Empties the directory child by child and then removes it. A failure stops at once; what has
// already gone stays gone, and `files` and `dirs` hold the count so far.
bool fm_delete_recursive_path(int drive, const char* path, char* status, int& files, int& dirs)
{
    // Tested before anything is touched. The calls for subdirectories pass through here too, but
    // with longer paths.
    if (fm_path_is_root(path)) {
        std::snprintf(status, kStatusSize, "Refusing to delete root directory");
        return false;
    }
    if (!DriveReady(drive, status))
        return false;
    // The listing is read to its end before anything in it goes, so that deleting never disturbs it.
    for (;;) {
        // Stays empty when the listing holds no more entries, which is how the loop knows it is
        // done.
        char child[kFmFullNameSize] = "";
        bool child_is_dir = false;
        // Each pass opens the listing afresh, takes its first entry and closes it before deleting,
        // so no listing is open while its directory changes. A directory with two files takes
        // three passes, the last finding it empty.
        const bool listed = EachEntry(drive, path, status, [&](const DirectoryEntry& entry) {
            if (!fm_make_child_path(path, entry.name, child, sizeof child) || !PathFits(child)) {
                std::snprintf(status, kStatusSize, "Path too long");
                // A path cannot begin with this value, so it stands apart from both an empty
                // `child` and a found one. It is needed because EachEntry returns false in either
                // case.
                child[0] = 1; // marks the failure
                return false;
            }
            child_is_dir = entry.is_directory;
            return false; // one at a time
        });
        if (!listed && child[0] == 1)
            return false;
        // With no child, `listed` tells the two cases apart: false means the directory could not
        // be opened and the status is set, true means it is empty.
        if (!child[0]) {
            if (!listed)
                return false;
            break;
        }
        if (child_is_dir ? !fm_delete_recursive_path(drive, child, status, files, dirs)
                         : !fm_delete_path(drive, child, false, status))
            return false;
        // Directories are left out here because the recursive call has already counted them.
        if (!child_is_dir)
            ++files;
    }
    // Comes last, since a directory can be removed only when it is empty.
    if (!fm_delete_path(drive, path, true, status))
        return false;
    ++dirs;
    return true;
}

// The other panel's cache is dropped only when it shows the same directory; otherwise the change
// cannot be seen there and a new read would be wasted.
void fm_sync_other_panel_cache(FmRun& run)
{
    fm_invalidate(run.Active());
    if (fm_same_directory(run.Active(), run.Other()))
        fm_invalidate(run.Other());
}

// `out` must hold kFmFullNameSize bytes, which the bare pointer does not show. On failure the
// status is already set, so callers need no message of their own.
bool ChildOfActive(FmRun& run, const char* name, char* out)
{
    if (fm_make_child_path(run.Active().path, name, out, kFmFullNameSize) && PathFits(out))
        return true;
    run.SetStatus("Path too long");
    return false;
}

// Copies the selected entry of the active panel into the other panel's directory under the same
// name. The caller invalidates the caches, so this can run repeatedly over one listing.
bool fm_copy_selected(FmRun& run)
{
    FmEntry entry;
    if (!fm_selected_entry(run, entry, "Select a file or directory"))
        return false;
    FmPanel &from = run.Active(), &to = run.Other();
    char source[kFmFullNameSize], target[kFmFullNameSize];
    if (!fm_make_child_path(from.path, entry.name, source, sizeof source) ||
        !fm_make_child_path(to.path, entry.name, target, sizeof target)) {
        run.SetStatus("Path too long");
        return false;
    }
    int files = 0, dirs = 0;
    if (entry.is_dir) {
        // Copying "/docs" while the other panel shows "/docs/old" would give "/docs/old/docs", and
        // the walk would meet its own copy. Equal paths on different drives are separate places,
        // hence the drive test.
        if (from.drive == to.drive && fm_path_contains_icase(source, target)) {
            run.SetStatus("Destination inside source not allowed");
            return false;
        }
        // The helper has left its own message in run.status, so nothing is written over it.
        if (!fm_copy_dir_recursive(from.drive, source, to.drive, target, run.status, files, dirs))
            return false;
        run.SetStatus("Copied directory %s (%d files, %d dirs)", entry.name, files, dirs);
        return true;
    }
    if (from.drive == to.drive && fm_stricmp(source, target) == 0) {
        run.SetStatus("Source and destination are the same");
        return false;
    }
    if (!fm_copy_file_path(from.drive, source, to.drive, target, run.status, files))
        return false;
    run.SetStatus("Copied %s", entry.name);
    return true;
}

// Copies of the marked entries' names, taken before anything changes.
struct MarkedList {
    struct Item {
        char name[kFmPathSize];
        bool is_dir;
    };
    // Owned by the list but not released by a destructor, so every way out of the user's code has
    // to call Free.
    Item* items = nullptr;
    int count = 0;

    explicit MarkedList(FmPanel& panel)
    {
        // Room for at least one item, so the request is never for zero bytes. If no memory comes
        // back, the loop does not run and the count stays 0.
        items = static_cast<Item*>(GetMemoryNull(std::max(panel.marked, 1) * static_cast<int64_t>(sizeof(Item))));
        // Needs a built cache, which fm_delete_command sees to. The bound on `count` keeps the
        // writes inside the block even if more marks are set than panel.marked says.
        for (int i = 1; items && i < panel.entry_count && count < panel.marked; ++i) {
            if (!panel.marks[i] || !fm_entry_is_markable(panel.entries[i]))
                continue;
            std::snprintf(items[count].name, sizeof items[count].name, "%s", panel.entries[i].name);
            items[count++].is_dir = panel.entries[i].is_dir;
        }
    }
    void Free() { FreeMemorySafe(&items); }
};

} // namespace

void fm_copy_command(FmRun& run)
{
    FmPanel& panel = run.Active();
    char message[128] = "";
    // The marks and the entry count are read straight from the cache below, so it has to be built
    // first.
    if (!fm_build_panel_cache(panel, message, sizeof message)) {
        run.SetStatus("%s", message);
        return;
    }
    if (panel.marked == 0) {
        fm_copy_selected(run);
    } else {
        const int selection = panel.selected;
        int copied = 0;
        bool failed = false;
        for (int i = 1; i < panel.entry_count && !failed; ++i) {
            if (!panel.marks[i] || !fm_entry_is_markable(panel.entries[i]))
                continue;
            // fm_copy_selected works on the selection, so the selection is moved to each marked
            // entry in turn and put back after the loop.
            panel.selected = i;
            failed = !fm_copy_selected(run);
            copied += !failed;
        }
        panel.selected = selection;
        // After a failure the message of the entry that failed stays in the status row, and the
        // entries behind it are not tried.
        if (!failed)
            run.SetStatus("Copied %d marked item%s", copied, Plural(copied));
    }
    // Both are dropped: the other panel has gained entries, and even a failed copy may have left
    // some behind.
    fm_invalidate(run.panels[0]);
    fm_invalidate(run.panels[1]);
}

void fm_duplicate_command(FmRun& run)
{
    FmEntry entry;
    FmPanel& panel = run.Active();
    if (!fm_selected_entry(run, entry, "Select a file or directory")) {
        fm_invalidate(panel);
        return;
    }
    char suggestion[kFmFullNameSize], name[kFmPathSize];
    const char* dot = std::strrchr(entry.name, '.');
    // The suffix goes before the last dot: "notes.txt" gives "notes_copy.txt". A leading dot does
    // not start an extension, so ".profile" becomes ".profile_copy".
    if (dot && dot != entry.name)
        std::snprintf(suggestion, sizeof suggestion, "%.*s_copy%s", static_cast<int>(dot - entry.name), entry.name,
                      dot);
    // Also the second choice when the first suggestion is too long. The length is read last,
    // because without a usable dot `suggestion` has not been written yet.
    if (!dot || dot == entry.name || std::strlen(suggestion) > kFmPathSize - 1)
        std::snprintf(suggestion, sizeof suggestion, "%s_copy", entry.name);
    // If even that is too long, the old name is offered and the user has to change it, since an
    // equal name is answered with "Name unchanged".
    if (std::strlen(suggestion) > kFmPathSize - 1)
        std::snprintf(suggestion, sizeof suggestion, "%.128s", entry.name);

    if (!fm_prompt_text("Duplicate as: ", suggestion, name))
        run.SetStatus("Duplicate cancelled");
    else if (!fm_is_valid_leaf_name(name))
        run.SetStatus("Invalid name");
    else if (fm_stricmp(name, entry.name) == 0)
        run.SetStatus("Name unchanged");
    else {
        char source[kFmFullNameSize], target[kFmFullNameSize];
        int files = 0, dirs = 0;
        if (ChildOfActive(run, entry.name, source) && ChildOfActive(run, name, target)) {
            if (entry.is_dir && fm_path_contains_icase(source, target))
                run.SetStatus("Destination inside source not allowed");
            else if (Exists(panel.drive, target))
                run.SetStatus("Target already exists");
            else if (entry.is_dir ? fm_copy_dir_recursive(panel.drive, source, panel.drive, target, run.status, files,
                                                          dirs)
                                  : fm_copy_file_path(panel.drive, source, panel.drive, target, run.status, files))
                run.SetStatus(entry.is_dir ? "Duplicated directory %s" : "Duplicated %s", name);
        }
    }
    fm_invalidate(panel);
}

// Moves the selected entry alone; marks play no part. On one drive it is a rename, which also
// serves directories, while between drives it is a copy followed by a delete and is limited to
// files.
void fm_move_command(FmRun& run)
{
    FmEntry entry;
    if (fm_selected_entry(run, entry, "Select a file or directory")) {
        FmPanel &from = run.Active(), &to = run.Other();
        char source[kFmFullNameSize], target[kFmFullNameSize];
        bool moved = false;
        if (!fm_make_child_path(from.path, entry.name, source, sizeof source) ||
            !fm_make_child_path(to.path, entry.name, target, sizeof target) || !PathFits(source) ||
            !PathFits(target)) {
            run.SetStatus("Path too long");
        } else if (from.drive == to.drive) {
            if (fm_stricmp(source, target) == 0)
                run.SetStatus("Source and destination are the same");
            else if (entry.is_dir && fm_path_contains_icase(source, target))
                run.SetStatus("Destination inside source not allowed");
            else
                moved = fm_rename_path(from.drive, source, target, run.status);
        } else if (entry.is_dir) {
            run.SetStatus("Cross-drive move for directories not supported");
        } else if (fm_drive_available(to.drive) && Exists(to.drive, target)) {
            run.SetStatus("Target already exists");
        } else {
            int files = 0;
            // The source goes only once its copy is known to be whole.
            moved = fm_copy_file_path(from.drive, source, to.drive, target, run.status, files) &&
                    fm_delete_path(from.drive, source, false, run.status);
        }
        if (moved) {
            // The entry has left the list, so the selection steps back to the one before it, as
            // from 7 to 6, and stays at 0 when it is there.
            if (from.selected > 0)
                --from.selected;
            run.SetStatus("Moved %s", entry.name);
        }
    }
    // Done after a failure too: between drives the copy may be complete while deleting the source
    // was refused, and then both listings must show the file.
    fm_invalidate(run.panels[0]);
    fm_invalidate(run.panels[1]);
}

void fm_new_file_command(FmRun& run)
{
    FmPanel& panel = run.Active();
    char name[kFmPathSize];
    if (!fm_prompt_text("New file name: ", "", name)) {
        run.SetStatus("Create file cancelled");
        return;
    }
    if (!fm_is_valid_leaf_name(name)) {
        run.SetStatus("Invalid file name");
        return;
    }
    char message[128] = "";
    if (!fm_build_panel_cache(panel, message, sizeof message)) {
        run.SetStatus("%s", message);
        return;
    }
    // One less than the slot width, held between 32 and 128: a width of 20 allows 32 characters,
    // 65 allows 64 and 200 allows 128. It needs the cache built above, where the width is found.
    const int longest = panel.slot_width < 2 ? 32 : std::clamp(panel.slot_width - 1, 32, 128);
    if (static_cast<int>(std::strlen(name)) > longest) {
        run.SetStatus("Name too long (max %d chars here)", longest);
        return;
    }
    char path[kFmFullNameSize];
    if (!ChildOfActive(run, name, path))
        return;
    if (!DriveReady(panel.drive, run.status))
        return;
    // An existing file is never emptied unasked.
    if (Exists(panel.drive, path)) {
        run.SetStatus("Target already exists");
        return;
    }
    const bool created = FileTry([&] {
        const int fnbr = OpenOnFreeNumber(fm_file_path(panel.drive, path).WithDrive(), FileMode::Output);
        // Opening for output is enough to create the file, so it is closed at once. A number of 0
        // means that it was not opened.
        if (fnbr)
            FileClose(fnbr);
        return fnbr != 0;
    });
    // Comes before the result is looked at, so the listing is read again in either case.
    fm_invalidate(panel);
    if (!created) {
        run.SetStatus("Create file failed (%d)", KXerrno);
        return;
    }
    // Drops a position still waiting from an earlier edit, which would not belong to the new file.
    fm_pending_edit_seek_valid = false;
    if (!fm_make_full_filename(panel.drive, panel.path, name, run.request_name, sizeof run.request_name)) {
        run.SetStatus("Path too long");
        return;
    }
    std::snprintf(run.request_leaf, sizeof run.request_leaf, "%s", name);
    run.SetStatus("Created %s", name);
    // Set last, once both names are complete, because KeyLoop leaves as soon as it sees it. On
    // every earlier return the request is untouched and FM goes on.
    run.request = FmRun::Request::Edit;
}

void fm_make_directory_command(FmRun& run)
{
    FmPanel& panel = run.Active();
    char name[kFmPathSize], path[kFmFullNameSize];
    if (!fm_prompt_text("New directory name: ", "", name))
        run.SetStatus("Create directory cancelled");
    else if (!fm_is_valid_leaf_name(name))
        run.SetStatus("Invalid directory name");
    else if (ChildOfActive(run, name, path) && DriveReady(panel.drive, run.status)) {
        const int code = MakeDirectory(fm_file_path(panel.drive, path));
        if (code == 0)
            run.SetStatus("Created directory %s", name);
        else if (code == kFlashExists || code == kCardExists)
            run.SetStatus("Directory already exists");
        else
            run.SetStatus("Create directory failed (%d)", code);
    }
    fm_sync_other_panel_cache(run);
}

void fm_rename_command(FmRun& run)
{
    FmEntry entry;
    if (fm_selected_entry(run, entry, "Select a file or directory")) {
        char prompt[kFmFullNameSize], name[kFmPathSize], from[kFmFullNameSize], to[kFmFullNameSize];
        std::snprintf(prompt, sizeof prompt, "Rename %s to: ", entry.name);
        char old_name[kFmPathSize];
        std::snprintf(old_name, sizeof old_name, "%s", entry.name);
        if (!fm_prompt_text(prompt, old_name, name))
            run.SetStatus("Rename cancelled");
        else if (!fm_is_valid_leaf_name(name))
            run.SetStatus("Invalid name");
        else if (fm_stricmp(name, old_name) == 0)
            run.SetStatus("Name unchanged");
        else if (ChildOfActive(run, old_name, from) && ChildOfActive(run, name, to) &&
                 fm_rename_path(run.Active().drive, from, to, run.status))
            run.SetStatus("Renamed %s -> %s", old_name, name);
    }
    fm_sync_other_panel_cache(run);
}

namespace {

// One entry: a file, an empty directory, or with `recursive` a directory and all it holds.
void DeleteSelected(FmRun& run, bool recursive)
{
    FmPanel& panel = run.Active();
    FmEntry entry;
    char path[kFmFullNameSize], question[kFmFullNameSize + 64];
    if (!fm_selected_entry(run, entry, "Cannot delete this entry") || !ChildOfActive(run, entry.name, path))
        return;
    int files = 0, dirs = 0;
    bool deleted = false;
    if (!recursive) {
        std::snprintf(question, sizeof question, "Delete %s?", entry.name);
        if (!fm_confirm_action(question))
            run.SetStatus("Delete cancelled");
        else if ((deleted = fm_delete_path(panel.drive, path, entry.is_dir, run.status)))
            run.SetStatus("Deleted %s", entry.name);
    } else {
        std::snprintf(question, sizeof question, "Recursive delete %s and contents?", entry.name);
        // The answer is kept because `question` is used again for the second prompt. A refusal
        // here means that the second question is not asked.
        const bool first = fm_confirm_action(question);
        std::snprintf(question, sizeof question, "Final confirmation: permanently delete %s?", entry.name);
        if (!first || !fm_confirm_action(question))
            run.SetStatus("Recursive delete cancelled");
        else if (entry.is_dir) {
            if ((deleted = fm_delete_recursive_path(panel.drive, path, run.status, files, dirs)))
                run.SetStatus("Deleted %s (%d files, %d dirs)", entry.name, files, dirs);
        } else if ((deleted = fm_delete_path(panel.drive, path, false, run.status))) {
            run.SetStatus("Deleted %s", entry.name);
        }
    }
    // The entry is gone, so the selection moves to the one before it; at 0 it stays.
    if (deleted && panel.selected > 0)
        --panel.selected;
}

void fm_delete_selected(FmRun& run)
{
    DeleteSelected(run, false);
}

void fm_delete_selected_recursive(FmRun& run)
{
    DeleteSelected(run, true);
}

// The marked entries, whose names are taken before the first goes.
void fm_delete_marked(FmRun& run, bool recursive)
{
    FmPanel& panel = run.Active();
    MarkedList list(panel);
    if (list.count == 0) {
        // Freed here too, because this return skips the call further down.
        list.Free();
        run.SetStatus("No marked entries");
        return;
    }
    const int n = list.count;
    char question[128];
    bool go;
    if (!recursive) {
        std::snprintf(question, sizeof question, "Delete %d marked item%s?", n, Plural(n));
        go = fm_confirm_action(question);
        if (!go)
            run.SetStatus("Delete cancelled");
    } else {
        std::snprintf(question, sizeof question, "Recursive delete %d marked item%s and contents?", n, Plural(n));
        go = fm_confirm_action(question);
        std::snprintf(question, sizeof question, "Final confirmation: permanently delete %d marked item%s?", n,
                      Plural(n));
        // The && skips the second question after a refusal, and `go` ends up true only when both
        // were answered with Y.
        go = go && fm_confirm_action(question);
        if (!go)
            run.SetStatus("Recursive delete cancelled");
    }
    int files = 0, dirs = 0;
    bool failed = false;
    // A refusal skips the loop, and the first failure ends it. Entries deleted before that stay
    // deleted, and the failing helper's message is kept.
    for (int i = 0; go && i < n && !failed; ++i) {
        char path[kFmFullNameSize];
        if (!ChildOfActive(run, list.items[i].name, path)) {
            failed = true;
        } else if (recursive && list.items[i].is_dir) {
            failed = !fm_delete_recursive_path(panel.drive, path, run.status, files, dirs);
        } else {
            // Without `recursive` a marked directory goes only if it is empty. The counts are
            // raised here because fm_delete_path does no counting, unlike the recursive routine.
            failed = !fm_delete_path(panel.drive, path, list.items[i].is_dir, run.status);
            (list.items[i].is_dir ? dirs : files) += !failed;
        }
    }
    list.Free();
    fm_invalidate(panel);
    if (go && !failed) {
        // The old positions no longer fit the shorter listing, so the panel starts again from the
        // top. After a failure or a refusal the selection is kept.
        panel.selected = panel.top = 0;
        if (recursive)
            run.SetStatus("Deleted %d marked (%d files, %d dirs)", n, files, dirs);
        else
            run.SetStatus("Deleted %d marked item%s", n, Plural(n));
    }
}

} // namespace

void fm_delete_command(FmRun& run, bool recursive)
{
    FmPanel& panel = run.Active();
    char message[128] = "";
    // Comes before panel.marked is read, so the choice between marked and selected entries rests
    // on the current listing.
    if (!fm_build_panel_cache(panel, message, sizeof message)) {
        run.SetStatus("%s", message);
        return;
    }
    // Marks take precedence: with any set, the selected entry is left alone unless it is marked
    // itself.
    if (panel.marked > 0)
        fm_delete_marked(run, recursive);
    else if (recursive)
        fm_delete_selected_recursive(run);
    else
        fm_delete_selected(run);
    fm_sync_other_panel_cache(run);
}

} // namespace fw
