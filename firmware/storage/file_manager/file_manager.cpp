// FM: the two-panel file manager's frame, its key loop, moving about, marking, filters, type-select, drives and
// the help screen.

#include "firmware/usb/usb.h"
#include "firmware/storage/file_manager/file_manager.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "firmware/graphics/display.h"
#include "firmware/graphics/memory/frame_buffers.h"
#include "firmware/graphics/pictures/screen_shot.h"
#include "firmware/graphics/text/display_console.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/graphics/text/text.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/program/run_state.h"
#include "firmware/devices/keyboard/ps2_keyboard.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/storage/file_manager/fm_screen.h"
#include "firmware/storage/file_manager/hand_over.h"
#include "firmware/system/console/console.h"
#include "firmware/system/console/console_screen.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/time/routine_checks.h"
#include "firmware/video/video.h"

namespace fw {

// Runs a two-panel file browser on a text screen from the moment the command is given until it is
// left or hands over to another task. cmd_fm prepares the screen and state through
// EnterFileManager, then KeyLoop reads keys and passes them to Dispatch, whose answer says how
// much to draw on the next pass. The handlers work on fm_run: they change the active panel's path,
// selection or marks, invalidate its cache when the listing must be read again, and leave a
// message in the status row. KeyLoop ends on Escape or when a handler has set a request, and
// fm_carry_out_request then decides whether everything is set up afresh for another round.
constinit FmRun fm_run;
constinit uint8_t fm_break_key_for_list = 0;

// The console's look before the first FM, which a plain exit brings back.
constinit bool fm_saved_valid = false;
constinit int fm_saved_fc = 0, fm_saved_bc = 0, fm_saved_font = 0;

namespace {

// The error text in EnterFileManager spells this number out, so the two have to change together.
constexpr int kMinimumRows = 8;
constexpr int kTerminalColumns = 80, kTerminalRows = 24;
// The search waits until no key has come for 300 ms, so a quickly typed prefix costs one search
// instead of one per letter.
constexpr uint64_t kTypeSelectPauseUs = 300'000;
// A key is accepted while the text is shorter than this, so typing stops at 127 characters, the
// same length that fm_prompt_text copies out.
constexpr int kPromptLimit = 127;

// What a handler asks KeyLoop to draw. The loop acts on Panel and Full; after None it draws
// nothing, which suits MoveBy because that has already drawn its own rows and status.
enum class Repaint { None, TwoRows, Panel, Full };

// State of the incremental name search. `pending` says the prefix has changed since the last
// search, and `last_key_us` is when that happened. Assigning {} both leaves the mode and drops the
// prefix.
struct TypeSelect {
    bool on = false;
    bool pending = false;
    // 128 characters and the terminating zero, matching the length test in TypeSelectKey. Letters
    // are stored in upper case.
    char prefix[129] = "";
    uint64_t last_key_us = 0;
};
constinit TypeSelect type_select;

int Rows()
{
    return fm_geometry().rows;
}

int PanelColumn(int index)
{
    return index == 0 ? 0 : fm_geometry().RightColumn();
}

int PanelWidth(int index)
{
    const FmGeometry g = fm_geometry();
    return index == 0 ? g.left_width : g.RightWidth();
}

void StatusToSelected(FmRun& run)
{
    fm_set_status_to_selected(run.Active(), run.status, sizeof run.status);
}

void StatusToPath(FmRun& run)
{
    run.SetStatus("%c:%s", run.Active().DriveLetter(), run.Active().path);
}

// Up or Down: two rows of the active panel, unless the window has to move.
Repaint MoveBy(FmRun& run, int step)
{
    FmPanel& panel = run.Active();
    const int old = panel.selected, old_top = panel.top, m = Rows();
    if (step < 0 && panel.selected > 0)
        --panel.selected;
    // In an empty panel count - 1 is -1, so the test fails and the selection stays at 0.
    if (step > 0 && panel.selected < panel.count - 1)
        ++panel.selected;
    if (panel.selected < panel.top)
        panel.top = panel.selected;
    // The window follows by the smallest shift that shows the selection: with 20 rows and top 0,
    // moving to entry 20 makes top 1.
    if (panel.selected >= panel.top + m)
        panel.top = panel.selected - m + 1;
    StatusToSelected(run);
    // A shifted window puts another entry on every row, so redrawing two rows would not be enough.
    if (panel.top != old_top)
        return Repaint::Panel;
    if (old != panel.selected) {
        // The panel already holds the new selection, so the first call redraws the row just left
        // and the second the row just entered. Both row numbers are valid because top has not
        // changed.
        fm_draw_panel_row(panel, true, PanelColumn(run.active), PanelWidth(run.active), m, old - panel.top);
        fm_draw_panel_row(panel, true, PanelColumn(run.active), PanelWidth(run.active), m, panel.selected - panel.top);
    }
    fm_draw_status(run.status);
    // KeyLoop drops waiting keys after its own repaints, but None bypasses that, so it is done
    // here. Otherwise keys queued while drawing would keep the selection moving after the key is
    // let go.
    fm_flush_keyboard_buffer();
    return Repaint::None;
}

// Selection and window both go up by one page and stop at 0, so the selection keeps its row where
// it can. With 20 rows, selection 25 and top 10 become 5 and 0.
Repaint PageUp(FmRun& run)
{
    FmPanel& panel = run.Active();
    const int m = Rows();
    if (panel.selected > 0)
        panel.selected = std::max(panel.selected - m, 0);
    if (panel.top > 0)
        panel.top = std::max(panel.top - m, 0);
    if (panel.selected < panel.top)
        panel.top = panel.selected;
    StatusToSelected(run);
    return Repaint::Panel;
}

// Here the selection jumps a page and the window moves just far enough to show it. With 20 rows
// and 50 entries, selection 5 and top 0 become 25 and 6, so the selection lands on the bottom row.
Repaint PageDown(FmRun& run)
{
    FmPanel& panel = run.Active();
    const int m = Rows(), n = panel.count;
    if (panel.selected < n - 1)
        panel.selected = std::min(panel.selected + m, n - 1);
    if (panel.selected >= panel.top + m)
        panel.top = panel.selected - m + 1;
    // Keeps the last page full: with 50 entries and 20 rows, top goes no further than 30.
    if (n > m && panel.top > n - m)
        panel.top = n - m;
    else if (panel.top < 0)
        panel.top = 0;
    StatusToSelected(run);
    return Repaint::Panel;
}

// An empty panel ends with selection and top at 0. With 50 entries and 20 rows they become 49 and
// 30.
Repaint SelectLast(FmRun& run)
{
    FmPanel& panel = run.Active();
    const int m = Rows();
    panel.selected = std::max(panel.count - 1, 0);
    panel.top = panel.selected < m ? 0 : panel.selected - m + 1;
    StatusToSelected(run);
    return Repaint::Panel;
}

// The old selection and top are positions in the previous listing, so they are reset along with
// the path. `path` must not point into panel.path, because snprintf may not read from the buffer
// it writes.
void GoTo(FmPanel& panel, const char* path)
{
    std::snprintf(panel.path, sizeof panel.path, "%s", path);
    panel.selected = panel.top = 0;
    fm_invalidate(panel);
}

void ToRoot(FmRun& run)
{
    GoTo(run.Active(), "/");
    StatusToPath(run);
}

void ToParent(FmRun& run)
{
    FmPanel& panel = run.Active();
    if (fm_path_is_root(panel.path))
        return;
    // The parent is worked out in a copy, which GoTo can then print into panel.path without
    // overlap.
    char parent[kFmPathSize];
    std::strcpy(parent, panel.path);
    fm_parent_path(parent);
    GoTo(panel, parent);
    StatusToPath(run);
}

void ToggleMark(FmRun& run)
{
    FmPanel& panel = run.Active();
    FmEntry entry;
    char message[128] = "";
    if (!fm_get_entry_at(panel, panel.selected, entry, message, sizeof message) || !fm_entry_is_markable(entry)) {
        run.SetStatus("Select a file or directory to mark");
        return;
    }
    uint8_t& mark = panel.marks[panel.selected];
    // A mark is 0 or 1, so the flip also tells which way the count goes. The selection then steps
    // down, which lets repeated presses of Space mark a run of entries; on the last entry it stays
    // put.
    mark ^= 1;
    panel.marked = std::max(panel.marked + (mark ? 1 : -1), 0);
    if (panel.selected < panel.count - 1) {
        ++panel.selected;
        if (panel.selected >= panel.top + Rows())
            panel.top = panel.selected - Rows() + 1;
    }
    run.SetStatus("%d marked", panel.marked);
}

// Entry 0 is left out, as it is by the loops that later act on the marks. A listing of 12 entries
// gives 11 marked, and an empty one gives 0 instead of -1.
void MarkAll(FmRun& run)
{
    FmPanel& panel = run.Active();
    char message[128] = "";
    if (!fm_build_panel_cache(panel, message, sizeof message)) {
        run.SetStatus("%s", message);
        return;
    }
    for (int i = 1; i < panel.entry_count; ++i)
        panel.marks[i] = 1;
    panel.marked = std::max(panel.entry_count - 1, 0);
    run.SetStatus("%d marked", panel.marked);
}

void ClearMarks(FmRun& run)
{
    FmPanel& panel = run.Active();
    // The marks array can be null, in which case there is nothing to clear but the count.
    if (panel.marks)
        std::fill_n(panel.marks, panel.entry_count, 0);
    panel.marked = 0;
    run.SetStatus("Marks cleared");
}

void SwitchDrive(FmRun& run, int drive)
{
    FmPanel& panel = run.Active();
    // Emptied so that the comparison at the end sees a message from this call alone; an older
    // "Drive not ready" would otherwise keep "Switched to" from appearing.
    run.status[0] = 0;
    if (!fm_drive_available(drive)) {
        drive = 0;
        run.SetStatus("Drive not ready, switched to A:");
    }
    panel.drive = drive;
    panel.selected = panel.top = panel.count = 0;
    fm_invalidate(panel);
    // Takes just the panel, so panel.drive has to be set before this call.
    fm_set_panel_path_from_cwd(panel);
    // Compares the 15 characters of "Drive not ready", so the note about falling back to A: is not
    // overwritten.
    if (std::strncmp(run.status, "Drive not ready", 15) != 0)
        run.SetStatus("Switched to %c:", panel.DriveLetter());
}

void NextSort(FmRun& run)
{
    static constexpr const char* kNames[] = {"Sort: name", "Sort: datetime", "Sort: type then name"};
    FmPanel& panel = run.Active();
    // Steps 0, 1, 2 and back to 0. The value also picks the text from kNames, so a new sort order
    // needs a name there and a larger modulus here.
    panel.sort = (panel.sort + 1) % 3;
    panel.selected = panel.top = 0;
    fm_invalidate(panel);
    run.SetStatus("%s", kNames[panel.sort]);
}

void EditFilter(FmRun& run)
{
    FmPanel& panel = run.Active();
    char prompt[16], text[kFmPathSize];
    std::snprintf(prompt, sizeof prompt, "Filter %c: ", panel.DriveLetter());
    // The filter "*" is offered as an empty line, and an empty answer is stored as "*" again, so
    // pressing Enter on an empty line shows everything.
    if (!fm_prompt_text(prompt, std::strcmp(panel.filter, "*") == 0 ? "" : panel.filter, text)) {
        run.SetStatus("Filter unchanged");
        return;
    }
    std::snprintf(panel.filter, sizeof panel.filter, "%s", *text ? text : "*");
    panel.selected = panel.top = 0;
    fm_invalidate(panel);
    run.SetStatus("Filter set to %s", panel.filter);
}

void ClearFilter(FmRun& run)
{
    FmPanel& panel = run.Active();
    std::strcpy(panel.filter, "*");
    panel.selected = panel.top = 0;
    fm_invalidate(panel);
    run.SetStatus("Filter cleared");
}

void GoToPath(FmRun& run)
{
    FmPanel& panel = run.Active();
    char answer[kFmPathSize];
    fm_invalidate(panel);
    if (!fm_prompt_text("Go to path: ", panel.path, answer)) {
        run.SetStatus("Go to path cancelled");
        return;
    }
    if (!*answer) {
        run.SetStatus("Path unchanged");
        return;
    }
    char joined[kFmFullNameSize], normal[kFmPathSize];
    // A colon is refused because the path is looked up on the panel's own drive. A relative answer
    // is first joined to the panel's path; `joined` is read only in that case, so it is never used
    // unset.
    if (std::strchr(answer, ':') ||
        (*answer != '/' && !fm_make_child_path(panel.path, answer, joined, sizeof joined)) ||
        !fm_normalize_path(*answer == '/' ? answer : joined, normal)) {
        run.SetStatus("Invalid path");
        return;
    }
    if (!fm_path_exists_dir(panel.drive, normal)) {
        run.SetStatus("Path not found");
        return;
    }
    // The panel's path changes only here, after every check has passed, so a bad answer leaves the
    // panel where it was.
    GoTo(panel, normal);
    StatusToPath(run);
}

// --- Type-select

void StartTypeSelect(FmRun& run)
{
    FmPanel& panel = run.Active();
    // The search runs in name order, and that order stays in force after the mode ends. The cache
    // is invalidated only when the order really changes.
    if (panel.sort != kSortByName) {
        panel.sort = kSortByName;
        fm_invalidate(panel);
    }
    type_select = {.on = true};
    run.SetStatus("Type-select: type filename prefix (ENTER=open, ESC=cancel)");
}

void RunTypeSelectSearch(FmRun& run)
{
    // Cleared before the search, whatever its result, so KeyLoop does not repeat it until another
    // key changes the prefix.
    type_select.pending = false;
    const char* prefix = type_select.prefix;
    if (!*prefix) {
        run.SetStatus("Type-select: type filename prefix");
        return;
    }
    FmPanel& panel = run.Active();
    char message[128] = "";
    if (fm_build_panel_cache(panel, message, sizeof message)) {
        const size_t length = std::strlen(prefix);
        // The table is indexed by the lower-case first character. The cast keeps characters above
        // 127 from becoming negative, which std::tolower does not accept and an array index could
        // not use.
        const int first = panel.first[std::tolower(static_cast<unsigned char>(prefix[0]))];
        // Follows the chain of entries that begin with this character. Any index of 0 or less ends
        // it, so entry 0 is never found.
        for (int index = first; index > 0; index = panel.next[index]) {
            char start[kFmPathSize + 1] = "";
            // The size limit cuts the name to the prefix's length: for "REA" the size is 4, and
            // "readme.txt" becomes "rea". A name shorter than the prefix stays shorter and fails
            // the length test below.
            std::snprintf(start, std::min<size_t>(length + 1, sizeof start), "%s", panel.entries[index].name);
            if (std::strlen(start) == length && fm_stricmp(start, prefix) == 0) {
                panel.selected = index;
                if (index < panel.top)
                    panel.top = index;
                else if (index >= panel.top + Rows())
                    panel.top = index - Rows() + 1;
                run.SetStatus("Type-select: %s", prefix);
                return;
            }
        }
    }
    // Also reached when the cache cannot be built. The selection stays as it was.
    run.SetStatus("No match: %s", prefix);
}

// Returns the key still to be handled as a normal key, or kNoKey.
int TypeSelectKey(FmRun& run, int key, Repaint& repaint)
{
    const size_t length = std::strlen(type_select.prefix);
    if (key == kKeyEscape) {
        type_select = {};
        run.SetStatus("Type-select cancelled");
    } else if (key == kKeyEnter || key == kKeyLineFeed) {
        type_select = {};
        run.SetStatus("Type-select: open selected item");
        // Passed on as a normal Enter, so Dispatch opens the selected item once the mode is off.
        return kKeyEnter;
    } else if (key == kKeyBackspace) {
        if (length > 0)
            type_select.prefix[length - 1] = 0;
        // Set even when the prefix was already empty, so the prompt text comes back after the
        // pause.
        type_select.pending = true;
        type_select.last_key_us = time_us_64();
        return kNoKey;
    } else if (IsPrintableKey(key) && key != '/') {
        if (length < 128) {
            type_select.prefix[length] = static_cast<char>(std::toupper(key));
            type_select.prefix[length + 1] = 0;
        }
        type_select.pending = true;
        type_select.last_key_us = time_us_64();
        return kNoKey;
    } else {
        // Any other key ends the mode and then does its usual work. That includes '/', kept out of
        // the prefix above, which starts a fresh type-select.
        type_select = {};
        return key;
    }
    // Only Escape gets here. It is used up by leaving the mode, so it does not leave FM as well.
    repaint = Repaint::Full;
    return kNoKey;
}

// --- Help

int fm_help_row(int row, int b, const char* key1, const char* text1, const char* key2, const char* text2)
{
    const FmGeometry g = fm_geometry();
    fm_draw_field(0, row, 9, key1, kFmStatus);
    fm_draw_field(9, row, b - 9, text1, kFmEntry);
    if (key2) {
        fm_draw_field(b, row, 9, key2, kFmStatus);
        fm_draw_field(b + 9, row, g.width - b - 9, text2, kFmEntry);
    } else {
        fm_draw_field(b, row, g.width - b, "", kFmEntry);
    }
    return row + 1;
}

void ShowHelp()
{
    struct Pair {
        const char *key1, *text1, *key2, *text2;
    };
    static constexpr Pair kKeys[] = {
        {"Enter F2", "Open / run", "L  F3", "List file"},  {"E  F4", "Edit file", "Y  F5", "Copy"},
        {"D", "Duplicate", "M", "Move"},                  {"N", "New file", "R", "Rename"},
        {"DEL", "Delete", "X", "Recursive del"},          {"K  F11", "Make dir", "G", "Go to path"},
        {"A B C", "Change drive", "S", "Sort"},           {"F  F9", "Set filter", "W  F10", "Clear filter"},
        {"/", "Type-select", "H  ?", "Help"},             {"T  F6", "Stop audio", "- +", "Volume up/dn"},
        {"Space", "Mark/unmark", "* \\", "Mark all/clr"}, {"ESC", "Exit FM", ", .", "Prev/next track"},
    };
    static constexpr Pair kMoves[] = {
        {"Up/Dn", "Move  ^E ^X", "PgUp/Dn", "Page  ^P ^L"},
        {"Home/End", "Ends  ^U ^K", "Tab L/R", "Panel ^S ^D"},
        {"Bksp", "Parent dir", nullptr, nullptr},
    };
    const FmGeometry g = fm_geometry();
    // The left text gets b - 9 columns, so 13 leaves it at least 4. At 80 columns b is 40, and
    // both texts get 31.
    const int b = std::max(g.width / 2, 13);
    for (int row = 0; row < g.height; ++row)
        fm_draw_field(0, row, g.width, "", kFmEntry);
    fm_draw_field(0, 0, g.width, "FM HELP", kFmHint);
    int row = 2;
    bool complete = true;
    const auto rows = [&](const auto& pairs) {
        for (const Pair& pair : pairs) {
            // The last row is kept for the closing prompt. When the table runs into it, the rest
            // is dropped and the prompt says so.
            if (row >= g.height - 1) {
                complete = false;
                return;
            }
            row = fm_help_row(row, b, pair.key1, pair.text1, pair.key2, pair.text2);
        }
    };
    rows(kKeys);
    // There must be room for the blank row and the heading. With 24 rows the 12 key rows fill 2 to
    // 13, the heading lands on 15 and the moves on 16 to 18.
    if (complete && row + 1 < g.height - 1) {
        ++row; // a blank row between the two parts
        fm_draw_field(0, row++, g.width, "Move / panel (no arrow or function keys needed)", kFmHint);
        rows(kMoves);
    } else {
        complete = false;
    }
    fm_draw_field(0, g.height - 1, g.width,
                  complete ? "Press any key to return to FM" : "Press any key to return to FM (help truncated)",
                  kFmStatus);
    while (KXInkey() == kNoKey)
        routinechecks();
}

// --- Entry and the key loop

void SaveConsoleLook()
{
    // A look that is already saved wins, so starting FM again before it has been restored does not
    // replace it.
    if (fm_saved_valid)
        return;
    fm_saved_fc = gui_fcolour;
    fm_saved_bc = gui_bcolour;
    fm_saved_font = PromptFont;
    fm_saved_valid = true;
}

void SetUpPanels(FmRun& run)
{
    for (FmPanel& panel : run.panels)
        panel = {};
    // The second panel starts on B: when that drive is available and otherwise on A:. The drives
    // are settled before the loop below fetches each path.
    run.panels[1].drive = fm_drive_available(1) ? 1 : 0;
    for (FmPanel& panel : run.panels)
        fm_set_panel_path_from_cwd(panel);
    run.active = 0;
}

// Letters arrive in upper case from KeyLoop, so only capitals are listed. The control keys repeat
// the arrow and paging keys for keyboards without them. A case that ends in break asks for a full
// repaint.
Repaint Dispatch(FmRun& run, int key)
{
    switch (key) {
    case kKeyTab: run.active ^= 1; StatusToSelected(run); return Repaint::Full;
    case ControlKey('S'): case kKeyLeft: run.active = 0; StatusToSelected(run); return Repaint::Full;
    case ControlKey('D'): case kKeyRight: run.active = 1; StatusToSelected(run); return Repaint::Full;
    case ControlKey('E'): case kKeyUp: return MoveBy(run, -1);
    case ControlKey('X'): case kKeyDown: return MoveBy(run, +1);
    case ControlKey('P'): case kKeyPageUp: return PageUp(run);
    case ControlKey('L'): case kKeyPageDown: return PageDown(run);
    case ControlKey('U'): case kKeyHome: ToRoot(run); break;
    case ControlKey('K'): case kKeyEnd: return SelectLast(run);
    case kKeyBackspace: ToParent(run); break;
    case kKeyEnter: case kKeyLineFeed: case kKeyF2: fm_open_selected(run); break;
    case ' ': ToggleMark(run); break;
    case '*': MarkAll(run); break;
    case '\\': ClearMarks(run); break;
    case 'A': SwitchDrive(run, 0); break;
    case 'B': SwitchDrive(run, 1); break;
    case 'C': run.SetStatus("C: is only available on RP2350 USB builds"); return Repaint::None;
    case 'G': GoToPath(run); break;
    case 'S': NextSort(run); break;
    case 'F': case kKeyF9: EditFilter(run); break;
    case 'W': case kKeyF10: ClearFilter(run); break;
    case '/': StartTypeSelect(run); break;
    case '?': case 'H': case kKeyF1: ShowHelp(); break;
    case 'L': case kKeyF3: fm_list_file(run); break;
    case 'E': case kKeyF4: fm_edit_selected(run); break;
    case 'Y': case kKeyF5: fm_copy_command(run); break;
    case 'D': fm_duplicate_command(run); break;
    case 'M': fm_move_command(run); break;
    case 'N': fm_new_file_command(run); break;
    case 'R': fm_rename_command(run); break;
    case kKeyDelete: fm_delete_command(run, false); break;
    case 'X': fm_delete_command(run, true); break;
    case 'K': case kKeyF11: fm_make_directory_command(run); break;
    case 'T': case kKeyF6: case '-': case kKeyF7: case '+': case '=': case kKeyF8:
    case ',': case '<': case '.': case '>':
        fm_player_key(run, key);
        return key == 'T' || key == kKeyF6 ? Repaint::Full : Repaint::None;
    default: return Repaint::None;
    }
    return Repaint::Full;
}

// Returns when FM is left.
void KeyLoop(FmRun& run)
{
    Repaint repaint = Repaint::Full;
    for (;;) {
        if (repaint == Repaint::Full || repaint == Repaint::Panel) {
            if (repaint == Repaint::Full)
                fm_draw_ui(run.panels, run.active, run.status);
            else
                fm_draw_panel_repaint(run.panels, run.active, run.status);
            // During type-select the waiting keys are kept, since they are the next letters of the
            // prefix, and the cursor goes behind the status text. Outside it they are dropped, so
            // keys pressed during a slow redraw do nothing.
            if (type_select.on)
                fm_prompt_cursor(static_cast<int>(std::strlen(run.status)), true);
            else
                fm_flush_keyboard_buffer();
        }
        repaint = Repaint::None;
        routinechecks();
        // Skipped during type-select so that the prompt in the status row is not replaced.
        if (!type_select.on)
            fm_track_list_status(run);
        if (type_select.on && type_select.pending && time_us_64() - type_select.last_key_us >= kTypeSelectPauseUs) {
            RunTypeSelectSearch(run);
            repaint = Repaint::Full;
            continue;
        }
        if (type_select.on)
            ShowCursor(true);
        int key = KXInkey();
        if (key == kNoKey)
            continue;
        if (type_select.on)
            ShowCursor(false);
        // Tested ahead of type-select, so a screen shot neither ends the mode nor enters the
        // prefix.
        if (key == kKeyPrintScreen || key == ControlKey('\\')) {
            ScreenShot();
            continue;
        }
        if (type_select.on) {
            key = TypeSelectKey(run, key, repaint);
            if (key == kNoKey)
                continue;
        }
        if (key == kKeyEscape)
            return;
        if (key >= 'a' && key <= 'z')
            key = std::toupper(key);
        repaint = Dispatch(run, key);
        // A handler asks to leave by setting the request. It is acted on by fm_carry_out_request
        // in cmd_fm, once this loop has returned.
        if (run.request != FmRun::Request::None)
            return;
    }
}

} // namespace

// Text beyond 511 characters is cut. No argument may point into `status`, since vsnprintf would
// then read what it is overwriting.
void FmRun::SetStatus(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(status, sizeof status, format, args);
    va_end(args);
}

// The column counts from 0 while the terminal counts from 1. It is held at the screen's edge: at
// 80 columns, a text of 95 characters puts the cursor in column 80.
void fm_prompt_cursor(int column, bool show)
{
    const FmGeometry g = fm_geometry();
    char text[32];
    std::snprintf(text, sizeof text, "\033[%d;%dH%s", g.height, std::min(column, g.width - 1) + 1,
                  show ? "\033[?25h" : "\033[?25l");
    SSPrintString(text);
}

void fm_flush_keyboard_buffer()
{
    clearrepeat();
    while (KXInkey() != kNoKey) {
    }
}

void fm_set_status_to_selected(FmPanel& panel, char* status, int size)
{
    FmEntry entry;
    char message[128];
    if (panel.selected >= 0 && panel.selected < panel.count &&
        fm_get_entry_at(panel, panel.selected, entry, message, sizeof message))
        std::snprintf(status, size, "%s", entry.name);
    else
        std::snprintf(status, size, "%c:%s", panel.DriveLetter(), panel.path);
}

// A small line editor on the bottom row. `out` needs kFmPathSize bytes; it is written on Enter,
// where an empty text is a valid answer, and left untouched on Escape.
bool fm_prompt_text(const char* prompt, const char* initial, char* out)
{
    char text[kFmPathSize + 1];
    std::snprintf(text, sizeof text, "%.128s", initial);
    for (;;) {
        char shown[640];
        std::snprintf(shown, sizeof shown, "%s%s", prompt, text);
        fm_draw_status(shown);
        fm_prompt_cursor(static_cast<int>(std::strlen(shown)), true);
        const int key = KXgetchar();
        const size_t length = std::strlen(text);
        if (key == kKeyBackspace && length > 0) {
            text[length - 1] = 0;
        } else if (key == kKeyEnter || key == kKeyLineFeed) {
            std::snprintf(out, kFmPathSize, "%.127s", text);
            fm_prompt_cursor(0, false);
            return true;
        } else if (key == kKeyEscape) {
            fm_prompt_cursor(0, false);
            return false;
        } else if (IsPrintableKey(key) && length < kPromptLimit) {
            text[length] = static_cast<char>(key);
            text[length + 1] = 0;
        }
    }
}

bool fm_confirm_action(const char* question)
{
    char shown[512];
    // When the question leaves no room for " [Y/N]", the question is shown without it.
    if (std::snprintf(shown, sizeof shown, "%s [Y/N]", question) >= static_cast<int>(sizeof shown))
        std::snprintf(shown, sizeof shown, "%s", question);
    fm_draw_status(shown);
    fm_prompt_cursor(static_cast<int>(std::strlen(shown)), true);
    for (;;) {
        // Only Y, N and Escape are answers. Enter and other keys are ignored, so a stray key
        // cannot confirm a delete.
        const int key = KXInkey();
        if (key == 'Y' || key == 'y') {
            fm_prompt_cursor(0, false);
            return true;
        }
        if (key == 'N' || key == 'n' || key == kKeyEscape) {
            fm_prompt_cursor(0, false);
            return false;
        }
        routinechecks();
    }
}

bool fm_selected_entry(FmRun& run, FmEntry& entry, const char* dot_message)
{
    FmPanel& panel = run.Active();
    char message[128] = "";
    if (!fm_build_panel_cache(panel, message, sizeof message)) {
        run.SetStatus("%s", message);
        return false;
    }
    if (panel.selected < 0 || panel.selected >= panel.entry_count) {
        run.SetStatus("No file selected");
        return false;
    }
    if (!fm_get_entry_at(panel, panel.selected, entry, message, sizeof message)) {
        run.SetStatus("%s", message);
        return false;
    }
    if (dot_message && !fm_entry_is_markable(entry)) {
        run.SetStatus("%s", dot_message);
        return false;
    }
    return true;
}

namespace {

// Entry from the closing of frame buffers on, also when FM comes back from the editor.
void EnterFileManager(FmRun& run)
{
    closeframebuffer();
    // The colours are carried across ClearRuntime, so FM comes up in those that were in force
    // before it.
    const int fc = gui_fcolour, bc = gui_bcolour;
    ClearRuntime(true);
    gui_fcolour = fc;
    gui_bcolour = bc;
    SetFont(PromptFont);

    const FmGeometry g = fm_geometry();
    // Checked before BreakKey is cleared below, so leaving through this error does not disturb it.
    if (g.height < kMinimumRows)
        error("FM needs at least 8 rows");
    // Grows each side to at least 24 by 80: a screen of 100 columns and 20 rows asks for 24 rows
    // and 100 columns.
    if (g.width > kTerminalColumns || g.height > kTerminalRows)
        setterminal(std::max(g.height, kTerminalRows), std::max(g.width, kTerminalColumns));

    run = {};
    // Must follow the reset of `run`, which would wipe it, and come before BreakKey is set to 0,
    // or the value to keep would be lost.
    run.break_key = BreakKey;
    fm_break_key_for_list = BreakKey;
    BreakKey = 0;
    type_select = {};
    SetUpPanels(run);
    run.SetStatus("%s", fm_read_context(run));
    // Replaces the message from the context file, and clearing the flag makes it appear once.
    if (fm_relaunch_status_valid) {
        run.SetStatus("%.511s", fm_relaunch_status);
        fm_relaunch_status_valid = false;
    }
    // An octal escape takes at most three digits, so "\0337" is ESC followed by 7, which saves the
    // cursor. The rest clears the screen, homes the cursor and hides it.
    SSPrintString("\0337\033[2J\033[H\033[?25l");
    ClearDisplayConsole();
    fm_local_cache_invalidate();
    clearrepeat();
}

} // namespace

// FM
void cmd_fm()
{
    SaveConsoleLook();
    // A current line means a program is running, and FM is refused there.
    if (CurrentLinePtr)
        StandardError(Err::InvalidInProgram);
    if (!AtStatementEnd(cmdline))
        SyntaxError();
    ResetVideoModeForFileManager();
    if constexpr (kEdition.has_on_screen_keyboard)
        OSK_OnRunStart();
    // Every round sets FM up from the start, so what should survive a trip to the editor has to
    // come back through the context file or the relaunch status.
    do {
        EnterFileManager(fm_run);
        KeyLoop(fm_run);
    } while (fm_carry_out_request(fm_run));
}

} // namespace fw
