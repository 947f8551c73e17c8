/*
 * Reports an error that has ended a program, cleans up after it and goes back to the prompt.
 * ReportError is the way in: it runs ReportAndCleanUp, which settles the consoles, finds the
 * failing line from CurrentLinePtr, prints the report and ends the program. The line is looked up
 * once and handed on, to the console, to a box on a separate display and to the file manager if
 * that started the program. CancelStatementSettings and AppendToErrorLog stand apart from this
 * path and are called from elsewhere.
 */
#include "firmware/devices/touch/pointer.h"
#include "firmware/interpreter/error_report.h"

#include "firmware/graphics/display.h"
#include "firmware/graphics/memory/frame_buffers.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/graphics/text/display_console.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/graphics/text/text.h"
#include "firmware/interpreter/error_recovery.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/line_index.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/storage/editor/editor_session.h"
#include "firmware/storage/file_manager/hand_over.h"
#include "firmware/statements/flow/run_control.h"
#include "firmware/interpreter/detokeniser.h"
#include "firmware/storage/files/file_errors.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/storage/flash/flash_writer.h"
#include "firmware/system/boot/prompt.h"
#include "firmware/system/boot/restart.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_store.h"
#include "firmware/system/time/timers.h"

#include <cstdio>
#include <cstring>

namespace fw {

namespace {

constexpr int kErrorColour = 0xEE4B2B;
// Used in the low-resolution modes when the prompt's font is wider than 6 pixels.
constexpr int kNarrowFont = FontCode(7);

// The line in which the error happened.
struct FailingLine {
    int number = 0; // 0 in the library
    char label[16] = "";
    // Points into listed_line, so it holds only until another line is listed there.
    const char* text = nullptr; // null at the prompt
};

// Not on the stack, which may just have overflowed.
constinit ListedLine listed_line = {};

FailingLine FindFailingLine()
{
    const bool in_program = InProgramMemory(CurrentLinePtr);
    // At the prompt CurrentLinePtr lies in neither memory, and the empty result makes the report
    // leave out the line.
    if (!in_program && !InLibrary(CurrentLinePtr))
        return {};
    const Text start = LineContaining(in_program ? ProgMemory : LibMemory, CurrentLinePtr);
    if (!start)
        return {};

    llist(listed_line, start);
    FailingLine line = {.label = "[LIBRARY] ", .text = SkipSpaces(listed_line.data())};
    if (in_program) {
        line.number = OwnLineNumber(start);
        std::snprintf(line.label, sizeof line.label, "[%d] ", line.number);
        // Only a program line sets the editor's starting point; an error in the library leaves it
        // alone.
        StartEditPoint = start;
        StartEditChar = 0;
    }
    return line;
}

// Brings back the prompt's look, in a font narrow enough to read the report in.
void PrepareDisplayConsole()
{
    restorepanel();
    SetFont(PromptFont);
    gui_fcolour = PromptFC;
    gui_bcolour = PromptBC;
    const bool low_resolution = DISPLAY_TYPE == kMode2 || DISPLAY_TYPE == kMode4 || DISPLAY_TYPE == kMode5;
    // The widest font accepted is 6 pixels in the low-resolution modes and 8 in the others; a
    // prompt font of 12 pixels is replaced in both.
    if (gui_font_width > (low_resolution ? 6 : 8))
        SetFont(low_resolution ? kNarrowFont : FontCode(1));
    // When the active display is the configured one, its default font overrides the choice above.
    if (Option.DISPLAY_TYPE == DISPLAY_TYPE)
        SetFont(Option.DefaultFont);
    if (CurrentX != 0)
        KXPrintString("\r\n");
}

// Writes one text of the error box, inside a margin of one column.
void display_string(const char* text, bool fill)
{
    // With `fill` false the cursor stays behind the text, so the next call continues on the same
    // row and adds no margin.
    if (CurrentX == 0)
        DisplayPutC(' ');
    for (; *text; ++text) {
        // True at the last column: with 320 pixels and a font 8 wide, at 312. The first space
        // fills that column and the second is the margin of the next row, which leaves 38 columns
        // for text.
        if (CurrentX + gui_font_width >= HRes) {
            DisplayPutC(' ');
            DisplayPutC(' ');
            // A space at the break is dropped, or the new row would be indented by one more
            // column.
            if (*text == ' ')
                continue;
        }
        DisplayPutC(*text);
    }
    if (!fill)
        return;
    // Paints the rest of the row in the background colour, so that the box has a straight right
    // edge: from 80 of 320 pixels, 30 spaces of width 8.
    for (int columns = (HRes - CurrentX) / gui_font_width; columns > 0; --columns)
        DisplayPutC(' ');
    CurrentX = 0;
    CurrentY += gui_font_height;
}

void DrawErrorBox(const FailingLine& line)
{
    const char* const text = line.text ? line.text : "";
    // The two columns taken off are the margins. At least one is kept, because rows_of divides by
    // it.
    const int columns = std::max(1, HRes / gui_font_width - 2);
    const auto rows_of = [columns](const char* part) {
        return (static_cast<int>(std::strlen(part)) + columns - 1) / columns;
    };
    CurrentX = 0;
    // Centres the box, counting a blank row above and below. With 38 columns, a message of 30
    // characters and a line of 50 take 1 + 2 + 2 = 5 rows; at 12 pixels each on a display 240
    // high, the box starts at 120 - 30 = 90. A box too tall for the display starts at the top.
    CurrentY = std::max(0, VRes / 2 - (rows_of(KXErrMsg) + rows_of(text) + 2) * gui_font_height / 2);

    display_string("", true);
    display_string("ERROR: ", false);
    display_string(KXErrMsg, true);
    if (*text) {
        display_string(line.label, false);
        display_string(text, true);
    }
    display_string("", true);
}

// Shows the error on a display that is not the console, by making it one for the moment.
void LCD_error(const FailingLine& line)
{
    // No width means that there is no display to draw on.
    if (HRes == 0)
        return;
    restorepanel();
    const int font = gui_font;
    const int foreground = gui_fcolour;
    const int background = gui_bcolour;
    // Put back after drawing, together with the font and the colours, since the box is drawn with
    // the display posing as the console.
    const auto height = Option.Height;
    const auto width = Option.Width;

    Option.DISPLAY_CONSOLE = true;
    OptionConsole = kConsoleBoth;
    SetFont(FontCode(1));
    gui_fcolour = kErrorColour;
    gui_bcolour = 0;
    DrawErrorBox(line);

    Option.DISPLAY_CONSOLE = false;
    Option.Height = height;
    Option.Width = width;
    SetFont(font);
    PromptFont = static_cast<int16_t>(font);
    gui_fcolour = foreground;
    gui_bcolour = background;
    Display_Refresh();
}

void PrintReport(const FailingLine& line)
{
    // Starts a new line only if something already stands on the current one.
    if (KXCharPos > 1)
        KXPrintString("\r\n");
    if (line.text) {
        KXPrintString(line.label);
        KXPrintString(line.text);
        KXPrintString("\r\n");
    }
    // Without a message the format has no place for the argument, which printf formatting ignores.
    KXPrintf(*KXErrMsg ? "Error : %s\r\n" : "Error\r\n", KXErrMsg);
    // A display that is the console has already shown the text above, so it gets no box.
    if (!Option.DISPLAY_CONSOLE && Option.DISPLAY_TYPE > kSSD1306I2C32)
        LCD_error(line);
}

// The file manager, which started the program, shows the error in its status line and can open the editor on it.
void HandOverToFileManager(const FailingLine& line)
{
    // The editor can be offered only for a numbered program line in a file that the file manager
    // remembers; otherwise the status carries just the message.
    fm_error_location_valid = line.number != 0 && fm_last_launched_bas[0] != 0;
    if (fm_error_location_valid) {
        fm_error_line = line.number;
        fm_error_char = StartEditChar;
        std::snprintf(fm_error_file, sizeof fm_error_file, "%.127s", fm_last_launched_bas);
    }
    const bool message = *KXErrMsg != 0, column = fm_error_location_valid && fm_error_char > 0;
    // The stored column counts from 0 and the shown one from 1, so 4 appears as "col 5".
    const int shown_column = fm_error_char + 1;
    if (!fm_error_location_valid)
        std::snprintf(fm_relaunch_status, sizeof fm_relaunch_status, message ? "Error: %s" : "Error", KXErrMsg);
    else if (!message)
        std::snprintf(fm_relaunch_status, sizeof fm_relaunch_status,
                      column ? "Error (F2 line %d col %d)" : "Error (F2 line %d)", fm_error_line, shown_column);
    else if (column)
        std::snprintf(fm_relaunch_status, sizeof fm_relaunch_status, "Error: %s (F2 line %d col %d)", KXErrMsg,
                      fm_error_line, shown_column);
    else
        std::snprintf(fm_relaunch_status, sizeof fm_relaunch_status, "Error: %s (F2 line %d)", KXErrMsg,
                      fm_error_line);
    fm_relaunch_status_valid = true;
    // Leaves no statement to go on with, as cmd_end does when it returns to the file manager.
    CurrentLinePtr = nullptr;
    cmdline = kEmptyText;
}

void ReportAndCleanUp()
{
    // Comes first, because the choice of console and the test for the error box both read Option.
    ReloadOptionsKeepLive();
    OptionConsole = Option.DISPLAY_CONSOLE ? kConsoleBoth : kConsoleSerial;
    if (Option.DISPLAY_CONSOLE)
        PrepareDisplayConsole();

    // Looked up even when the output is suppressed, since it also sets the editor's starting point
    // and the hand-over needs the line number.
    const FailingLine line = FindFailingLine();
    if (!fm_suppress_error_output)
        PrintReport(line);
    cmdline = nullptr;
    // False keeps KX.END from running after an error. HandOverToFileManager still reads KXErrMsg
    // and the line afterwards, so the clean-up must leave both intact.
    do_end(false);
    if (fm_program_launched_from_fm)
        HandOverToFileManager(line);
}

} // namespace

// For example, if a redirection began at depth 1, an error skipped at depth 2 keeps it and one
// skipped at depth 1 ends it. Recoveries other than None and Skip keep it too; the settings below
// are reset in every case.
void CancelStatementSettings(Recovery recovery)
{
    // A redirection outlives an error that is skipped inside a FUNCTION which the redirected statement called.
    if (recovery == Recovery::None || (recovery == Recovery::Skip && ExecDepth <= ConsoleRedirectDepth))
        ConsoleRedirect = 0;
    enable_interrupts_zedu();
    ScrewUpTimer = 0;
    CursorSuspend = false;
}

void ReportError()
{
    // A count beyond the limit leads to a restart with no report at all.
    if (OptionErrorSkip > kOnErrorSkipLimit)
        SoftReset(RestartCode::Silent);
    OptionFileErrorAbort = true;
    CatchError(ReportAndCleanUp); // a second error must not start another report
    // Reached even if the report broke off halfway, as CatchError returns here.
    ReturnToPrompt();
}

void AppendToErrorLog(std::string_view message)
{
    // Logging must not replace the error being logged, so a failure to open or write the file is
    // caught and goes no further.
    CatchError([message] {
        if (const int file = OpenOnFreeNumber("A:/log.txt", FileMode::Append)) {
            FilePutText(message, file);
            FilePutText("\r\n", file);
            ForceFileClose(file);
        }
    });
}

} // namespace fw
