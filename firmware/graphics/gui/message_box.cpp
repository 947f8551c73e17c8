// MSGBOX: a message with up to four buttons in the middle of the screen, over the covered controls; the program waits
// for a touch on one, while its interrupts go on running.
#include "firmware/graphics/gui/control_drawing.h"
#include "firmware/graphics/gui/controls.h"
#include "firmware/graphics/gui/touch_processing.h"
#include "firmware/graphics/shapes/shapes.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/variables.h"
#include "firmware/devices/touch/pointer.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/time/timers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace fw {
namespace {

constexpr int kMostLines = 10;
constexpr int kMostButtons = 4;
constexpr int kLineSize = 256; // 255 characters and a terminator
constexpr int kBoxRadius = 25;
// Limits the wait for a pen that was already down before the box appears; the wait after a button
// touch has no limit.
constexpr int64_t kPenUpPatienceMs = 10'000;

// A statement that does nothing, so that the statement loop looks for due interrupts behind it.
constexpr std::array<uint8_t, 6> kInterruptCheck = [] {
    std::array<uint8_t, 6> statement{};
    PutCommandToken(statement.data(), cmdENDIF);
    return statement;
}();

// Runs the BASIC interrupt routines that are due, from inside a statement. One local level deeper, so that the
// routines' statements leave this statement's temporary memory alone.
void ServiceInterrupts()
{
    // The pause keeps the waiting loops from spinning at full speed.
    sleep_ms(1);
    CheckAbort();
    // ExecuteProgram runs other statements through these same globals. They are put back
    // afterwards so that the program goes on behind the MSGBOX statement and not behind the last
    // statement of an interrupt routine.
    const Text saved_next = nextstmt, saved_cmdline = cmdline, saved_token_ptr = CmdTokenPtr;
    const int saved_token = cmdtoken;
    ++g_LocalIndex;
    ExecuteProgram(kInterruptCheck.data());
    --g_LocalIndex;
    nextstmt = saved_next;
    cmdline = saved_cmdline;
    CmdTokenPtr = saved_token_ptr;
    cmdtoken = saved_token;
    g_TempMemoryIsChanged = true;
}

void WaitForRelease()
{
    while (PenIsDown())
        ServiceInterrupts();
}

// Holds its own copies of all texts, about 3.5 KB on the stack of fun_msgbox. It has to be filled
// in order: lines and captions with their counts first, then Layout, and only then does Button
// give usable rectangles.
struct MessageBox {
    std::array<std::array<char, kLineSize>, kMostLines> lines{};
    std::array<std::array<char, kLineSize>, kMostButtons> captions{};
    int line_count = 0;
    int button_count = 0;
    int button_width = 0, buttons_width = 0;
    Rect box{};

