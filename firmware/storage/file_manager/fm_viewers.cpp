// What FM does with an entry besides the file operations: entering directories, listing and showing files, playing
// audio, launching a program and editing a file, and keeping its panels in "/.fm" between runs.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/codec/crc.h"
#include "firmware/devices/keyboard/ps2_keyboard.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/pictures/picture_statements.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/graphics/text/text.h"
#include "firmware/interpreter/error_recovery.h"
#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/evaluator.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/sound/file_players.h"
#include "firmware/sound/player.h"
#include "firmware/sound/player_state.h"
#include "firmware/sound/vs1053.h"
#include "firmware/storage/editor/editor_session.h"
#include "firmware/storage/file_manager/file_manager.h"
#include "firmware/storage/file_manager/fm_screen.h"
#include "firmware/storage/file_manager/hand_over.h"
#include "firmware/storage/files/drives.h"
#include "firmware/storage/files/file_errors.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/storage/programs/program_files.h"
#include "firmware/system/boot/chip.h"
#include "firmware/system/console/console.h"
#include "firmware/system/console/console_screen.h"
#include "firmware/system/console/listing.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/statement_calls.h"
#include "firmware/system/time/routine_checks.h"

namespace fw {

extern bool fm_saved_valid;
extern int fm_saved_fc, fm_saved_bc, fm_saved_font;

namespace {

constexpr const char* kContextFile = "A:/.fm";
constexpr const char* kContextMagic = "FMCTX1";
// fm_read_context takes at most this many bytes, so a longer text is not written at all instead of
// being cut mid-line.
constexpr int kContextLimit = 511;
constexpr int kMaxTracks = 20;
constexpr int kVolumeStep = 5;

// The context text last written since the firmware started: an unchanged one is not written again.
constinit int prev_len = 0;
constinit uint32_t prev_crc = 0;

// kNoAudio has to stay 0, as fm_open_selected uses the type itself as its condition.
enum AudioType : int { kNoAudio = 0, kWav = 1, kFlac = 2, kMp3 = 3, kMidi = 4, kMod = 5 };

// Points into name at the last dot, so "a.b.wav" gives ".wav"; a name without a dot gives an empty
// text, which equals none of the extensions tested here.
const char* Extension(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    return dot ? dot : "";
}

bool HasExtension(const char* name, const char* extension)
{
    return fm_stricmp(Extension(name), extension) == 0;
}

// Accepts the four characters anywhere in the name and not just at its end, so "x.bas.old" passes
// too. Each test runs only if the one before it matched, which stops the look-ahead at the
// terminating zero.
bool ContainsBas(const char* name)
{
    for (; *name; ++name)
        if (name[0] == '.' && std::tolower(name[1]) == 'b' && std::tolower(name[2]) == 'a' &&
            std::tolower(name[3]) == 's')
            return true;
    return false;
}

const char* AfterLastSlash(const char* name)
{
    const char* slash = std::strrchr(name, '/');
    return slash ? slash + 1 : name;
}

// Builds the drive, directory and leaf name into out, which must hold kFmFullNameSize bytes. The 2
// allows for the drive letter and colon ahead of the path. On failure the status is already set,
// so a caller just returns.
bool FullName(FmRun& run, const FmEntry& entry, char* out)
{
    const FmPanel& panel = run.Active();
    if (fm_make_full_filename(panel.drive, panel.path, entry.name, out, kFmFullNameSize) &&
        std::strlen(out) <= kMaxPathLength + 2)
        return true;
    run.SetStatus("Path too long");
    return false;
}

// A name goes to the loader and the editor as a value, under the rules of every name a program gives; one that
// breaks them is refused here, and FM goes on.
bool NameIsUsable(FmRun& run, const char* name)
{
    if (CatchError([&] { CheckedFileName(name); }))
        return true;
    run.SetStatus("%s", KXErrMsg);
    return false;
}

bool AudioConfigured()
{
    return Option.AUDIO_L || Option.AUDIO_CLK_PIN || Option.audio_i2s_bclk;
}

bool AudioIsPlaying()
{
    return CurrentlyPlaying != Play::Off;
}

int fm_name_audio_type(const char* name)
{
    static constexpr struct {
        const char* extension;
        int type;
    } kTypes[] = {{".wav", kWav}, {".flac", kFlac}, {".mp3", kMp3}, {".mid", kMidi}, {".midi", kMidi}, {".mod", kMod}};
    for (const auto& known : kTypes)
        if (HasExtension(name, known.extension))
            return known.type;
    return kNoAudio;
}

// The first refusal that applies is the one reported, and status is left alone when there is none.
// WAV and FLAC need only configured audio; a set AUDIO_MISO_PIN admits MIDI, and MP3 at any CPU
// speed.
bool fm_audio_type_ready(int type, char* status, int size)
{
    const char* refusal = nullptr;
    if (!AudioConfigured())
        refusal = "Audio not enabled";
    else if (type == kMidi && !Option.AUDIO_MISO_PIN)
        refusal = "MIDI needs VS1053 audio";
    else if (type == kMod && PSRAMsize == 0)
        refusal = "Mod playback not enabled";
    else if (type == kMp3 && Option.CPU_Speed <= 199'999 && !Option.AUDIO_MISO_PIN)
        refusal = "MP3 needs CPUSPEED >=200000";
    if (refusal)
        std::snprintf(status, size, "%s", refusal);
    return !refusal;
}

bool fm_album_playing()
{
    return alist && PlaysFile(CurrentlyPlaying);
}

void fm_adjust_volume(FmRun& run, int step)
{
    const int volume = std::clamp(vol_target_left + step, 0, 100);
    vol_target_left = vol_target_right = volume;
    if (HasCodec() && AudioIsPlaying()) {
        vol_left = vol_right = volume;
        setVolumes(volume, volume);
    }
    run.SetStatus("Volume %d%%", volume);
}

// The caller must have checked that alist is set. trackplaying counts from 0 and trackstoplay is
// the index of the last track, so the first of three shows as "1/3".
void fm_album_status(FmRun& run)
{
    run.SetStatus("Playing %d/%d %s", trackplaying + 1, trackstoplay + 1, AfterLastSlash(alist[trackplaying]));
}

void StartPlayer(const char* name, int type)
{
    switch (type) {
    case kWav: wavcallback(name); break;
    case kFlac: flaccallback(name); break;
    case kMp3: mp3callback(name, 0); break;
    case kMidi: midicallback(name); break;
    case kMod: modcallback(name); break;
    default: break;
    }
}

// Runs a player's step; a failure, such as a player that the firmware lacks, is shown and FM goes on.
template <typename Work>
bool TryPlayer(FmRun& run, Work work)
{
    if (CatchError(work))
        return true;
    run.SetStatus("%s", KXErrMsg[0] ? KXErrMsg : "Audio failed");
    return false;
}

void PlayOne(FmRun& run, const FmEntry& entry, int type)
{
    char name[kFmFullNameSize];
    // Checked before the current audio is closed, so a refused file leaves it playing.
    if (!fm_audio_type_ready(type, run.status, sizeof run.status) || !FullName(run, entry, name))
        return;
    fm_set_default_drive_dir(run.Active());
    if (AudioIsPlaying())
        CloseAudio(true);
    // A single file is no track list; without the -1, fm_track_list_status could report a finished
    // list when this file ends.
    run.shown_track = -1;
    if (!TryPlayer(run, [&] { StartPlayer(name, type); }))
        return;
    run.SetStatus(AudioIsPlaying() ? "Playing %s" : "Unable to play %s", entry.name);
}

// Enter on marked audio files plays them in display order. False when the marks are no track list.
bool PlayMarked(FmRun& run)
{
    FmPanel& panel = run.Active();
    if (!panel.valid || panel.marked == 0)
        return false;
    // Entry 0 is never marked, so the scan starts at 1. One marked directory or non-audio file
    // makes this no track list, and fm_open_selected goes on to the selected entry.
    for (int i = 1; i < panel.entry_count; ++i)
        if (panel.marks[i] && (panel.entries[i].is_dir || fm_name_audio_type(panel.entries[i].name) == kNoAudio))
            return false;
    // From here on the result is true even for a refusal: the status tells why, and the selected
    // entry is not opened instead.
    if (!AudioConfigured()) {
        run.SetStatus("Audio not enabled");
        return true;
    }
    if (panel.marked > kMaxTracks) {
        run.SetStatus("Too many marked for a track list (max %d)", kMaxTracks);
        return true;
    }
    // All names are collected and checked before the current audio is closed, so a refusal midway
    // does not interrupt it. The array takes 20 names of 128 bytes, 2560 bytes, on the stack.
    char names[kMaxTracks][kFmPathSize];
    int count = 0;
    for (int i = 1; i < panel.entry_count; ++i) {
        if (!panel.marks[i])
            continue;
        const FmEntry& entry = panel.entries[i];
        const int type = fm_name_audio_type(entry.name);
        run.shown_track = -1;
        if (type == kMod) {
            run.SetStatus("MOD files cannot be in a track list");
            return true;
        }
        if (!fm_audio_type_ready(type, run.status, sizeof run.status))
            return true;
        if (!fm_make_full_filename(panel.drive, panel.path, entry.name, names[count], kFmPathSize)) {
            run.SetStatus("Path too long: %s", entry.name);
            return true;
        }
        ++count;
    }
    fm_set_default_drive_dir(panel);
    if (AudioIsPlaying())
        CloseAudio(true);
    const bool started = TryPlayer(run, [&] {
        alist = static_cast<char(*)[kTrackNameSize]>(GetMemory(kAlbumTracks * kTrackNameSize));
        for (int i = 0; i < count; ++i)
            std::snprintf(alist[i], kTrackNameSize, "%s", names[i]);
        // An index, not a count: three files give 2, which is what fm_player_key compares
        // trackplaying with.
        trackstoplay = count - 1;
        PlayAlbumTrack(0);
    });
    if (!started)
        return true;
    if (!AudioIsPlaying()) {
        run.SetStatus("Unable to play %s", AfterLastSlash(names[0]));
        CloseAudio(true);
        return true;
    }
    fm_album_status(run);
    // Marks this track as announced, so fm_track_list_status stays quiet until the next one
    // begins.
    run.shown_track = trackplaying;
    return true;
}

// False means only that the extension is not a picture's. A picture that fails to decode still
// returns true, with the error in the status, because the entry has been dealt with.
bool fm_show_image_file(FmRun& run, const FmEntry& entry)
{
    PictureKind kind;
    if (HasExtension(entry.name, ".bmp"))
        kind = PictureKind::Bmp;
    else if (HasExtension(entry.name, ".jpg") || HasExtension(entry.name, ".jpeg"))
        kind = PictureKind::Jpeg;
    else if (HasExtension(entry.name, ".png"))
        kind = PictureKind::Png;
    else
        return false;
    const int font = PromptFont;
    char name[kFmFullNameSize];
    if (!FullName(run, entry, name))
        return true;
    fm_set_default_drive_dir(run.Active());
    const bool suppressed = fm_suppress_error_output;
    fm_suppress_error_output = true;
    KXErrMsg[0] = 0;
    const bool shown = CatchError([&] { ShowPictureFile(name, kind); });
    fm_suppress_error_output = suppressed;
    if (!shown) {
        run.SetStatus("Error: %s", KXErrMsg[0] ? KXErrMsg : "Image decode failed");
    } else {
        while (KXInkey() == kNoKey)
            routinechecks();
        fm_flush_keyboard_buffer();
        run.SetStatus("%s", entry.name);
    }
    // The picture covered the panels, so the screen is cleared and the prompt's font set again.
    // Forgetting the shadow makes the next repaint draw even the fields whose text has not
    // changed.
    SetFont(font);
    PromptFont = static_cast<int16_t>(font);
    ClearScreen(gui_bcolour);
    CurrentX = CurrentY = 0;
    fm_local_cache_invalidate();
    return true;
}

void EnterDirectory(FmRun& run, const FmEntry& entry)
{
    FmPanel& panel = run.Active();
    if (std::strcmp(entry.name, ".") == 0)
        return;
    if (std::strcmp(entry.name, "..") == 0) {
        fm_parent_path(panel.path);
    } else {
        char child[kFmFullNameSize];
        if (fm_make_child_path(panel.path, entry.name, child, sizeof child) && std::strlen(child) < kFmPathSize)
            std::strcpy(panel.path, child);
    }
    // The old positions index the listing of the directory just left.
    panel.selected = panel.top = 0;
    fm_invalidate(panel);
    run.SetStatus("%c:%s", panel.DriveLetter(), panel.path);
}

// --- The context file

void BuildContext(FmRun& run, char* text, int size, int& length)
{
    const auto sort = [](int value) { return value >= 0 && value <= 2 ? value : 0; };
    const FmPanel &left = run.panels[0], &right = run.panels[1];
    // Panel 0 on A: in /music with entry 4 selected gives "P0=0|/music|*|4|0|0". length gets the
    // size the full text needs, even when it was cut, which is how fm_write_context recognises a
    // text that is too long.
    length = std::snprintf(text, size, "%s\nP0=%d|%s|%s|%d|%d|%d\nP1=%d|%s|%s|%d|%d|%d\nACTIVE=%d\n", kContextMagic,
                           left.drive, left.path, left.filter, std::max(left.selected, 0), std::max(left.top, 0),
                           sort(left.sort), right.drive, right.path, right.filter, std::max(right.selected, 0),
                           std::max(right.top, 0), sort(right.sort), run.active);
}

// Accepts a decimal number only if it runs to the end of the text: "12" passes, "12x" and an empty
// text do not. value keeps its old content on failure.
bool ParseInt(const char* text, int& value)
{
    char* end;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// Splits the part after "P0=" or "P1=" into drive, path, filter, selected, top and sort;
// "0|/music|*.wav|4|2|1" selects entry 4 and sorts by time. The panel changes only once every
// required field has passed, so a refused line leaves it as it was.
bool fm_parse_panel_context_line(const char* text, FmPanel& panel)
{
    char copy[320];
    std::snprintf(copy, sizeof copy, "%.319s", text);
    char* fields[6] = {copy};
    int count = 1;
    for (char* p = copy; *p && count < 6; ++p) {
        if (*p == '|') {
            *p = 0;
            fields[count++] = p + 1;
        }
    }
    if (count < 5)
        return false;
    int drive, selected, top, sort = 0;
    if (!ParseInt(fields[0], drive) || (drive != 0 && drive != 1) || !fm_drive_available(drive) ||
        !fm_path_exists_dir(drive, fields[1]) || !ParseInt(fields[3], selected) || !ParseInt(fields[4], top))
        return false;
    if (count == 6 && !ParseInt(fields[5], sort))
        sort = 0;
    fm_free_panel_cache(panel);
    panel.drive = drive;
    std::snprintf(panel.path, sizeof panel.path, "%.127s", *fields[1] ? fields[1] : "/");
    std::snprintf(panel.filter, sizeof panel.filter, "%.127s", *fields[2] ? fields[2] : "*");
    // Only negative values are corrected here; the repaint clamps both positions once the
    // directory has been listed.
    panel.selected = std::max(selected, 0);
    panel.top = std::max(top, 0);
    panel.sort = sort >= 0 && sort <= 2 ? sort : 0;
    panel.count = 0;
    return true;
}

// --- Leaving FM, and what follows

void LeaveFileManager(FmRun& run)
{
    fm_write_context(run);
    SSPrintString("\033[0m\033[?25h\0338\033[2J\033[H");
    gui_fcolour = fm_saved_fc;
    gui_bcolour = fm_saved_bc;
    CurrentX = CurrentY = 0;
    ClearDisplayConsole();
    // Only a plain exit restores the font and drops the saved settings; for a launch or an edit
    // they stay marked as valid.
    if (run.request == FmRun::Request::None) {
        SetFont(fm_saved_font);
        PromptFont = static_cast<int16_t>(fm_saved_font);
        fm_saved_valid = false;
    }
    clearrepeat();
    cmdlinebuff[0] = 0;
    for (FmPanel& panel : run.panels)
        fm_free_panel_cache(panel);
    fm_local_cache_release();
    BreakKey = run.break_key;
}

// Takes back what Launch sets before loading; both of its failures, a program that does not load
// and one that does not restart, come here.
void ClearLaunch()
{
    fm_program_launched_from_fm = false;
    fm_last_launched_bas[0] = 0;
    fm_sanitize_next_console_input = false;
}

// Loads the program and sets the statement loop to run it when FM returns.
void Launch(FmRun& run)
{
    if (AudioIsPlaying())
        CloseAudio(true);
    fm_set_default_drive_dir(run.Active());
    // Keys and a break meant for FM must not reach the program. The input is emptied again after
    // routinechecks, for what arrives in between.
    KXAbort = false;
    DiscardConsoleInput();
    fm_flush_keyboard_buffer();
    routinechecks();
    fm_flush_keyboard_buffer();
    KXAbort = false;
    DiscardConsoleInput();

    // An error position from an earlier run no longer applies, and fm_edit_selected would jump to
    // it.
    fm_error_location_valid = false;
    fm_error_file[0] = 0;
    fm_error_line = fm_error_char = 0;
    fm_pending_edit_seek_valid = false;
    fm_sanitize_next_console_input = true;
    std::snprintf(fm_last_launched_bas, sizeof fm_last_launched_bas, "%.127s", run.request_name);
    fm_program_launched_from_fm = true;

    // The name is handed over as a value: whatever characters it holds, it is never evaluated.
    if (!FileLoadProgram(run.request_name, false, false)) {
        ClearLaunch();
        return;
    }
    if (!RestartProgram())
        ClearLaunch();
}

} // namespace

// Tries the marked audio files first, then the selected entry as a directory, a program, audio and
// a picture. Other files are left alone. A program is not started here: the request is stored, and
// fm_carry_out_request acts on it after the screen has been given back.
void fm_open_selected(FmRun& run)
{
    if (PlayMarked(run))
        return;
    FmPanel& panel = run.Active();
    FmEntry entry;
    char message[128];
    if (!fm_get_entry_at(panel, panel.selected, entry, message, sizeof message))
        return;
    if (entry.is_dir) {
        EnterDirectory(run, entry);
        return;
    }
    if (HasExtension(entry.name, ".bas")) {
        if (!FullName(run, entry, run.request_name) || !NameIsUsable(run, run.request_name))
            return;
        std::snprintf(run.request_leaf, sizeof run.request_leaf, "%.127s", entry.name);
        run.SetStatus("Launching %s", entry.name);
        run.request = FmRun::Request::Launch;
        return;
    }
    if (const int type = fm_name_audio_type(entry.name)) {
        PlayOne(run, entry, type);
        return;
    }
    fm_show_image_file(run, entry);
}

void fm_list_file(FmRun& run)
{
    FmEntry entry;
    if (!fm_selected_entry(run, entry, nullptr)) {
        run.SetStatus("No file selected");
        return;
    }
    SSPrintString("\0337\033[2J\033[H\033[?25l");
    char name[kFmFullNameSize];
    if (entry.is_dir) {
        run.SetStatus("Select a file to list");
        return;
    }
    if (!FullName(run, entry, name))
        return;
    fm_set_default_drive_dir(run.Active());
    KXErrMsg[0] = 0;
    KXAbort = false;
    const bool suppressed = fm_suppress_error_output;
    fm_suppress_error_output = true;
    fm_flush_keyboard_buffer();
    if (Option.DISPLAY_CONSOLE) {
        ClearScreen(gui_bcolour);
        // The listing overwrites the panels on the display, so the shadow is dropped and the next
        // repaint draws every field.
        fm_local_cache_invalidate();
        CurrentX = CurrentY = 0;
    }
    // The break key is an ordinary key here, and like any other it ends the listing at its next page.
    CatchError([&] { ListFilePaged(name, true); });
    fm_suppress_error_output = suppressed;
    KXAbort = false;
    clearrepeat();
    fm_flush_keyboard_buffer();
    run.SetStatus("%s", entry.name);
}

// Stores the request and, when the last error lies in this very file, the place where the editor
// should open. The editor itself runs from fm_carry_out_request, after FM has freed its caches.
void fm_edit_selected(FmRun& run)
{
    FmEntry entry;
    if (!fm_selected_entry(run, entry, nullptr)) {
        run.SetStatus("No file selected");
        return;
    }
    if (entry.is_dir) {
        run.SetStatus("Select a file to edit");
        return;
    }
    if (!FullName(run, entry, run.request_name) || !NameIsUsable(run, run.request_name))
        return;
    std::snprintf(run.request_leaf, sizeof run.request_leaf, "%.127s", entry.name);
    fm_pending_edit_seek_valid = false;
    if (fm_error_location_valid && fm_error_file[0] && fm_stricmp(fm_error_file, run.request_name) == 0) {
        fm_pending_edit_seek_valid = true;
        fm_pending_edit_seek_line = std::max(fm_error_line, 1) - 1;
        fm_pending_edit_seek_char = fm_error_char;
        if (fm_error_char > 0)
            run.SetStatus("Editing %s at %d:%d", entry.name, fm_error_line, fm_error_char + 1);
        else
            run.SetStatus("Editing %s at line %d", entry.name, fm_error_line);
    } else {
        run.SetStatus("Editing %s", entry.name);
    }
    run.request = FmRun::Request::Edit;
}

void fm_player_key(FmRun& run, int key)
{
    switch (key) {
    case 'T':
    case kKeyF6:
        if (!AudioIsPlaying()) {
            run.SetStatus("No audio playing");
        } else {
            CloseAudio(true);
            run.SetStatus("Audio stopped");
            run.shown_track = -1;
        }
        return;
    case '-':
    case kKeyF7:
    case '+':
    case '=':
    case kKeyF8: {
        fm_adjust_volume(run, key == '-' || key == kKeyF7 ? -kVolumeStep : kVolumeStep);
        break;
    }
    default: {
        // Every key not handled above ends up here, and one other than ',' or '<' means the next
        // track, so callers must pass player keys only.
        const bool previous = key == ',' || key == '<';
        if (!fm_album_playing())
            run.SetStatus("No track list playing");
        else if (previous && trackplaying == 0)
            run.SetStatus("First track is playing");
        else if (!previous && trackplaying >= trackstoplay)
            run.SetStatus("Last track is playing");
        else if (TryPlayer(run, [&] { PlayAlbumTrack(trackplaying + (previous ? -1 : 1)); })) {
            run.shown_track = trackplaying;
            fm_album_status(run);
        }
        break;
    }
    }
    fm_draw_status(run.status);
}

// Draws only when the track differs from shown_track, as after the player has moved on by itself,
// so it can be called over and over. Once nothing plays it reports the end a single time, since
// shown_track is then -1.
void fm_track_list_status(FmRun& run)
{
    if (fm_album_playing() && trackplaying != run.shown_track) {
        fm_album_status(run);
        run.shown_track = trackplaying;
        fm_draw_status(run.status);
    } else if (!fm_album_playing() && run.shown_track != -1 && !AudioIsPlaying()) {
        run.SetStatus("Track list finished");
        run.shown_track = -1;
        fm_draw_status(run.status);
    }
}

// A missing or empty file, or one with another first line, leaves the panels as they are. Each
// panel line is taken on its own, so one bad line costs only its panel.
const char* fm_read_context(FmRun& run)
{
    char text[kContextLimit + 1] = "";
    int length = 0;
    FileTry([&] {
        if (ExistsFile(kContextFile) <= 0)
            return false;
        const int fnbr = OpenOnFreeNumber(kContextFile, FileMode::Input);
        if (!fnbr)
            return false;
        length = static_cast<int>(FileGetData(fnbr, text, kContextLimit));
        FileClose(fnbr);
        return true;
    });
    // The zero ends the text for strtok; with at most 511 bytes read, this index stays inside the
    // 512-byte buffer.
    text[length] = 0;
    if (length <= 0)
        return "FM ready";
    bool first = true, restored = false, partial = false;
    // strtok remembers its place between calls, so nothing called from this loop may use it;
    // fm_parse_panel_context_line splits its fields by hand.
    for (char* piece = std::strtok(text, "\r\n"); piece; piece = std::strtok(nullptr, "\r\n")) {
        if (first) {
            if (std::strcmp(piece, kContextMagic) != 0)
                return "FM ready";
            first = false;
        } else if (std::strncmp(piece, "P0=", 3) == 0 || std::strncmp(piece, "P1=", 3) == 0) {
            const bool set = fm_parse_panel_context_line(piece + 3, run.panels[piece[1] - '0']);
            restored |= set;
            partial |= !set;
        } else if (std::strncmp(piece, "ACTIVE=", 7) == 0) {
            // The value becomes an index into the two panels, so anything but 0 or 1 is refused.
            if (std::strcmp(piece + 7, "0") == 0 || std::strcmp(piece + 7, "1") == 0)
                run.active = piece[7] - '0';
            else
                partial = true;
        }
    }
    if (!restored)
        return "FM ready";
    return partial ? "FM context restored (some entries unavailable)" : "FM context restored";
}

void fm_write_context(FmRun& run)
{
    char text[kContextLimit + 64];
    int length;
    BuildContext(run, text, sizeof text, length);
    if (length < 1 || length > kContextLimit)
        return;
    static constexpr common::CrcModel kLittleFsCrc{32, 0x04C11DB7, 0xFFFFFFFF, 0, true, true};
    const uint32_t crc = common::CrcOf(kLittleFsCrc, {reinterpret_cast<const uint8_t*>(text), size_t(length)});
    if (length == prev_len && crc == prev_crc)
        return;
    prev_len = length;
    prev_crc = crc;
    FileTry([&] {
        const int fnbr = OpenOnFreeNumber(kContextFile, FileMode::Output);
        if (!fnbr)
            return false;
        FilePutData(text, fnbr, length);
        FileClose(fnbr);
        return true;
    });
}

// True only after an edit with no launch to follow. A plain exit and a launch return false, and so
// does an edit that ends in a launch.
bool fm_carry_out_request(FmRun& run)
{
    // Comes first in each case, so the program or editor starts with FM's caches freed and the
    // break key restored.
    LeaveFileManager(run);
    switch (run.request) {
    case FmRun::Request::None: return false;
    case FmRun::Request::Launch: Launch(run); return false;
    case FmRun::Request::Edit: break;
    }
    fm_set_default_drive_dir(run.Active());
    // Cleared so that a request left from an earlier edit cannot launch this file.
    fm_edit_wants_run = false;
    ClearTempMemory();
    EditFileNamed(run.request_name);
    ClearTempMemory();
    if (fm_edit_wants_run && ContainsBas(run.request_name)) {
        Launch(run);
        return false;
    }
    return true;
}

} // namespace fw
