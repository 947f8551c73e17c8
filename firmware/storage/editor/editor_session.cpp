// EDIT [file$] and EDIT FILE file$: filling the buffer, leaving, and writing the text back.

#include "firmware/system/statement_calls.h"
#include "firmware/usb/usb.h"
#include "firmware/storage/editor/editor_session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "firmware/graphics/display.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/graphics/text/text.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/error_recovery.h"
#include "firmware/interpreter/evaluator.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/run_state.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/variables.h"
#include "firmware/network/network.h"
#include "firmware/interpreter/detokeniser.h"
#include "firmware/storage/editor/colour_coding.h"
#include "firmware/storage/editor/editor_commands.h"
#include "firmware/storage/editor/editor_screen.h"
#include "firmware/storage/editor/editor_state.h"
#include "firmware/storage/editor/key_queue.h"
#include "firmware/storage/files/drives.h"
#include "firmware/storage/files/paths.h"
#include "firmware/storage/programs/image_writer.h"
#include "firmware/storage/programs/program_files.h"
#include "firmware/storage/programs/program_store.h"
#include "firmware/system/boot/prompt.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"

namespace fw {

// A place in program memory that decides the cursor's line when it is not null. Otherwise
// StartEditLine does, counted from 0 with -1 for none, and StartEditChar is the column in that
// line.
constinit Text StartEditPoint = nullptr;
constinit int StartEditLine = -1;
constinit int StartEditChar = 0;
// A one-time cursor request for the next file, counted from 0. FillFromFile clears the flag when
// it uses it and keeps both values within the text.
constinit bool fm_pending_edit_seek_valid = false;
constinit int fm_pending_edit_seek_line = 0, fm_pending_edit_seek_char = 0;
// Set when editing returns to its caller, to tell it whether save and run was chosen.
constinit bool fm_edit_wants_run = false;

namespace {

constexpr int kBufferReserve = 3072;    // left of the heap for what the editor's own work needs
constexpr int kFileBufferReserve = 2048; // and more for EDIT FILE, whose caller's context must come back
// A display 320 pixels wide with a 16-pixel font has 20 columns and is refused; with a 10-pixel
// font it has exactly 32 and passes.
constexpr int kMinimumColumns = 32;
constexpr int kTerminalColumns = 80, kTerminalRows = 24;

// What one run of the editor edits.
struct EditSession {
    bool is_program = false;
    bool run_flag = false; // EDIT, which ends the command; EDIT FILE returns to its caller
    char file_name[kMaxPathLength + 8] = ""; // a full name with its drive; empty for the program
    // Option.ColourCode and Option.Refresh may be changed for the time of editing; RestoreTerminal
    // puts these saved values back.
    int8_t optioncolourcodesave = 0;
    int8_t refresh_save = 0;
    int OriginalFC = 0, OriginalBC = 0;
};
constinit EditSession session;

bool ContinuationLines()
{
    return Option.continuation != 0;
}

// Appends to the buffer, checking its room first: the text must always stay kEditReserve bytes short of the end.
class BufferFiller {
public:
    explicit BufferFiller(char* end) : end_(end) {}

    void Append(std::string_view text)
    {
        if (end_ + text.size() >= EdBuff + EdBuffSize - kEditReserve)
            StandardError(Err::NotEnoughMemory);
        // The end moves behind the copied text and a terminator is set there, so the buffer is a
        // complete string after each call.
        end_ = std::ranges::copy(text, end_).out;
        *end_ = 0;
    }

    // A line of the text, split for the screen with continuation lines on. Returns the rows that it takes.
    int AppendLine(std::string_view line)
    {
        int rows = 1;
        // Only a line shorter than half a ListedLine is split, because format_string works in
        // place and the continuation marks need room to grow. A longer line goes in unsplit and
        // counts as one row.
        if (ContinuationLines() && line.size() < std::tuple_size_v<ListedLine> / 2) {
            ListedLine split;
            std::ranges::copy(line, split.begin());
            split[line.size()] = 0;
            rows += format_string(split.data(), split.size(), VWidth);
            Append(split.data());
        } else {
            Append(line);
        }
        Append("\n");
        return rows;
    }

