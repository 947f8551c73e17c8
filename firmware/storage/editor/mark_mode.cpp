// Mark mode: a range between the cursor where it started and a moving position, to cut, copy, delete or export.

#include <algorithm>
#include <cstring>

#include "firmware/graphics/display.h"
#include "firmware/graphics/text/display_console.h"
#include "firmware/graphics/text/text.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/graphics/pictures/screen_shot.h"
#include "firmware/storage/editor/colour_coding.h"
#include "firmware/storage/editor/editor_commands.h"
#include "firmware/storage/editor/editor_mouse.h"
#include "firmware/storage/editor/editor_screen.h"
#include "firmware/storage/editor/editor_state.h"
#include "firmware/storage/editor/key_queue.h"
#include "firmware/system/console/console.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/sim/runtime/clocks.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

// Columns kept free at the right edge: with VWidth 80, a marked end at window column 76 or beyond
// scrolls the text until it stands at 75.
constexpr int kEdgeMargin = 4;
constexpr int kMarkBackground = 0x0000FF;

// Set after an export, so that Leave shows EdMsg again once its redraw of the text and key bar is
// done.
constinit bool EdMsgAfterMark = false;

// One line of the window, with the part inside [low, high) in reverse video.
void DrawMarkedLine(int line, const char* low, const char* high)
{
    SCursor(0, line - edy);
    LineState state;
    // The state says whether the line begins inside a comment or a string; the colouring is primed
    // with it before the first character, as this line is drawn without the ones above it.
    const char* p = findLine(line, &state);
    const bool colours = ColourCoding();
    const bool plain = state == LineState::Ordinary || state == LineState::InString;
    multilinecomment = state == LineState::BlockComment ? 1 : 0;
    ResetColour(true);
    if (state == LineState::InString)
        ColourStartString(true);
    else if (!plain)
        ColourStartComment(true);
    // Characters hidden at the left still pass through the colouring, so a word or string that
    // begins there has its right colour at column 0.
    for (int skipped = 0; skipped < edx && *p && *p != '\n'; ++p, ++skipped)
        if (plain)
            SetColour(p, false);
    // These globals are changed for each character below and must be put back before returning.
    const int fc = gui_fcolour, bc = gui_bcolour;
    EdTerminalPutc('\r');
    if (colours)
        EdTerminalPrint(TerminalColour(EdCurrentColour));
    bool marked = false;
    for (int room = VWidth; room > 0 && *p && *p != '\n'; --room, ++p) {
        const bool inside = p >= low && p < high;
        if (plain)
            SetColour(p, false);
        if (inside != marked) {
            marked = inside;
            // The sequence that ends the mark resets the text colour too, which is why the colour
            // is sent again for each character below.
            EdTerminalPrint(marked ? (colours ? "\033[44m" : "\033[0m\033[7m") : "\033[0m");
        }
        if (colours)
            EdTerminalPrint(TerminalColour(EdCurrentColour));
        gui_bcolour = inside ? (colours ? kMarkBackground : 0xFFFFFF) : bc;
        gui_fcolour = inside && !colours ? 0x000000 : (colours ? EdCurrentColour : fc);
        EdTerminalPutc(*p);
        EdDisplayMarkedChar(*p, inside);
    }
    gui_fcolour = fc;
    gui_bcolour = bc;
    // Attributes are reset before the clear, so that the erased rest of the row does not take on
    // the mark's background.
    EdTerminalPrint("\033[0m\033[K");
    VA470Display(DisplayOp::ClearRowEnd);
    multilinecomment = 0;
    ResetColour(false);
}

// Run draws the range, then feeds keys to Handle until one of them ends the session. The anchor
// stays put while keys and clicks move the other end. Both are plain pointers into EdBuff, which
// holds because the text is changed only by Remove, and the session is left straight after it.
class MarkSession {
public:
    MarkSession() : anchor_(txtp), moving_(txtp), saved_{curx, cury, edx, edy} {}

