// The editing loop: every key's action on the buffer and the cursor.

#include <algorithm>
#include <utility>

#include "firmware/devices/touch/gestures.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/pictures/screen_shot.h"
#include "firmware/graphics/text/display_console.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/storage/editor/colour_coding.h"
#include "firmware/storage/editor/editor_commands.h"
#include "firmware/storage/editor/editor_mouse.h"
#include "firmware/storage/editor/editor_screen.h"
#include "firmware/storage/editor/editor_session.h"
#include "firmware/storage/editor/editor_state.h"
#include "firmware/storage/editor/key_queue.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/time/routine_checks.h"
#include "firmware/video/refresh_servant.h"

namespace fw {

// The key being carried out stays at the head until Dispatch returns, so actions can queue
// follow-up keys behind it, and a size of 1 means that nothing else waits.
constinit EditKeyQueue EdKeys;

namespace {

constexpr int kPollsBeforeStatus = 5000;
constexpr int kScrollContext = 3; // lines kept in view above and below the cursor
constexpr int kEdgeMargin = 4;    // columns kept in view at the right when the line scrolls sideways

// Taken from the queue, so keys that an action pushed count as well. Home and End use it to notice
// a second press.
constinit int previous_key = 0;
constinit uint8_t saved_break_key = 0;

// Never 0, because callers divide by it.
int TabWidth()
{
    return Option.Tab > 0 ? Option.Tab : 2;
}

int CursorLine()
{
    return edy + cury;
}

int ColumnOf(const char* p)
{
    return static_cast<int>(p - LineStartOf(const_cast<char*>(p)));
}

void RedrawLine()
{
    SCursor(0, cury);
    printLine(CursorLine());
    PositionCursor(txtp);
}

// Redraws from the cursor's column, which is all a change there can alter without colours.
void RedrawLineFrom(int text_column)
{
    // A column scrolled off to the left gives a negative number, so column 3 with edx at 10
    // redraws from 0.
    SCursor(std::max(text_column - edx, 0), cury);
    printLine(CursorLine());
    PositionCursor(txtp);
}

void RedrawWindow()
{
    printScreen();
    PositionCursor(txtp);
}

// Puts the cursor on `line` at `column` or the line's end, scrolling sideways so that it can be seen.
void PlaceOnLine(int line, int column)
{
    char* start = FindLineStart(line);
    const int length = static_cast<int>(LineEndOf(start) - start);
    column = std::min(column, length);
    txtp = start + column;
    // With VWidth at 80 and column 100, wanted is 24 and the cursor stands at 76. The line keeps
    // its present scroll if the cursor can be seen there, unless the column needs no scrolling at
    // all.
    const int wanted = column >= VWidth ? column - (VWidth - kEdgeMargin) : 0;
    if (wanted != edx && (column - edx < 0 || column - edx >= VWidth || wanted == 0)) {
        edx = wanted;
        SCursor(0, line - edy);
        printLine(line);
    }
}

void VerticalMove(int direction)
{
    const int line = LineNumberOf(txtp);
    // tempx holds the screen column from before a run of Up and Down, so the cursor can pass a
    // short line and return to its column. The sum is taken before edx is cleared, as it needs
    // both.
    const int column = tempx + edx;
    if (edx != 0) {
        edx = 0;
        RedrawLine();
    }
    const int target = line + direction;
    if (target < 0 || target >= nbrlines) {
        PositionCursor(txtp);
        return;
    }
    // Near an edge the text moves instead of the cursor. With VHeight at 24, Down scrolls from row
    // 21 on while lines remain below the window; otherwise the cursor's row changes.
    if (direction < 0 && cury < kScrollContext && edy > 0) {
        PlaceOnLine(target, column);
        ScrollDown();
    } else if (direction > 0 && cury >= VHeight - kScrollContext && edy + VHeight < nbrlines) {
        PlaceOnLine(target, column);
        Scroll();
    } else {
        cury += direction;
        PlaceOnLine(target, column);
    }
    PositionCursor(txtp);
    PrintStatus();
}

void ScrollLeftIfNeeded()
{
    if (edx > 0 && curx < kEdgeMargin) {
        --edx;
        RedrawLine();
    }
}

void ScrollRightIfNeeded()
{
    if (curx >= VWidth - kEdgeMargin) {
        ++edx;
        RedrawLine();
    }
}

void Left()
{
    if (txtp == EdBuff)
        return;
    // The loop runs Up and then End, which lands behind the last character of the line above. Up
    // in between keeps End from counting as a second press.
    if (txtp[-1] == '\n') {
        EdKeys.Push(kKeyUp);
        EdKeys.Push(kKeyEnd);
        return;
    }
    --txtp;
    ScrollLeftIfNeeded();
    PositionCursor(txtp);
    PrintStatus();
}

void Right()
{
    if (*txtp == 0)
        return;
    // Home sets the column to 0 and the loop then copies it to tempx, so Down arrives at the next
    // line's start.
    if (*txtp == '\n') {
        EdKeys.Push(kKeyHome);
        EdKeys.Push(kKeyDown);
        return;
    }
    ++txtp;
    PositionCursor(txtp);
    ScrollRightIfNeeded();
    PositionCursor(txtp);
    PrintStatus();
}

void Delete()
{
    const char removed = *txtp;
    if (removed == 0)
        return;
    const bool comment = (removed == '/' || removed == '*') &&
                         ((txtp > EdBuff && (txtp[-1] == '/' || txtp[-1] == '*')) || txtp[1] == '/' || txtp[1] == '*');
    EditRemove(txtp, 1);
    TextChanged = 1;
    if (removed == '\n') {
        --nbrlines;
        edx = 0;
        const int column = ColumnOf(txtp);
        if (column >= VWidth)
            edx = column - (VWidth - kEdgeMargin);
        RedrawWindow();
    } else if (comment && ColourCoding()) {
        RedrawWindow();
    } else {
        RedrawLineFrom(ColumnOf(txtp));
    }
    PrintStatus();
}

void Home()
{
    // The second press in a row goes to the start of the text. Clearing the screen wipes the key
    // bar too, hence the call that draws it again.
    if (previous_key == kKeyHome || previous_key == ControlKey('U')) {
        txtp = EdBuff;
        curx = cury = edx = edy = 0;
        EdTerminalPrint("\033[2J\033[H");
        VA470Display(DisplayOp::Clear);
        printScreen();
        PrintFunctKeys(KeyBar::Edit);
    } else {
        txtp = LineStartOf(txtp);
        if (edx != 0) {
            edx = 0;
            RedrawLine();
        }
    }
    PositionCursor(txtp);
    PrintStatus();
}

void End()
{
    if (previous_key == kKeyEnd || previous_key == ControlKey('K')) {
        txtp = FindLineStart(nbrlines - 1);
        if (nbrlines >= VHeight) {
            edy = nbrlines - VHeight + 1;
            edx = 0;
            printScreen();
        }
    }
    txtp = LineEndOf(txtp);
    const int length = ColumnOf(txtp);
    const int wanted = length >= VWidth ? length - (VWidth - kEdgeMargin) : 0;
    if (wanted != edx) {
        edx = wanted;
        RedrawLine();
    }
    PositionCursor(txtp);
    PrintStatus();
}

void PageUp()
{
    // With the window already at the top, two Homes reach the start of the text: the second finds
    // the first in previous_key.
    if (edy == 0) {
        EdKeys.Push(kKeyHome);
        EdKeys.Push(kKeyHome);
        return;
    }
    const int step = std::min(edy, VHeight);
    const int column = curx + edx;
    // Window and cursor move by the same step, so the cursor keeps its row. edy goes first because
    // PlaceOnLine derives the row from it.
    edy -= step;
    PlaceOnLine(LineNumberOf(txtp) - step, column);
    RedrawWindow();
    PrintStatus();
}

void PageDown()
{
    if (edy + VHeight + 1 >= nbrlines) {
        EdKeys.Push(kKeyEnd);
        EdKeys.Push(kKeyEnd);
        return;
    }
    // With 100 lines, 24 rows and edy at 74, min(98, 76) gives a step of 2. At edy 75 the test
    // above has already turned the key into two Ends.
    const int step = std::min(edy + VHeight, nbrlines - VHeight) - edy;
    const int column = curx + edx;
    edy += step;
    PlaceOnLine(LineNumberOf(txtp) + step, column);
    RedrawWindow();
    PrintStatus();
}

void Backspace()
{
    if (txtp == EdBuff)
        return;
    // Joins the lines with three queued keys: up, to the end, and delete the line break there.
    if (txtp[-1] == '\n') {
        EdKeys.Push(kKeyUp);
        EdKeys.Push(kKeyEnd);
        EdKeys.Push(kKeyDelete);
        return;
    }
    const char* start = LineStartOf(txtp);
    const bool only_spaces = std::all_of(start, const_cast<const char*>(txtp), [](char c) { return c == ' '; });
    if (only_spaces) {
        // Indentation goes back to the last tab stop: with a width of 4, column 7 removes 3 blanks
        // and column 8 removes 4. The cursor moves first, and the queued Deletes then take the
        // blanks ahead of it.
        int count = static_cast<int>(txtp - start) % TabWidth();
        if (count == 0)
            count = TabWidth();
        txtp -= count;
        EdKeys.PushRepeated(kKeyDelete, count);
        PositionCursor(txtp);
        ScrollLeftIfNeeded();
        return;
    }
    ScrollLeftIfNeeded();
    --txtp;
    PositionCursor(txtp);
    EdKeys.Push(kKeyDelete);
}

void Enter()
{
    // The indentation is copied only at a line's end with no other key waiting, since pasted text
    // brings its own blanks. It is counted before the insertion, which moves txtp off the old
    // line, and the queued blanks are typed after it.
    if ((*txtp == '\n' || *txtp == 0) && txtp != EdBuff && EdKeys.size() == 1) {
        const char* start = LineStartOf(txtp);
        int indent = 0;
        while (start[indent] == ' ')
            ++indent;
        for (int i = 0; i < indent && EdKeys.Push(' '); ++i) {
        }
    }
    if (!editInsertChar('\n'))
        return;
    ++nbrlines;
    TextChanged = 1;
    if (cury == VHeight - 1)
        ++edy;
    edx = 0;
    RedrawWindow();
    PrintStatus();
}

void Type(char c)
{
    TextChanged = 1;
    const int column = ColumnOf(txtp);
    bool comment = false;
    // A line break or the terminator must survive overwriting, so there the character is inserted
    // instead.
    if (!insert && *txtp != '\n' && *txtp != 0) {
        *txtp = c;
        const char before = txtp > EdBuff ? txtp[-1] : 0, after = txtp[1];
        comment = (c == '*' && (before == '/' || after == '/')) || (c == '/' && (before == '*' || after == '*'));
        ++txtp;
    } else if (!editInsertChar(c, &comment)) {
        return;
    }
    PositionCursor(txtp);
    if (curx >= VWidth - kEdgeMargin) {
        ++edx;
        RedrawLine();
    } else {
        RedrawLineFrom(column);
    }
    if (comment && ColourCoding())
        RedrawWindow();
    PrintStatus();
}

void Paste()
{
    if (!EdClipboard[0]) {
        editDisplayMsg(" CLIPBOARD IS EMPTY ");
        return;
    }
    // Marked as literal so that a control code in the text is typed, not obeyed. The cast keeps a
    // character above 127 from spreading its sign into the flag bits.
    for (const char* p = EdClipboard; *p && EdKeys.Push(kLiteralKey | static_cast<uint8_t>(*p)); ++p) {
    }
}

// A click or a tap on the character cell at column `x`, row `y` of the text window.
void PlaceCursorAtCell(int x, int y)
{
    if (x < 0 || x >= VWidth || y < 0 || y >= VHeight)
        return;
    const int line = std::min(edy + y, nbrlines - 1);
    cury = line - edy;
    PlaceOnLine(line, x + edx);
    PositionCursor(txtp);
    PrintStatus();
}

void MouseClick()
{
    // The report's bytes have to be read in this order: button, column, row. A byte of 33 stands
    // for the first cell, so 43 gives 10.
    const int b = KXInkey(), x = KXInkey() - 33, y = KXInkey() - 33;
    if ((b & ~4) == 0x61)
        EdKeys.Push(kKeyUp);
    else if ((b & ~4) == 0x60)
        EdKeys.Push(kKeyDown);
    else if (b == 0x20)
        PlaceCursorAtCell(x, y);
}

// A USB mouse's buttons, while no key came: the left one clicks, the others stand for F4 and F5.
int PollMouseButtons()
{
    const EditorMouseEvent mouse = PollEditorMouse();
    switch (mouse.kind) {
    case EditorMouseEvent::Kind::Left:
        ShowCursor(false);
        PlaceCursorAtCell(mouse.column, mouse.row);
        return kNoKey;
    case EditorMouseEvent::Kind::Right: return kKeyF4;
    case EditorMouseEvent::Kind::Middle: return kKeyF5;
    default: return kNoKey;
    }
}

// On the HDMI boards a touch screen moves through the text: a swipe stands for a key, and a tap above the reserved
// bottom of the screen places the cursor on the character tapped.
int TouchKey()
{
    if constexpr (!kEdition.has_hdmi)
        return kNoKey;
    static constexpr int kSwipeKeys[] = {kNoKey, kKeyHome, kKeyEnd, kKeyPageUp, kKeyPageDown};
    // Reading clears the swipe, so it counts once. The swipe constants index the table above, so
    // its order has to follow theirs.
    const int direction = std::exchange(touch_swipe_dir, kNoSwipe);
    if (direction >= kSwipeLeft && direction <= kSwipeDown)
        return kSwipeKeys[direction];
    if (std::exchange(touch_tap, 0) == 0 || gui_font_width <= 0 || gui_font_height <= 0)
        return kNoKey;
    const int bottom = VRes - VRes * OptionVResreserved / 100;
    if (touch_last_tap_y < bottom)
        PlaceCursorAtCell(touch_last_tap_x / gui_font_width, touch_last_tap_y / gui_font_height);
    return kNoKey;
}

// Returns true when the editor is to be left.
bool Escape()
{
    // A mouse report begins with the Escape character as well, so its remaining bytes get time to
    // arrive before the key is taken as a wish to leave.
    sleep_ms(50);
    routinechecks();
    if (EdMouseReport()) {
        MouseClick();
        return false;
    }
    if (TextChanged) {
        GetInputString("Exit and discard all changes (Y/N): ");
        if (EdInput[0] != 'Y' && EdInput[0] != 'y')
            return false;
    }
    return EdLeaveEditor(EdLeave::Discard);
}

// These are the replace keys of Dispatch. Any other key read from the user clears EdReplaceArmed,
// so a replace key added there belongs here too.
bool IsReplaceKey(int key)
{
    return key == kKeyF7 || key == kKeyF8 || key == kKeyShiftF4 || key == kKeyShiftF5 || key == ControlKey('F');
}

// Carries out one key; true when the editor is left.
bool Dispatch(int key)
{
    if (key & kLiteralKey) {
        const char c = static_cast<char>(key & 0xFF);
        if (c == '\n')
            Enter();
        else
            Type(c);
        return false;
    }
    // FullScreenEditor has cleared BreakKey, so the user's break key arrives as an ordinary key
    // and acts as Escape here. A saved value of 0 means there is none.
    if (saved_break_key && key == saved_break_key)
        key = kKeyEscape;
    switch (key) {
    case kKeyUp: case ControlKey('E'): VerticalMove(-1); break;
    case kKeyDown: case ControlKey('X'): VerticalMove(+1); break;
    case kKeyLeft: case ControlKey('S'): Left(); break;
    case kKeyRight: case ControlKey('D'): Right(); break;
    case kKeyInsert: case ControlKey('N'): insert ^= 1; PrintStatus(); break;
    case kKeyDelete: case ControlKey(']'): Delete(); break;
    case kKeyHome: case ControlKey('U'): Home(); break;
    case kKeyEnd: case ControlKey('K'): End(); break;
    case kKeyPageUp: case ControlKey('P'): PageUp(); break;
    case kKeyPageDown: case ControlKey('L'): PageDown(); break;
    case kKeyBackspace: Backspace(); break;
    case kKeyEnter: case kKeyLineFeed: Enter(); break;
    case kKeyEscape: return Escape();
    case kKeyF1: case ControlKey('Q'): return EdLeaveEditor(EdLeave::Save);
    case kKeyF2: case ControlKey('W'): return EdLeaveEditor(EdLeave::SaveAndRun);
    case kKeyF3: case ControlKey('R'): EdFind(true); break;
    case kKeyF4: case ControlKey('T'): MarkMode(); break;
    case kKeyF5: case ControlKey('V'): case ControlKey('Y'): Paste(); break;
    case kKeyF6: case kKeyShiftF3: case ControlKey('G'): EdFind(false); break;
    case kKeyF7: case kKeyShiftF4: case ControlKey('F'): EdReplace(true); break;
    case kKeyF8: case kKeyShiftF5: EdReplace(false); break;
    case kKeyF9: case ControlKey('O'): EdImport(); break;
    case kKeyF10: case ControlKey('B'): EdExportClipboard(); break;
    case kKeyF12: case ControlKey('A'): Beautify(); break;
    default:
        if (IsPrintableKey(key))
            Type(static_cast<char>(key));
        break;
    }
    return false;
}

int WaitForKey()
{
    for (int polls = 0;; ++polls) {
        ShowCursor(true);
        // The editor turns automatic refresh off, which would leave a buffered panel showing nothing of it.
        RefreshBufferedPanel();
        const int key = KXInkey();
        // Handled ahead of the queue, so a screen shot does not touch previous_key. The cursor is
        // hidden first to stay out of the picture.
        if (key == kKeyPrintScreen || key == ControlKey('\\')) {
            ShowCursor(false);
            ScreenShot();
            continue;
        }
        if (key != kNoKey) {
            ShowCursor(false);
            return key;
        }
        if constexpr (kEditorHasMouseCells) {
            if (const int button = PollMouseButtons(); button != kNoKey) {
                ShowCursor(false);
                return button;
            }
        }
        if (const int touched = TouchKey(); touched != kNoKey) {
            ShowCursor(false);
            return touched;
        }
        // Equality, not a range, draws the status once in a wait, after 5000 passes without a key.
        if (polls == kPollsBeforeStatus)
            PrintStatus();
        if (CurrentLinePtr) // at the prompt, asking for a key has idled already
            host_idle();
    }
}

} // namespace

// txtp and the window position are used as found, so the caller has to set them along with the
// buffer. BreakKey is cleared on entry and put back on return.
void FullScreenEditor()
{
    saved_break_key = BreakKey;
    BreakKey = 0;
    EdKeys.Clear();
    previous_key = 0;
    EdReplaceArmed = false;
    EdClipboard[0] = 0;
    TextChanged = 0;
    insert = 1;
    printScreen();
    PositionCursor(txtp);
    PrintStatus();
    for (;;) {
        const int key = WaitForKey();
        EdKeyNow = key;
        if (drawstatusline) {
            drawstatusline = 0;
            PrintFunctKeys(KeyBar::Edit);
            PrintStatus();
        }
        // Tab becomes blanks up to the next stop: with a width of 4, column 5 queues 3 and column
        // 8 queues 4.
        if (key == kKeyTab)
            EdKeys.PushRepeated(' ', TabWidth() - (curx + edx) % TabWidth());
        else
            EdKeys.Push(key);
        if (!IsReplaceKey(key))
            EdReplaceArmed = false;
        // The keys may redraw the cells under the mouse, so the mouse gives them their colours back first.
        if constexpr (kEditorHasMouseCells)
            HideEditorMouse();
        // Runs the queue dry before the next read, so keys pushed by an action finish as part of
        // the key that caused them.
        while (!EdKeys.empty()) {
            const int queued = EdKeys.Head();
            if (Dispatch(queued)) {
                BreakKey = saved_break_key;
                return;
            }
            // Up and Down leave tempx alone, or a short line on the way would shorten the column
            // they aim for.
            if (queued != kKeyUp && queued != kKeyDown && queued != ControlKey('E') && queued != ControlKey('X'))
                tempx = curx;
            previous_key = queued;
            EdKeys.DropHead();
        }
    }
}

// The break key that was in force when the editor started, for its leaving.
uint8_t EditorBreakKey()
{
    return saved_break_key;
}

} // namespace fw
