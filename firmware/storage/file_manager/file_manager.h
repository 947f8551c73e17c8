// One run of FM: its two panels, its status row and what it asks for when it ends. Shared by the key loop, the file
// operations and the viewers. Firmware thread only.
#pragma once

#include "firmware/storage/file_manager/fm_panels.h"

namespace fw {

struct FmRun {
    enum class Request { None, Launch, Edit };

    FmPanel panels[2];
    int active = 0;
    char status[512] = "";
    int shown_track = -1; // the track of a track list that the status row last named
    uint8_t break_key = 0;

    Request request = Request::None;
    char request_name[kFmFullNameSize] = ""; // the full name of the program to launch or the file to edit
    char request_leaf[kFmPathSize] = "";     // its name in its directory

    FmPanel& Active() { return panels[active]; }
    FmPanel& Other() { return panels[1 - active]; }

    [[gnu::format(printf, 2, 3)]] void SetStatus(const char* format, ...);
};

extern FmRun fm_run;

// The break key in force when FM started, which listing a file obeys.
extern uint8_t fm_break_key_for_list;

// --- The status row's input
bool fm_prompt_text(const char* prompt, const char* initial, char* out);
bool fm_confirm_action(const char* question);
void fm_prompt_cursor(int column, bool show);
void fm_flush_keyboard_buffer();
void fm_set_status_to_selected(FmPanel& panel, char* status, int size);

// The selected entry, or false with the status set: "No file selected", the cache's message, or for "." and ".."
// `dot_message` when it is given.
bool fm_selected_entry(FmRun& run, FmEntry& entry, const char* dot_message);

// --- The file operations
void fm_copy_command(FmRun& run);
void fm_duplicate_command(FmRun& run);
void fm_move_command(FmRun& run);
void fm_new_file_command(FmRun& run);
void fm_make_directory_command(FmRun& run);
void fm_rename_command(FmRun& run);
void fm_delete_command(FmRun& run, bool recursive);

// --- Viewers, the player, launching and the context file
void fm_open_selected(FmRun& run);
void fm_list_file(FmRun& run);
void fm_edit_selected(FmRun& run);
void fm_player_key(FmRun& run, int key);
void fm_track_list_status(FmRun& run);
const char* fm_read_context(FmRun& run);
void fm_write_context(FmRun& run);
// Leaves FM and does what it was asked to; true when FM is to start again, after the editor.
bool fm_carry_out_request(FmRun& run);

} // namespace fw