    void Run()
    {
        PrintFunctKeys(KeyBar::Mark);
        Draw();
        for (;;) {
            const int key = NextKey();
            // Taken before a message is cleared from the key bar, so that the picture still shows
            // it.
            if (key == kKeyPrintScreen || key == ControlKey('\\')) {
                ScreenShot();
                continue;
            }
            if (drawstatusline) {
                drawstatusline = 0;
                PrintFunctKeys(KeyBar::Mark);
            }
            if (Handle(key))
                return;
        }
    }

private:
    // A key; where a USB mouse shows its cell, a left press moves the marked end there and the right and middle
    // buttons stand for F4 (cut) and F5 (copy).
    int NextKey()
    {
        if constexpr (!kEditorHasMouseCells) {
            return KXgetchar();
        } else {
            for (;;) {
                ShowCursor(true);
                const int key = KXInkey();
                // The mouse is asked only when no key is waiting, so typed keys go first.
                const EditorMouseEvent mouse = key == kNoKey ? PollEditorMouse() : EditorMouseEvent{};
                if (key != kNoKey || mouse.kind != EditorMouseEvent::Kind::None) {
                    ShowCursor(false);
                    HideEditorMouse();
                }
                if (key != kNoKey)
                    return key;
                switch (mouse.kind) {
                case EditorMouseEvent::Kind::Left:
                    MoveTo(mouse.column, mouse.row);
                    Draw();
                    break;
                case EditorMouseEvent::Kind::Right: return kKeyF4;
                case EditorMouseEvent::Kind::Middle: return kKeyF5;
                default: break;
                }
                if (CurrentLinePtr)
                    host_idle();
            }
        }
    }

    void MoveTo(int column, int row)
    {
        if (column < 0 || column >= VWidth || row < 0 || row >= VHeight)
            return;
        char* start = FindLineStart(std::min(edy + row, nbrlines - 1));
        moving_ = start + std::min<ptrdiff_t>(column + edx, LineEndOf(start) - start);
    }

    // The moving end may lie on either side of the anchor. The character at High is not part of
    // the range, so the range is empty until the end moves.
    const char* Low() const { return std::min(anchor_, moving_); }
    const char* High() const { return std::max(anchor_, moving_); }

    // Keeps the moving position in the window, then draws the window with the range.
    void Draw()
    {
        const int line = LineNumberOf(moving_);
        if (line < edy)
            edy = line;
        else if (line >= edy + VHeight)
            edy = line - VHeight + 1;
        const int column = static_cast<int>(moving_ - LineStartOf(moving_));
        if (column < edx)
            edx = column;
        else if (column - edx >= VWidth - kEdgeMargin)
            edx = column - (VWidth - kEdgeMargin) + 1;
        for (int row = 0; row < VHeight; ++row) {
            if (edy + row < nbrlines) {
                DrawMarkedLine(edy + row, Low(), High());
            } else {
                SCursor(0, row);
                EdTerminalPrint("\033[K");
                VA470Display(DisplayOp::ClearRowEnd);
            }
        }
        // Drawing the rows moved the screen cursor, so it is set last.
        PositionCursor(moving_);
    }

    void MoveVertically(int direction)
    {
        const int line = LineNumberOf(moving_) + direction;
        if (line < 0 || line >= nbrlines)
            return;
        const int column = static_cast<int>(moving_ - LineStartOf(moving_));
        char* start = FindLineStart(line);
        // The column is taken afresh at each step and tempx is not used: going from column 20
        // through a line of 5 characters leaves the position at column 5 on the lines after it.
        moving_ = std::min(start + column, LineEndOf(start));
    }

    void Page(int direction)
    {
        const int line = LineNumberOf(moving_);
        // On the first line paging up goes to the start of the text, and on the last line paging
        // down goes to that line's end, so the range can reach both ends of the text.
        if (direction < 0 && line == 0) {
            moving_ = EdBuff;
            return;
        }
        if (direction > 0 && line >= nbrlines - 1) {
            moving_ = LineEndOf(moving_);
            return;
        }
        const int target = std::clamp(line + direction * VHeight, 0, nbrlines - 1);
        edy = std::clamp(edy + direction * VHeight, 0, std::max(nbrlines - VHeight, 0));
        const int column = static_cast<int>(moving_ - LineStartOf(moving_));
        char* start = FindLineStart(target);
        moving_ = std::min(start + column, LineEndOf(start));
    }