    // Places button k in a centred row, two characters apart and two text lines high. On a screen
    // 320 wide with a font 8 wide, two buttons of 32 make a row of 80, so they start at 120 and
    // 168. Drawing and hit test share this.
    Rect Button(int k) const
    {
        const int fw = gui_font_width, fh = gui_font_height;
        const int x = HRes / 2 - buttons_width / 2 + k * (button_width + 2 * fw);
        return {x, box.bottom - 3 * fh, x + button_width, box.bottom - fh};
    }
};

// Text beyond 255 characters is cut, which leaves room for the terminator that strlen and the
// printing rely on.
void CopyLine(std::array<char, kLineSize>& line, std::string_view text)
{
    text = text.substr(0, kLineSize - 1);
    std::memcpy(line.data(), text.data(), text.size());
    line[text.size()] = 0;
}

// Lines split at "~"; what follows a tenth is dropped.
void SplitMessage(MessageBox& m, std::string_view message)
{
    // There is at least one line, even for an empty message, and neighbouring separators give
    // empty lines: "A~~B" becomes "A", "" and "B". The count is tested after the copy, so the
    // array is never written past its tenth line.
    for (;;) {
        const size_t end = message.find('~');
        CopyLine(m.lines[m.line_count++], message.substr(0, end));
        if (end == std::string_view::npos || m.line_count == kMostLines)
            return;
        message.remove_prefix(end + 1);
    }
}

// All buttons get the width of the longest caption plus two characters. "Yes" and "No" with a font
// 8 wide give 40 each and a row of 40 + 40 + 16 = 96.
void Layout(MessageBox& m)
{
    const int fw = gui_font_width, fh = gui_font_height;
    size_t longest_caption = 0, longest_line = 0;
    for (int k = 0; k < m.button_count; ++k)
        longest_caption = std::max(longest_caption, std::strlen(m.captions[k].data()));
    for (int k = 0; k < m.line_count; ++k)
        longest_line = std::max(longest_line, std::strlen(m.lines[k].data()));
    m.button_width = fw * static_cast<int>(longest_caption + 2);
    m.buttons_width = m.button_width * m.button_count + 2 * fw * (m.button_count - 1);
    // Half the width and half the height, measured from the screen centre. A 20-character line at
    // 8 pixels gives (160 + 32) / 2 = 96. Two lines at font height 12 give 3 + 12 * 7 / 2 = 45, so
    // the box is 90 high and holds the text, a gap and the buttons.
    const int o = (std::max(fw * static_cast<int>(longest_line), m.buttons_width) + 4 * fw) / 2;
    const int u = fh / 4 + fh * (m.line_count + 5) / 2;
    m.box = {HRes / 2 - o, VRes / 2 - u, HRes / 2 + o, VRes / 2 + u};
}

// A pressed button has its caption moved two pixels right and down, together with the inverted
// edge.
void DrawButton(const MessageBox& m, int k, bool pressed)
{
    const Rect r = m.Button(k);
    DrawBasicButton(r.left, r.top, r.right, r.bottom, 4, !pressed, gui_fcolour, 0);
    const int shift = pressed ? 2 : 0;
    GUIPrintString((r.left + r.right) / 2 + shift, (r.top + r.bottom) / 2 + shift, gui_font,
                   {Horizontal::Centre, Vertical::Middle}, gui_bcolour, gui_fcolour, m.captions[k].data());
}

void Show(const MessageBox& m)
{
    CursorHide();
    // The controls are dealt with before the box is drawn; the other way round their redraw could
    // paint over it.
    PopUpRedrawAll(0, true);
    DrawRBox(m.box.left, m.box.top, m.box.right, m.box.bottom, kBoxRadius, gui_fcolour, gui_bcolour);
    for (int k = 0; k < m.line_count; ++k)
        GUIPrintString(HRes / 2, m.box.top + gui_font_height * (k + 1), gui_font, {Horizontal::Centre}, gui_fcolour,
                       gui_bcolour, m.lines[k].data());
    for (int k = 0; k < m.button_count; ++k)
        DrawButton(m, k, false);
}

// Returns -1 both when there is no pen and when it is beside the buttons, so fun_msgbox simply
// goes on polling. Edges count as part of the button.
int TouchedButton(const MessageBox& m)
{
    int x, y;
    if (!PenPosition(x, y))
        return -1;
    for (int k = 0; k < m.button_count; ++k) {
        const Rect r = m.Button(k);
        if (r.left <= x && x <= r.right && r.top <= y && y <= r.bottom)
            return k;
    }
    return -1;
}

} // namespace

// MSGBOX(message, button [, button ...]): the number of the button touched, from 1
void fun_msgbox()
{
    CheckControlTable();
    if (PointerIsEmulated())
        error("MsgBox needs a real touch or mouse — cursor cannot be steered while MsgBox is open");
    // One argument more than the buttons, for the message; at least one button is required, or the
    // box could not be left.
    const Arguments args(ep, kMostButtons + 1);
    if (args.size() < 2)
        error("Argument count");
    MessageBox m;
    SplitMessage(m, args.String(0));
    m.button_count = args.size() - 1;
    for (int k = 0; k < m.button_count; ++k)
        CopyLine(m.captions[k], args.String(k + 1));
    Layout(m);

    // A pen still down from an earlier touch could otherwise press a button the moment the box
    // appears. After ten seconds the box is shown regardless.
    const int64_t give_up = mSecTimer + kPenUpPatienceMs;
    while (PenIsDown() && mSecTimer < give_up)
        ServiceInterrupts();
    Show(m);
    int button;
    // The pen is polled directly, without the events of ProcessTouch. Interrupts are serviced
    // before every look, so they go on running however long the user takes.
    for (;;) {
        ServiceInterrupts();
        if ((button = TouchedButton(m)) >= 0)
            break;
    }
    DrawButton(m, button, true);
    ClickTimer = ClickTimer + 3;
    // The button stays drawn as pressed until the pen lifts, and only then is the box erased and
    // the controls brought back.
    WaitForRelease();
    DrawRBox(m.box.left, m.box.top, m.box.right, m.box.bottom, kBoxRadius, gui_bcolour, gui_bcolour);
    PopUpRedrawAll(0, false);
    // Buttons are counted from 0 inside and from 1 in BASIC.
    ReturnInteger(button + 1);
}

} // namespace fw
