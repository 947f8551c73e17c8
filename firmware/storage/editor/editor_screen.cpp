/*
 * Draws the editor's window, key bar, status, messages and prompts on two outputs: as VT100
 * sequences on the terminal and, when the display is the console, as characters at a pixel
 * position. SCursor moves both cursors and records the cell in curx and cury, which printLine and
 * PrintFunctKeys then rely on; edx and edy are the text column and line at the window's top left
 * corner. Drawing leaves the cursor away from the text position, so scrolling, status, messages
 * and prompts finish by calling PositionCursor(txtp). With terminal_muted set, the same routines
 * redraw the display alone.
 */
#include "firmware/storage/editor/editor_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "firmware/graphics/display.h"
#include "firmware/graphics/pictures/screen_shot.h"
#include "firmware/graphics/text/display_console.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/graphics/text/text.h"
#include "firmware/storage/editor/colour_coding.h"
#include "firmware/storage/editor/editor_state.h"
#include "firmware/storage/editor/key_queue.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"
#include "firmware/video/video.h"

#include <utility>

namespace fw {

constinit char EdInput[256] = {};

namespace {

constinit bool terminal_muted = false; // while only the display is redrawn
// Points into one of the tables below, so PrintStatus can detect a changed choice by comparing
// addresses.
constinit const char* g_funct_string = "";
constinit KeyBar g_funct_typ = KeyBar::Edit;
// Length of the status when the key bar was last drawn; a shorter one needs the bar redrawn to
// wipe the leftover characters.
constinit int g_status_width = 0;
constinit int mark_lcd_reverse = 0, mark_saved_fcolour = 0, mark_saved_bcolour = 0;

// Ordered from longest to shortest, because the first text that fits is taken; the last one is
// used even when it does not fit.
constexpr const char* edit_keys[] = {
    "ESC:Exit F1:Save F2:Run F3/6:Find/r F4:Mrk F5:Paste F7/8:Rpl/r F9:In F10:Out F12/^A:Beautify",
    "F1:Save F2:Run F3:Find F4:Mark F5:Paste F7:Repl F7/8:Rpl/r F12/^A:Btfy",
    "F1:Save F2:Run F3:Find F4:Mrk F5:Pst F9:In F10:Out ^A:Btfy",
    "F1:Save F2:Run F3:Find F4:Mrk F5:Pst ^A:Btfy",
    "EDIT MODE",
};
constexpr const char* mark_keys[] = {
    "MARK MODE  ESC=Exit DEL:Delete F4:Cut F5:Copy F10:Export",
    "MARK MODE  ESC:Exit DEL:Del F4:Cut F5:Cpy F10:Out",
    "MARK MODE",
};

constexpr int kMessageColour = 0xFF0000;

bool DisplayIsConsole()
{
    return Option.DISPLAY_CONSOLE != 0 && HRes > 0;
}

void BothPrint(const char* text)
{
    EdTerminalPrint(text);
    DisplayPutS(text);
}

// The key bar's row on the display, with the text position at its start.
void DisplayAtKeyRow()
{
    VA470Cursor(0, EdKeyRowY());
}

} // namespace

void EdTerminalPrint(const char* text)
{
    if (!terminal_muted)
        SSPrintString(text);
}

void EdTerminalPutc(char c)
{
    if (!terminal_muted)
        SerialConsolePutC(c, false);
}

int EdKeyRowY()
{
    if (gui_font_height <= 0)
        return 0;
    // The last whole text row: an area 316 pixels high with a 12-pixel font has 26 rows, so the
    // key bar starts at 12 * 25 = 300.
    return gui_font_height * (ConsoleAreaHeight() / gui_font_height - 1);
}

void EdDisplayChar(char c)
{
    if (!DisplayIsConsole() || CurrentX + gui_font_width > HRes)
        return;
    GUIPrintChar(gui_font, gui_fcolour, gui_bcolour, static_cast<uint8_t>(c));
}

void EdDisplayMarkedChar(char c, bool marked)
{
    // Ordinary drawing is the fallback whenever DisplayPutClever returns false.
    if (kEdition.has_video && DisplayIsConsole() && DisplayPutClever(c, marked))
        return;
    EdDisplayChar(c);
}

void EdEnterDisplay()
{
    if (DisplayIsConsole())
        EnterEditorScreen();
}

void EdLeaveDisplay()
{
    LeaveEditorScreen();
}

void VA470Cursor(int x, int y)
{
    if (!DisplayIsConsole())
        return;
    ShowCursor(false);
    CurrentX = static_cast<int16_t>(x);
    CurrentY = static_cast<int16_t>(y);
}

void DisplayPutS(const char* text)
{
    if (!DisplayIsConsole())
        return;
    for (; *text; ++text) {
        // A backspace only moves left and stops at pixel 0; erasing takes backspace, space,
        // backspace, as GetInputString sends them. A line feed moves down without scrolling.
        if (*text == '\r')
            CurrentX = 0;
        else if (*text == '\n')
            CurrentY = static_cast<int16_t>(CurrentY + gui_font_height);
        else if (*text == '\b')
            CurrentX = static_cast<int16_t>(std::max(CurrentX - gui_font_width, 0));
        else
            EdDisplayChar(*text);
    }
}

void VA470PutS(const char* text, int foreground, int background)
{
    if (!DisplayIsConsole())
        return;
    // The colours are globals that later drawing uses too, so they are put back afterwards.
    const int fc = gui_fcolour, bc = gui_bcolour;
    gui_fcolour = foreground;
    gui_bcolour = background;
    DisplayPutS(text);
    gui_fcolour = fc;
    gui_bcolour = bc;
}

void VA470Display(DisplayOp operation)
{
    if (!DisplayIsConsole())
        return;
    const int usable = ConsoleAreaHeight();
    switch (operation) {
    case DisplayOp::Clear: ClearScreen(gui_bcolour); break;
    case DisplayOp::MarkReverse:
        // Turning the mode on saves the colours and turning it off restores them, so the calls
        // must come in pairs. With colour coding only the background changes, and the text keeps
        // its colours.
        if ((mark_lcd_reverse ^= 1)) {
            mark_saved_fcolour = gui_fcolour;
            mark_saved_bcolour = gui_bcolour;
            if (ColourCoding()) {
                gui_bcolour = 0x0000FF;
            } else {
                gui_fcolour = 0x000000;
                gui_bcolour = 0xFFFFFF;
            }
        } else {
            gui_fcolour = mark_saved_fcolour;
            gui_bcolour = mark_saved_bcolour;
        }
        break;
    case DisplayOp::ClearRowEnd:
        if (CurrentX < HRes)
            DrawRectangle(CurrentX, CurrentY, HRes - 1, CurrentY + gui_font_height - 1, gui_bcolour);
        break;
    case DisplayOp::ClearToBottom:
        VA470Display(DisplayOp::ClearRowEnd);
        if (CurrentY + gui_font_height < usable)
            DrawRectangle(0, CurrentY + gui_font_height, HRes - 1, usable - 1, gui_bcolour);
        break;
    case DisplayOp::KeyRow: {
        const int top = gui_font_height * VHeight;
        if (top < usable)
            DrawRectangle(0, top, HRes - 1, usable - 1, gui_bcolour);
        // The separator lies 6 pixels above the key bar's row and is left out when that would be
        // above the screen.
        const int line_y = EdKeyRowY() - 6;
        if (line_y >= 0)
            DrawRectangle(0, line_y, HRes - 1, line_y, ColourCoding() ? kEdString : gui_fcolour);
        DisplayAtKeyRow();
        break;
    }
    }
}

void SCursor(int column, int row)
{
    char sequence[24];
    // The terminal counts from 1: SCursor(4, 2) sends row 3, column 5, while curx and cury keep 4
    // and 2.
    std::snprintf(sequence, sizeof sequence, "\033[%d;%dH", row + 1, column + 1);
    EdTerminalPrint(sequence);
    VA470Cursor(column * gui_font_width, row * gui_font_height);
    curx = column;
    cury = row;
}

void PositionCursor(const char* p)
{
    const int line = LineNumberOf(p);
    const int column = static_cast<int>(p - LineStartOf(const_cast<char*>(p)));
    // A line outside the window leaves the cursor where it is, so edy has to be right before the
    // call.
    if (line >= edy && line < edy + VHeight)
        SCursor(column - edx, line - edy);
}

// The line is walked twice from findLine, once for each output, because colouring carries state
// and each pass must begin with the state in which the line starts. Without colour coding and with
// edx 0, the terminal pass begins at curx, so callers must set the cursor first. Afterwards curx
// is VWidth - 1, not a text position.
void printLine(int n)
{
    LineState state;
    const bool colours = ColourCoding();
    const auto in_comment_state = [](LineState s) {
        return s == LineState::BlockComment || s == LineState::BlockCommentEnd || s == LineState::InComment;
    };
    const auto start_state = [&](LineState s, bool emit) {
        multilinecomment = s == LineState::BlockComment ? 1 : 0;
        ResetColour(emit);
        if (s == LineState::InString)
            ColourStartString(emit);
    };

    if (DisplayIsConsole()) {
        const int fc = gui_fcolour;
        CurrentX = 0;
        const char* p = findLine(n, &state);
        start_state(state, false);
        int skipped = 0;
        // Characters left of the window still go through SetColour, so that something which began
        // there has its colour in the visible part.
        for (; skipped < edx && *p && *p != '\n'; ++p, ++skipped)
            if (!in_comment_state(state))
                SetColour(p, false);
        for (int drawn = 0; drawn < VWidth && *p && *p != '\n'; ++p, ++drawn) {
            if (!in_comment_state(state))
                SetColour(p, false);
            else if (colours)
                gui_fcolour = kEdComment;
            EdDisplayChar(*p);
        }
        gui_fcolour = colours ? kEdText : fc;
        VA470Display(DisplayOp::ClearRowEnd);
    }

    const char* p = findLine(n, &state);
    if (!colours) {
        // With edx 0 only the tail is sent: at curx 10 in an 80-column window, 10 characters are
        // skipped and at most 70 written. A window shifted right is redrawn from its first column.
        int skip = edx == 0 ? curx : edx, room = edx == 0 ? VWidth - curx : VWidth;
        if (edx > 0)
            EdTerminalPutc('\r');
        for (; skip > 0 && *p && *p != '\n'; --skip)
            ++p;
        for (; room > 0 && *p && *p != '\n'; --room, ++p)
            EdTerminalPutc(*p);
    } else {
        start_state(state, true);
        for (int skipped = 0; skipped < edx && *p && *p != '\n'; ++p, ++skipped)
            if (!in_comment_state(state))
                SetColour(p, false);
        // The skipped part was coloured without output, so the terminal is told here which colour
        // it ended in.
        EdTerminalPrint(TerminalColour(EdCurrentColour));
        EdTerminalPutc('\r');
        for (int room = VWidth; room > 0 && *p && *p != '\n'; --room, ++p) {
            if (!in_comment_state(state))
                SetColour(p, true);
            else
                EdTerminalPrint("\033[33m");
            EdTerminalPutc(*p);
        }
    }
    EdTerminalPrint("\033[K");
    if (colours) {
        multilinecomment = 0;
        ResetColour(true);
        EdTerminalPrint("\033[37m");
    }
    curx = VWidth - 1;
}

void printScreen()
{
    SCursor(0, 0);
    for (int i = 0; i < VHeight; ++i) {
        printLine(edy + i);
        EdTerminalPrint("\r\n");
        VA470Cursor(0, (i + 1) * gui_font_height);
        // The position is advanced by hand: the line end has moved the terminal's cursor, and
        // printLine needs curx 0 to send the next line whole.
        cury = i + 1;
        curx = 0;
    }
    EdDropHeldRepeats();
}

// The display follows a scroll by drawing its window again: that is right on every panel, whether it can scroll
// itself or not.
static void RedrawDisplayOnly()
{
    if (!DisplayIsConsole())
        return;
    // The terminal is muted while the display alone is drawn again; set back by hand, as no guard object may stand in
    // a frame that an error leaves by a long jump.
    const bool was_muted = std::exchange(terminal_muted, true);
    // printScreen and PrintFunctKeys change curx and cury, but the muted terminal's cursor has not
    // moved; putting the values back keeps the two in step.
    const int x = curx, y = cury;
    printScreen();
    PrintFunctKeys(g_funct_typ);
    curx = x;
    cury = y;
    terminal_muted = was_muted;
}

void Scroll()
{
    ++edy;
    // Wipes the separator and key bar, then sends a line feed in the terminal's bottom row, which
    // scrolls everything up by one. Without the wipe the old bar would move up into the text.
    SCursor(0, VHeight);
    EdTerminalPrint("\033[J\033[99B\n");
    RedrawDisplayOnly();
    SCursor(0, VHeight);
    // PrintFunctKeys ends by going back to curx and cury, so these values bring the cursor to the
    // start of the last text row, where printLine then fills in the line that came into view.
    curx = 0;
    cury = VHeight - 1;
    PrintFunctKeys(KeyBar::Edit);
    printLine(edy + VHeight - 1);
    PositionCursor(txtp);
    EdDropHeldRepeats();
}

void ScrollDown()
{
    // edy must be above 0 on entry. The key bar is wiped first because ESC M, sent with the cursor
    // in the top row, pushes the rows down by one.
    SCursor(0, VHeight);
    EdTerminalPrint("\033[J");
    --edy;
    SCursor(0, 0);
    EdTerminalPrint("\033M");
    RedrawDisplayOnly();
    SCursor(0, 0);
    printLine(edy);
    PrintFunctKeys(KeyBar::Edit);
    PositionCursor(txtp);
    EdDropHeldRepeats();
}

const char* pickFunctKeyString(KeyBar kind, int room)
{
    const auto pick = [room](const auto& texts) {
        for (const char* text : texts)
            if (static_cast<int>(std::strlen(text)) <= room)
                return text;
        return texts[std::size(texts) - 1];
    };
    return kind == KeyBar::Mark ? pick(mark_keys) : pick(edit_keys);
}

// The buffer must hold 64 bytes. Positions are shown counting from 1: cury 4 with edy 10 gives
// L:15. LONG appears for a line of 256 or more characters while edit_is_bas is set.
int editor_status_string(char* buffer)
{
    const char* line = LineStartOf(txtp);
    const bool is_long = edit_is_bas && LineEndOf(txtp) - line >= 256;
    return std::snprintf(buffer, 64, is_long ? "L:%d C:%d %s LONG" : "L:%d C:%d %s", cury + edy + 1, curx + edx + 1,
                         insert ? "INS" : "OVR");
}

void PrintFunctKeys(KeyBar kind)
{
    char status[64];
    g_status_width = editor_status_string(status);
    // One column stays free between key text and status: 80 columns and the status "L:15 C:1 INS"
    // leave 80 - 12 - 1 = 67, which picks the edit text of 58 characters. The status itself is
    // drawn by PrintStatus.
    g_funct_string = pickFunctKeyString(kind, VWidth - g_status_width - 1);
    g_funct_typ = kind;
    const int x = curx, y = cury;

    VA470Display(DisplayOp::KeyRow);
    VA470PutS(g_funct_string, 0xFFFFFF, gui_bcolour);
    VA470Display(DisplayOp::ClearRowEnd);

    const bool colours = ColourCoding();
    char sequence[24];
    std::snprintf(sequence, sizeof sequence, "\033[%d;1H", VHeight + 1);
    EdTerminalPrint(sequence);
    if (colours)
        EdTerminalPrint("\033[35m");
    // Underlined blanks across the whole width form the separator on the terminal.
    EdTerminalPrint("\033[4m");
    for (int i = 0; i < VWidth; ++i)
        EdTerminalPutc(' ');
    EdTerminalPrint("\033[0m\r\n");
    if (colours)
        EdTerminalPrint("\033[37m");
    EdTerminalPrint(g_funct_string);
    if (colours)
        EdTerminalPrint("\033[37m");
    EdTerminalPrint("\033[K");
    SCursor(x, y);
}

void PrintStatus()
{
    char status[64];
    const int length = editor_status_string(status);
    // The bar is drawn again when another text now fits or the status got shorter: going from C:10
    // to C:9 would otherwise leave the old first character standing on its left. editDisplayMsg
    // sets drawstatusline, which holds this redraw back.
    if (!drawstatusline &&
        (pickFunctKeyString(g_funct_typ, VWidth - length - 1) != g_funct_string || length < g_status_width))
        PrintFunctKeys(g_funct_typ);
    const int column = std::max(VWidth - length, 0);
    VA470Cursor(column * gui_font_width, EdKeyRowY());
    VA470PutS(status, 0xFFFFFF, gui_bcolour);
    char sequence[24];
    std::snprintf(sequence, sizeof sequence, "\033[%d;%dH", VHeight + 2, column + 1);
    EdTerminalPrint(sequence);
    if (ColourCoding())
        EdTerminalPrint("\033[37m");
    EdTerminalPrint(status);
    if (ColourCoding())
        EdTerminalPrint("\033[37m");
    PositionCursor(txtp);
}

void editDisplayMsg(const char* text)
{
    SCursor(0, VHeight + 1);
    if (ColourCoding())
        EdTerminalPrint("\033[31m");
    EdTerminalPrint("\033[7m");
    // SCursor has put the display at row VHeight + 1 in font heights, which need not be the key
    // bar's row, so the display position is set again.
    DisplayAtKeyRow();
    EdTerminalPrint(text);
    VA470PutS(text, 0x000000, kMessageColour);
    if (ColourCoding())
        EdTerminalPrint("\033[37m");
    EdTerminalPrint("\033[0m\033[K");
    VA470Display(DisplayOp::ClearRowEnd);
    PositionCursor(txtp);
    drawstatusline = 1;
}

void GetInputString(const char* prompt)
{
    SCursor(0, VHeight + 1);
    EdTerminalPrint(prompt);
    DisplayAtKeyRow();
    DisplayPutS(prompt);
    // Kept in pixels, because blanking the rest of the row moves the text position on.
    const int prompt_x = CurrentX;
    for (int i = static_cast<int>(std::strlen(prompt)); i < VWidth; ++i) {
        EdTerminalPutc(' ');
        EdDisplayChar(' ');
    }
    char sequence[24];
    std::snprintf(sequence, sizeof sequence, "\033[%d;%dH", VHeight + 2, static_cast<int>(std::strlen(prompt)) + 1);
    EdTerminalPrint(sequence);
    VA470Cursor(prompt_x, EdKeyRowY());

    int length = 0;
    EdInput[0] = 0;
    for (;;) {
        const int key = KXgetchar();
        if (key == '\r' || key == '\n')
            break;
        if (key == kKeyPrintScreen || key == ControlKey('\\')) {
            ScreenShot();
            continue;
        }
        // These keys discard what was typed and become the whole answer, which InputIsKey
        // recognises.
        if (key == kKeyF3 || key == kKeyShiftF3 || key == kKeyEscape) {
            EdInput[0] = static_cast<char>(key);
            length = 1;
            break;
        }
        if (key == kKeyBackspace && length > 0) {
            --length;
            EdTerminalPrint("\b \b");
            DisplayPutS("\b \b");
        } else if (IsPrintableKey(key) && length < 255) {
            // The limit of 255 leaves room for the terminator; further characters are ignored and
            // not echoed.
            EdInput[length++] = static_cast<char>(key);
            const char echo[2] = {static_cast<char>(key), 0};
            BothPrint(echo);
        }
    }
    EdInput[length] = 0;
    PrintFunctKeys(g_funct_typ);
    PositionCursor(txtp);
}

bool InputIsKey(int key)
{
    // Compared as unsigned char, because a key code above 127 is stored as a negative value where
    // char is signed.
    return static_cast<unsigned char>(EdInput[0]) == key && EdInput[1] == 0;
}

} // namespace fw