    char* end() const { return end_; }

private:
    char* end_;
};

// The program, turned back into text. The cursor goes to the line of the last error, or where the last EDIT left.
void FillFromProgram(Text error_line, int edit_line)
{
    BufferFiller filler(EdBuff);
    nbrlines = 0;
    char* cursor = EdBuff;
    bool first = true;
    for (Text line = ProgMemory; *line == kLineStart;) {
        ListedLine listed;
        const Text next = llist(listed, line);
        // A line that begins with '# is left out of the text when it is the program's first, and
        // only then.
        if (first && std::string_view(listed.data()).starts_with("'#")) {
            line = next;
            first = false;
            continue;
        }
        first = false;
        // error_line is matched by its address in program memory, edit_line by the rows counted so
        // far. Without a match the cursor stays at the start of the text.
        if (line == error_line || (!error_line && nbrlines == edit_line))
            cursor = filler.end();
        nbrlines += filler.AppendLine(listed.data());
        line = next;
    }
    txtp = cursor;
    // Limited to the line's end, so that a column beyond it cannot carry the cursor into the next
    // line.
    if (!error_line && edit_line >= 0)
        txtp = std::min(cursor + StartEditChar, LineEndOf(cursor));
}

void FillFromFile(const char* name)
{
    BufferFiller filler(EdBuff);
    nbrlines = 0;
    if (ExistsFile(name) <= 0)
        return; // created on saving
    if (FileSize(name) >= EdBuffSize - kEditReserve + 1)
        StandardError(Err::NotEnoughMemory);
    const int fnbr = OpenOnFreeNumber(name, FileMode::Input);
    if (!fnbr)
        return;
    // Lines are gathered in the free end of the buffer itself, so that no line is too long to be read.
    char* line = filler.end();
    int length = 0;
    const auto end_line = [&] {
        std::string_view text(line, length);
        char copy[std::tuple_size_v<ListedLine>];
        // The gathered line lies exactly where the filler writes next, so a line that may be split
        // is copied out first. A longer one stays in place and only gets its line feed.
        if (length < static_cast<int>(sizeof copy)) {
            std::ranges::copy(text, copy);
            text = {copy, text.size()};
            nbrlines += filler.AppendLine(text);
        } else {
            // Too long to be split: it is already in place.
            filler = BufferFiller(line + length);
            filler.Append("\n");
            ++nbrlines;
        }
        // The next line is gathered behind the text just finished, which can be longer than what
        // was read once continuation marks are in it.
        line = filler.end();
        length = 0;
    };
    uint8_t block[512];
    while (const uint32_t count = FileGetData(fnbr, block, sizeof block)) {
        for (const uint8_t byte : std::span(block, count)) {
            // Dropping each CR lets files with CR LF and with LF load alike; the buffer holds LF
            // alone, and WriteText adds the CR again.
            if (byte == '\r')
                continue;
            if (byte == '\n') {
                end_line();
                continue;
            }
            // These bytes are stored without Append, so the room is checked here for each one. The
            // file is closed first, because the error leaves this function.
            if (line + length >= EdBuff + EdBuffSize - kEditReserve - 1) {
                FileClose(fnbr);
                StandardError(Err::NotEnoughMemory);
            }
            line[length++] = static_cast<char>(byte);
        }
    }
    // The last line of a file may lack its line feed and is still ended like the others.
    if (length > 0)
        end_line();
    FileClose(fnbr);
    *filler.end() = 0;

    txtp = EdBuff;
    if (fm_pending_edit_seek_valid) {
        fm_pending_edit_seek_valid = false;
        const int last = std::max(nbrlines - 1, 0);
        char* start = FindLineStart(std::min(fm_pending_edit_seek_line, last));
        txtp = std::min(start + std::max(fm_pending_edit_seek_char, 0), LineEndOf(start));
    }
}

void CentreCursorLine()
{
    const int line = LineNumberOf(txtp);
    edy = 0;
    if (nbrlines > VHeight)
        edy = std::clamp(line - VHeight / 2, 0, nbrlines - VHeight);
    cury = line - edy;
    const int column = static_cast<int>(txtp - LineStartOf(txtp));
    edx = column >= VWidth ? column - (VWidth - 4) : 0;
    curx = column - edx;
}

// The longest line as it will be stored, with continuation lines joined; 0 when every line fits.
int FirstTooLongLine()
{
    int line = 1, length = 0, longest = 0, longest_line = 0;
    const char* p = EdBuff;
    for (;; ++p) {
        if (*p == '\n' || *p == 0) {
            // A row that ends in a space and the continuation character goes on in the next row.
            // Those two were already counted, hence the 2 taken off: rows of 102 and 50 characters
            // make one stored line of 150. A joined line is reported by the number of its last
            // row.
            const bool continued = ContinuationLines() && *p == '\n' && p - EdBuff >= 2 &&
                                   p[-1] == static_cast<char>(Option.continuation) && p[-2] == ' ';
            if (continued) {
                length -= 2;
            } else {
                if (length > longest) {
                    longest = length;
                    longest_line = line;
                }
                length = 0;
            }
            if (*p == 0)
                break;
            ++line;
        } else {
            ++length;
        }
    }
    return longest > static_cast<int>(kMaxSourceLine) ? longest_line : 0;
}

// The text must be stored whole, or not at all: storing it erases the old program first.
bool ProgramFits()
{
    const char* refusal = nullptr;
    bool too_big = false;
    // Tokenises the text as a trial, with errors caught so that the editor stays open. The message
    // is the caught error if there was one, else the refusal, else the lack of room.
    const bool checked = CatchError([&] {
        const TokenisedSource source(EdBuff, false);
        refusal = source.refusal();
        too_big = source.SizeBeforeRecords(kFlashPageSize) > kImageLimit;
        source.Finish();
    });
    char message[80];
    if (!checked)
        std::snprintf(message, sizeof message, " %.60s ", KXErrMsg);
    else if (refusal)
        std::snprintf(message, sizeof message, " %.60s ", refusal);
    else if (too_big)
        std::snprintf(message, sizeof message, " NOT ENOUGH MEMORY FOR THE PROGRAM ");
    else
        return true;
    editDisplayMsg(message);
    return false;
}

// Writes `length` bytes of the text, each LF as CR LF and joining the lines that were split for the screen.
bool WriteText(int fnbr)
{
    const char continuation = static_cast<char>(Option.continuation);
    for (const char* p = EdBuff; *p; ++p) {
        // p += 2 and the loop's own step pass the space, the continuation character and the line
        // feed, which joins the rows again. Each comparison runs only after the one before matched
        // a non-zero character, so reading ends at the terminator.
        if (continuation && p[0] == ' ' && p[1] == continuation && p[2] == '\n') {
            p += 2;
            continue;
        }
        if (*p == '\n')
            FilePutText("\r\n", fnbr);
        else
            FilePutChar(static_cast<uint8_t>(*p), fnbr);
    }
    // Puts back the final line end that RunEditor took off; an empty text makes an empty file.
    if (*EdBuff)
        FilePutText("\r\n", fnbr);
    return true;
}

// The constant true lets this serve as the whole body of a FileTry, where false would mean
// failure.
bool RemoveIfPresent(const char* name)
{
    if (ExistsFile(name) > 0)
        FileRename(name, nullptr);
    return true;
}

// Name the file to `name`.$$$ first, so that a failure leaves the file as it was.
bool EdSaveFile(const char* name)
{
    // The size of file_name already counts its terminator, so 4 more bytes are enough for .$$$ or
    // .bak.
    char temporary[sizeof session.file_name + 4], backup[sizeof session.file_name + 4];
    std::snprintf(temporary, sizeof temporary, "%s.$$$", name);
    std::snprintf(backup, sizeof backup, "%s.bak", name);

    const bool written = FileTry([&] {
        const int fnbr = EdOpen(temporary, FileMode::Output);
        if (!fnbr)
            return false;
        WriteText(fnbr);
        FileClose(fnbr);
        return true;
    });
    if (!written) {
        // Removing the temporary file can raise an error of its own, so the first number and
        // message are set aside and put back for the caller to report.
        const int number = KXerrno;
        char message[kErrorMessageSize];
        std::snprintf(message, sizeof message, "%s", KXErrMsg);
        FileTry([&] { return RemoveIfPresent(temporary); });
        KXerrno = number;
        std::snprintf(KXErrMsg, sizeof KXErrMsg, "%s", message);
        return false;
    }
    bool backed_up = false;
    // The order matters: the old backup goes, the original becomes the .bak, and only then does
    // the temporary file take over the name. backed_up is set after the rename, so the recovery
    // below moves back only what was really moved. After a successful save the previous text
    // remains as the .bak.
    const bool replaced = FileTry([&] {
        if (ExistsFile(name) > 0) {
            RemoveIfPresent(backup);
            FileRename(name, backup);
            backed_up = true;
        }
        FileRename(temporary, name);
        return true;
    });
    if (replaced)
        return true;
    // The original must come back under its own name, whatever went wrong.
    const int number = KXerrno;
    char message[kErrorMessageSize];
    std::snprintf(message, sizeof message, "%s", KXErrMsg);
    if (backed_up)
        FileTry([&] {
            FileRename(backup, name);
            return true;
        });
    FileTry([&] { return RemoveIfPresent(temporary); });
    KXerrno = number;
    std::snprintf(KXErrMsg, sizeof KXErrMsg, "%s", message);
    return false;
}

void SaveToProgMemory()
{
    SaveProgramToFlash(EdBuff, false);
    FlashLoad = 0;
    ClearProgram(true);
    // An address in program memory means nothing once the program is rewritten, so the next EDIT
    // finds its place by line and column instead.
    StartEditPoint = nullptr;
    StartEditLine = cury + edy;
    int column = curx + edx;
    for (const char* p = txtp; p > EdBuff && p[-1] == ' ' && column > 0; --p)
        --column; // storing drops the spaces at a line's end
    StartEditChar = column;
}

// Undoes what RunEditor set up: mouse reporting goes off, the cursor saved there is restored, the
// screen is cleared and line wrap comes back on. The prompt colours must be set before the display
// is cleared, because clearing fills it with gui_bcolour.
void RestoreTerminal()
{
    EdLeaveDisplay();
    gui_fcolour = 0xFFFFFF;
    EdTerminalPrint("\033[?1000l\0338\033[2J\033[H\033[?7h\033[37m");
    gui_fcolour = PromptFC;
    gui_bcolour = PromptBC;
    VA470Cursor(0, 0);
    VA470Display(DisplayOp::Clear);
    EdTerminalPrint("\033[0m");
    Option.ColourCode = session.optioncolourcodesave;
    BreakKey = EditorBreakKey();
    Option.Refresh = session.refresh_save;
}

// Everything of the editor that does not depend on where the text came from.
void RunEditor(Text error_line, int edit_line)
{
    EdKeyNow = -1;
    multilinecomment = 0;
    if (session.is_program)
        ClearRuntime(true);
    if constexpr (kEdition.has_network)
        cleanserver();

    const int reserve = kBufferReserve + (session.is_program ? 0 : kFileBufferReserve);
    const std::span<char> buffer = TakeTextBuffer(reserve);
    EdBuff = buffer.data();
    EdBuffSize = static_cast<int>(buffer.size());
    EdBuff[0] = 0;
    // Set before the buffer is filled, because AppendLine splits lines at VWidth. The two rows
    // taken off the height hold the separator and the key bar: 24 rows leave 22 for text.
    VWidth = Option.Width;
    VHeight = Option.Height - 2;
    curx = cury = edx = edy = tempx = 0;
    txtp = EdBuff;
    EdSearch[0] = 0;
    drawstatusline = 0;

    if (session.is_program)
        FillFromProgram(error_line, edit_line);
    else
        FillFromFile(session.file_name);
    // Both fillers end each line with a line feed, so the last one is taken off to avoid an empty
    // row at the end. For one letter and a line feed, a cursor at 2 moves back to 1, which becomes
    // the new end.
    const int length = TextLength();
    if (length > 0 && EdBuff[length - 1] == '\n') {
        if (txtp == EdBuff + length)
            --txtp;
        EdBuff[length - 1] = 0;
    }
    // An empty text still counts as one line.
    nbrlines = std::max(nbrlines, 1);

    if (Option.Width > kTerminalColumns || Option.Height > kTerminalRows)
        setterminal(std::max<int>(Option.Height, kTerminalRows), std::max<int>(Option.Width, kTerminalColumns));
    session.refresh_save = Option.Refresh;
    Option.Refresh = 0;
    // Turns mouse reporting on and line wrap off, saves the cursor and clears the screen. An octal
    // escape takes at most three digits, so the 7 that follows \033 is a character of its own.
    EdTerminalPrint("\033[?1000h\033[?7l\0337\033[2J\033[H");
    EdEnterDisplay();
    VA470Display(DisplayOp::Clear);
    // Must come before the key bar is drawn, whose status width and cursor return use the position
    // set here.
    CentreCursorLine();
    PrintFunctKeys(KeyBar::Edit);
    FullScreenEditor();
    KXCharPos = 1;
}

void StartEditing(const char* name, bool run_flag)
{
    session = {};
    // Taken before the file's type can switch colour coding off further down.
    session.optioncolourcodesave = Option.ColourCode;
    // EDIT is refused while CurrentLinePtr is set. EDIT FILE is allowed there, since it saves its
    // caller's context and restores it at the end.
    if (run_flag && CurrentLinePtr)
        StandardError(Err::InvalidInProgram);
    session.is_program = name == nullptr;
    session.run_flag = run_flag;
    if (name)
        std::snprintf(session.file_name, sizeof session.file_name, "%s", name);

    // Where the program's editing opens, read before the run state that holds it is cleared.
    const Text error_line = StartEditPoint;
    const int edit_line = StartEditLine;

    if (!run_flag) {
        // The caller's context is saved before its variables and heap are cleared for the editor;
        // EdLeaveEditor calls RestoreContext on the matching way out.
        SaveContext();
        ClearVars(0, false);
        InitHeap(false);
    }
    RestartConfiguredMouse();
    if (ColourCoding()) {
        session.OriginalFC = gui_fcolour;
        session.OriginalBC = gui_bcolour;
        gui_fcolour = 0xFFFFFF;
        gui_bcolour = 0x000000;
        ClearScreen(gui_bcolour);
    }
    if (Option.DISPLAY_CONSOLE && HRes > 0 && gui_font_width > 0 && HRes / gui_font_width < kMinimumColumns)
        error("Font is too large");

    if (!session.is_program) {
        // The extension is added only when no file has the name as given, so an existing file
        // without one opens under its own name.
        if (ExistsFile(session.file_name) <= 0)
            AppendDefaultExtension(session.file_name, ".bas");
        if (!std::strstr(session.file_name, ".bas") && !std::strstr(session.file_name, ".BAS"))
            Option.ColourCode = 0;
    }
    edit_is_bas = session.is_program || std::strstr(session.file_name, ".bas") || std::strstr(session.file_name, ".BAS");
    RunEditor(error_line, edit_line);
}

void edit(bool run_flag)
{
    const Arguments args(cmdline, 1);
    // EDIT without a name means the program, passed on as null; EDIT FILE cannot do without one.
    if (!run_flag && !args.Has(0))
        SyntaxError();
    char name[kMaxPathLength + 8] = "";
    const bool named = args.Has(0);
    if (named)
        std::snprintf(name, sizeof name, "%s", getfullfilename(args.FileName(0)).WithDrive());
    StartEditing(named ? name : nullptr, run_flag);
}

} // namespace

int EdOpen(const char* name, FileMode mode)
{
    return OpenOnFreeNumber(name, mode);
}

// False means that the editor goes on with its text and cursor kept. The checks and the writing of
// a file therefore come before RestoreTerminal, while a message can still be shown on the editor's
// screen.
bool EdLeaveEditor(EdLeave how)
{
    const bool saving = how != EdLeave::Discard;
    if (saving && edit_is_bas) {
        if (const int line = FirstTooLongLine()) {
            char message[32];
            std::snprintf(message, sizeof message, " LINE %d TOO LONG", line);
            editDisplayMsg(message);
            return false;
        }
    }
    if (saving && session.is_program && TextChanged && !ProgramFits())
        return false;
    if (saving && TextChanged && !session.is_program && !EdSaveFile(session.file_name)) {
        EdFileMsg("SAVE FAILED");
        return false;
    }

    RestoreTerminal();
    if (saving && session.is_program && TextChanged) {
        gui_fcolour = session.OriginalFC;
        gui_bcolour = session.OriginalBC;
        ClearScreen(gui_bcolour);
        SaveToProgMemory();
    } else if (session.is_program) {
        // Nothing was stored in the program here, so the cursor's place is kept exactly as it is
        // for the next EDIT.
        StartEditPoint = nullptr;
        StartEditLine = cury + edy;
        StartEditChar = curx + edx;
    }

    if (session.is_program && how == EdLeave::SaveAndRun) {
        RestartProgram();
        return true;
    }
    // EDIT ends the command at the prompt. The lines after this serve EDIT FILE and EditFileNamed,
    // which go on in their caller.
    if (session.run_flag) {
        cmdline = kEmptyText;
        do_end(false);
        ReturnToPrompt();
    }
    // The wish to run is only recorded here; acting on it is left to the caller.
    fm_edit_wants_run = how == EdLeave::SaveAndRun;
    RestoreContext();
    return true;
}

// Takes the same way as EDIT FILE but has no command line to parse. The false passed on means that
// the caller's context is saved now and restored when editing ends.
void EditFileNamed(const char* name)
{
    char checked[kMaxPathLength + 8];
    std::snprintf(checked, sizeof checked, "%s", getfullfilename(CheckedFileName(name)).WithDrive());
    StartEditing(checked, false);
}

// EDIT [file$]
void cmd_edit()
{
    if constexpr (kEdition.has_on_screen_keyboard)
        OSK_OnRunStart();
    edit(true);
}

// EDIT FILE file$
void cmd_editfile()
{
    if constexpr (kEdition.has_on_screen_keyboard)
        OSK_OnRunStart();
    edit(false);
}

} // namespace fw