    bool Copy()
    {
        const int length = static_cast<int>(High() - Low());
        // Too long a range is refused whole, not cut. Exactly kClipboardSize characters fit, since
        // the array has one more byte for the terminator.
        if (length > kClipboardSize) {
            editDisplayMsg(" MARKED TEXT EXCEEDS BUFFER SIZE");
            return false;
        }
        std::memcpy(EdClipboard, Low(), length);
        EdClipboard[length] = 0;
        return true;
    }

    void Remove()
    {
        char* low = const_cast<char*>(Low());
        nbrlines -= EditRemove(low, static_cast<int>(High() - low));
        // The cursor has to go to the low end: the anchor may have been the high end, whose text
        // has now moved. This and nbrlines must be right before Leave places the window by them.
        txtp = low;
        TextChanged = 1;
    }

    // Back to edit mode with the cursor at `txtp`, the window placed around it.
    void Leave()
    {
        const int line = LineNumberOf(txtp);
        if (line < edy || line >= edy + VHeight) {
            edy = std::max(line - VHeight / 2, 0);
            if (edy + VHeight > nbrlines)
                edy = std::max(nbrlines - VHeight, 0);
        }
        cury = line - edy;
        const int column = static_cast<int>(txtp - LineStartOf(txtp));
        // With VWidth 80, column 100 gives edx 24 and curx 76, while column 79 still fits
        // unscrolled.
        edx = column >= VWidth ? column - (VWidth - kEdgeMargin) : 0;
        curx = column - edx;
        printScreen();
        PrintFunctKeys(KeyBar::Edit);
        PositionCursor(txtp);
        PrintStatus();
        if (EdMsgAfterMark) {
            EdMsgAfterMark = false;
            editDisplayMsg(EdMsg);
        }
    }

    bool Handle(int key)
    {
        switch (key) {
        case kKeyRight: case ControlKey('D'):
            // Left and right stay within the line; crossing an LF takes a vertical move.
            if (*moving_ && *moving_ != '\n')
                ++moving_;
            break;
        case kKeyLeft: case ControlKey('S'):
            if (moving_ > EdBuff && moving_[-1] != '\n')
                --moving_;
            break;
        case kKeyUp: case ControlKey('E'): MoveVertically(-1); break;
        case kKeyDown: case ControlKey('X'): MoveVertically(+1); break;
        case kKeyHome: case ControlKey('U'): moving_ = LineStartOf(moving_); break;
        case kKeyEnd: case ControlKey('K'): moving_ = LineEndOf(moving_); break;
        case kKeyPageUp: case ControlKey('P'): Page(-1); break;
        case kKeyPageDown: case ControlKey('L'): Page(+1); break;
        case kKeyF4: case ControlKey('T'): case ControlKey('B'):
            // The text is removed only once it is in the clipboard. When Copy refuses, mark mode
            // goes on with the range unchanged.
            if (!Copy())
                return false;
            Remove();
            Leave();
            return true;
        case kKeyF5: case ControlKey('Y'):
            if (!Copy())
                return false;
            txtp = anchor_;
            Leave();
            return true;
        // The clipboard is left alone here, so its size does not limit how much can be deleted.
        case kKeyDelete: case ControlKey(']'):
            Remove();
            Leave();
            return true;
        case kKeyF10:
            EdExport(Low(), High());
            EdMsgAfterMark = true;
            txtp = anchor_;
            Leave();
            return true;
        case kKeyEscape:
            // A mouse report also begins with ESC; the pause gives the bytes behind it time to
            // arrive before ESC is taken as the key itself.
            sleep_ms(50);
            if (EdMouseReport()) {
                // The three bytes left of the report, its button and position, are discarded so
                // that they do not act as keys.
                KXInkey(), KXInkey(), KXInkey();
                return false;
            }
            // Moving the end may have scrolled the window, so leaving without an action restores
            // the view from before.
            curx = saved_.curx;
            cury = saved_.cury;
            edx = saved_.edx;
            edy = saved_.edy;
            printScreen();
            PrintFunctKeys(KeyBar::Edit);
            PositionCursor(txtp);
            PrintStatus();
            return true;
        // Other keys change nothing, so the redraw below is skipped.
        default: return false;
        }
        Draw();
        return false;
    }

    char* anchor_;
    char* moving_;
    struct {
        int curx, cury, edx, edy;
    } saved_;
};

} // namespace

void MarkMode()
{
    MarkSession session;
    session.Run();
}

} // namespace fw
