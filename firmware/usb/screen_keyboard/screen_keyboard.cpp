// The on-screen keyboard of the video editions with USB host: a strip of 4 rows of 12 keys at the bottom of the
// screen, with Shift, Ctrl, Sym and Fn layers. At the prompt it shows while OPTION SCREEN KEYBOARD is set; a program
// shows it with KEYBOARD ON. A tapped key reaches the console as a USB keyboard's key does.
//
// Key index = row x 12 + column, row 0 at the bottom and column 0 at the left.
#include <algorithm>
#include <array>
#include <cstdint>

#include "firmware/devices/touch/pointer.h"
#include "firmware/graphics/colours.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/graphics/shapes/shapes.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/graphics/text/text.h"
#include "firmware/interpreter/basic.h"
#include "firmware/system/options/option_store.h"
#include "firmware/usb/usb.h"
#include "firmware/usb/usb_input.h"
#include "firmware/usb/usb_touch.h"

namespace fw {

namespace {

constexpr int kColumns = 12, kRows = 4, kKeys = kColumns * kRows;
// The modifiers lie above the byte values that keys type, and they are consecutive because
// IsModifier tests a range.
constexpr int kShift = 256, kCtrl = 257, kSym = 258, kFn = 259;
// These cells hold the modifiers in each of the five layers, so a held key keeps its meaning when
// the layer changes under the finger. Moving a caption means changing its index here.
constexpr int kShiftIndex = 12, kCtrlIndex = 2, kSymIndex = 0, kFnIndex = 1;
constexpr int kKeyGreen = 0x00FF00;
constexpr int kRadius = 10;
constexpr int kClickMs = 3;

struct Key {
    const char* caption;
    int value; // 0 for a blank cell
};
using Layer = std::array<Key, kKeys>;

// Row 0, the same in every layer. Space spans three cells.
constexpr Key kBottom[kColumns] = {{"Sym", kSym}, {"Fn", kFn}, {"Ctl", kCtrl}, {"Esc", 27}, {"Tab", 9}, {"Space", 32},
                                   {"", 0},       {"", 0},     {"<-", 130},    {"v", 129},  {"^", 128}, {"->", 131}};

// Rows 1 to 3 of a layer: twelve captions each, whose single characters are their values.
struct Rows {
    const char* top[kColumns];
    const char* middle[kColumns];
    const char* bottom[kColumns];
};

constexpr int ValueOf(const char* caption)
{
    const std::string_view text(caption);
    if (text == "Bsp")
        return 8;
    if (text == "Ent")
        return 13;
    if (text == "Del")
        return 127;
    if (text == "Sh")
        return kShift;
    if (text == "Hm")
        return 134;
    if (text == "End")
        return 135;
    if (text == "PU")
        return 136;
    if (text == "PD")
        return 137;
    if (text == "Ins")
        return 132;
    // The length test keeps the letter F out. F12 gives 144 + 12 = 156, the code a USB keyboard's
    // F12 has.
    if (text.size() > 1 && text[0] == 'F') { // F1 to F12
        int n = 0;
        for (char c : text.substr(1))
            n = n * 10 + (c - '0');
        return 144 + n;
    }
    return static_cast<uint8_t>(text[0]);
}

constexpr Layer MakeLayer(const Rows& rows)
{
    // The source lists the top row first, but indices start at the bottom: the q of the first
    // layer ends up at index 36 and Sh at 12.
    Layer layer{};
    for (int c = 0; c < kColumns; ++c) {
        layer[c] = kBottom[c];
        layer[kColumns + c] = {rows.bottom[c], ValueOf(rows.bottom[c])};
        layer[2 * kColumns + c] = {rows.middle[c], ValueOf(rows.middle[c])};
        layer[3 * kColumns + c] = {rows.top[c], ValueOf(rows.top[c])};
    }
    return layer;
}

constexpr Layer osk_alpha_lo = MakeLayer({
    {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p", "\"", "Bsp"},
    {"a", "s", "d", "f", "g", "h", "j", "k", "l", ";", "'", "Ent"},
    {"Sh", "z", "x", "c", "v", "b", "n", "m", ",", ".", "/", "Del"},
});
constexpr Layer osk_alpha_hi = MakeLayer({
    {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "\"", "Bsp"},
    {"A", "S", "D", "F", "G", "H", "J", "K", "L", ":", "'", "Ent"},
    {"Sh", "Z", "X", "C", "V", "B", "N", "M", "<", ">", "?", "Del"},
});
constexpr Layer osk_sym_lo = MakeLayer({
    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "Bsp"},
    {"`", "=", "[", "]", "\\", "\"", "'", ",", ".", "/", "+", "Ent"},
    {"Sh", "!", "@", "#", "$", "%", "^", "&", "*", "(", ")", "Del"},
});
constexpr Layer osk_sym_hi = MakeLayer({
    {"!", "@", "#", "$", "%", "^", "&", "*", "(", ")", "_", "Bsp"},
    {"~", "+", "{", "}", "|", ":", "\"", "<", ">", "?", "=", "Ent"},
    {"Sh", "!", "@", "#", "$", "%", "^", "&", "*", "(", ")", "Del"},
});
constexpr Layer osk_fn_layer = MakeLayer({
    {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "Bsp"},
    {"F12", "Hm", "End", "PU", "PD", "Ins", "Del", "\"", "`", "~", "\\", "Ent"},
    {"Sh", "<", ">", "|", ":", ";", "'", ",", ".", "/", "+", "Del"},
});

enum class State : uint8_t { Hidden, AtPrompt, ForProgram };

constinit State osk_state = State::Hidden;
constinit bool osk_dirty = false;
// The height, in percent of the screen, of the strip now painted; 0 for none. It can differ from
// OptionVResreserved after the option changes.
constinit int osk_drawn_reserved = 0;
constinit int osk_pressed = -1;
// Set by KEYBOARD OFF at the prompt and cleared by KEYBOARD ON there; while set, OSK_OnPromptIdle
// does not bring the strip back.
constinit bool osk_user_disabled = false;
constinit bool osk_shift = false, osk_ctrl = false, osk_sym = false, osk_fn = false;
// With Option.Multi, true while the first finger rests on a modifier and the second one types.
constinit bool osk_finger1_holds_modifier = false;
constinit int osk_finger2_key = -1;
constinit bool osk_finger2_was_active = false;

const Layer& CurrentLayer()
{
    // Fn has one layer, which Shift does not change.
    if (osk_fn)
        return osk_fn_layer;
    if (osk_sym)
        return osk_shift ? osk_sym_hi : osk_sym_lo;
    return osk_shift ? osk_alpha_hi : osk_alpha_lo;
}

bool IsModifier(int value)
{
    return value >= kShift && value <= kFn;
}

struct Geometry {
    int gap, strip_top, key_width, key_height;
};

// Widths take 13 gaps for 12 keys and heights 5 gaps for 4 rows, counting both edges. On a 640 x
// 480 screen with 40 percent reserved, the gap is 3, the strip starts at 288, and a key is (640 -
// 39) / 12 = 50 wide and (192 - 15) / 4 = 44 high.
Geometry Measure(int reserved)
{
    const int w = HRes, h = VRes;
    const int gap = w >= 480 ? 3 : 2;
    const int strip = h * reserved / 100;
    return {gap, h - strip, (w - 13 * gap) / 12, (strip - 5 * gap) / 4};
}

// Edges inclusive. A key followed by blank cells extends over them.
Rect KeyRect(const Geometry& g, int index)
{
    // Positions are measured from the right and bottom edges, so the pixels lost in the divisions
    // end up at the left and the top. At 640 wide, column 11 starts at 584 and column 0 at 1.
    const int row = index / kColumns, column = index % kColumns;
    const int left = (HRes - g.gap) - (12 - column) * (g.key_width + g.gap);
    const int top = (VRes - g.gap) - (row + 1) * (g.key_height + g.gap);
    int last = column;
    const Layer& layer = CurrentLayer();
    // Space in column 5 runs on over columns 6 and 7, from 266 to 422 on a screen 640 wide.
    while (last + 1 < kColumns && layer[row * kColumns + last + 1].value == 0)
        ++last;
    const int right = (HRes - g.gap) - (12 - last) * (g.key_width + g.gap) + g.key_width;
    return {int16_t(left), int16_t(top), int16_t(right), int16_t(top + g.key_height)};
}

bool IsActiveModifier(int index)
{
    return (index == kShiftIndex && osk_shift) || (index == kCtrlIndex && osk_ctrl) ||
           (index == kSymIndex && osk_sym) || (index == kFnIndex && osk_fn);
}

void DrawKey(int index)
{
    const Key& key = CurrentLayer()[index];
    // A blank cell belongs to the key on its left, and drawing it would paint over that key.
    if (key.value == 0 || OptionVResreserved == 0)
        return;
    const Geometry g = Measure(OptionVResreserved);
    const Rect r = KeyRect(g, index);
    int foreground = kWhite, background = kBlack;
    if (index == osk_pressed) {
        foreground = kBlack;
        background = kWhite;
    } else if (IsActiveModifier(index)) {
        foreground = kBlack;
        background = kKeyGreen;
    }
    DrawRBox(r.left, r.top, r.right, r.bottom, kRadius, foreground, background);
    const std::string_view caption = std::string_view(key.caption).substr(0, 7);
    // Drawing text moves the text position, which belongs to the console.
    const int16_t x = CurrentX, y = CurrentY;
    GUIPrintString((r.left + r.right) / 2, (r.top + r.bottom) / 2, gui_font, {Horizontal::Centre, Vertical::Middle},
                   foreground, background, caption);
    CurrentX = x;
    CurrentY = y;
}

void ResetModifiers()
{
    osk_shift = osk_ctrl = osk_sym = osk_fn = false;
    osk_finger1_holds_modifier = false;
}

void ReapplyFont()
{
    // Follows each change of OptionVResreserved, so that the console counts its text lines for the
    // new height.
    SetFont(gui_font);
}

int FontHeight()
{
    return std::max<int>(gui_font_height, 1);
}

void OSK_ScrollForStrip()
{
    // Reads the option itself, because callers come here before they copy it to
    // OptionVResreserved.
    const int option = Option.VResreserved;
    if (option == 0 || gui_font_height <= 0)
        return;
    int n = VRes * option / 100;
    // Rounded up to whole text lines: 192 pixels with a font 20 high scroll by 200.
    n = (n + gui_font_height - 1) / gui_font_height * gui_font_height;
    if (n <= 0)
        return;
    if (CanScrollDisplay())
        ScrollLCD(n);
    CurrentY = int16_t(std::max(CurrentY - n, 0));
}

void OSK_Erase()
{
    // Uses the height that was painted, not the present setting, so the old strip goes completely
    // even after the option has changed.
    if (osk_drawn_reserved) {
        const int top = VRes - VRes * osk_drawn_reserved / 100;
        FillRect({0, int16_t(top), int16_t(HRes - 1), int16_t(VRes - 1)}, kBlack);
        Display_Refresh();
    }
    osk_pressed = -1;
    osk_drawn_reserved = 0;
}

// The reserved rows come back from the option, with the console's line count following them.
void Reserve()
{
    // Scrolls only when no rows are reserved yet; a second KEYBOARD ON must not push the text up
    // again.
    if (OptionVResreserved == 0)
        OSK_ScrollForStrip();
    OptionVResreserved = Option.VResreserved;
    ReapplyFont();
}

int OSK_HitTest(int x, int y)
{
    const Geometry g = Measure(OptionVResreserved);
    if (y < g.strip_top)
        return -1;
    const Layer& layer = CurrentLayer();
    // Going upwards, Space is met before the blank cells and its rectangle already covers them. A
    // touch in a gap between keys gives -1.
    for (int index = 0; index < kKeys; ++index) {
        const Rect r = KeyRect(g, index);
        if (x < r.left || x > r.right || y < r.top || y > r.bottom)
            continue;
        int hit = index;
        while (layer[hit].value == 0 && hit % kColumns > 0)
            --hit;
        return layer[hit].value ? hit : -1;
    }
    return -1;
}

void RedrawAllOrKey(bool all, int index)
{
    if (all)
        OSK_DrawAll();
    else
        DrawKey(index);
}

void OSK_EmitValue(int value)
{
    // Both cases of a letter give the same control code, 99 - 96 and 67 - 64 both being 3; other
    // values pass unchanged. Ctrl itself is left set, since the second finger may type several
    // keys under it.
    if (osk_ctrl) {
        if (value >= 'a' && value <= 'z')
            value -= 96;
        else if (value >= 'A' && value <= 'Z')
            value -= 64;
    }
    USR_KEYBRD_ProcessData(value);
}

// After a key typed: Ctrl is spent, and Shift lasts one key.
void AfterKeyTyped(int index)
{
    // Taken before the flags are cleared: a spent modifier changes captions or highlights,
    // otherwise redrawing the one key is enough. Sym and Fn stay on.
    const bool changed = osk_ctrl || osk_shift;
    osk_ctrl = false;
    osk_shift = false;
    RedrawAllOrKey(changed, index);
}

void ToggleModifier(int value)
{
    switch (value) {
    case kShift: osk_shift = !osk_shift; break;
    case kSym:
        osk_sym = !osk_sym;
        if (osk_sym)
            osk_fn = false;
        break;
    case kFn:
        osk_fn = !osk_fn;
        if (osk_fn)
            osk_sym = false;
        break;
    // Ctrl selects no other layer, so its own key is all that needs drawing.
    case kCtrl: osk_ctrl = !osk_ctrl; return DrawKey(kCtrlIndex);
    default: return;
    }
    OSK_DrawAll();
}

} // namespace

bool OSK_IsActive()
{
    return osk_state != State::Hidden;
}

bool OSK_Covers(int y)
{
    return OptionVResreserved && y >= Measure(OptionVResreserved).strip_top;
}

bool OSK_IsProgramActive()
{
    return osk_state == State::ForProgram;
}

bool OSK_IsUserDisabled()
{
    return osk_user_disabled;
}

void OSK_Invalidate()
{
    osk_dirty = true;
}

void OSK_DrawAll()
{
    if (OptionVResreserved == 0)
        return;
    CursorHide();
    const Geometry g = Measure(OptionVResreserved);
    // When the strip has become lower, the band it gave up is cleared to the text background.
    if (osk_drawn_reserved > OptionVResreserved) {
        const int old_top = VRes - VRes * osk_drawn_reserved / 100;
        FillRect({0, int16_t(old_top), int16_t(HRes - 1), int16_t(g.strip_top - 1)}, gui_bcolour);
    }
    // Rounded down to a text line, so the part line above the keys turns black as well: a strip
    // from 288 with a font 20 high is filled from 280.
    const int top = g.strip_top / FontHeight() * FontHeight();
    FillRect({0, int16_t(top), int16_t(HRes - 1), int16_t(VRes - 1)}, kBlack);
    for (int index = 0; index < kKeys; ++index)
        DrawKey(index);
    if (Option.Refresh)
        Display_Refresh();
    osk_drawn_reserved = OptionVResreserved;
}

// Forgets the strip without painting anything, where OSK_Erase would clear its area.
void OSK_DropState()
{
    osk_dirty = false;
    osk_state = State::Hidden;
    osk_drawn_reserved = 0;
    osk_pressed = -1;
    ResetModifiers();
    OptionVResreserved = 0;
    ReapplyFont();
}

void OSK_OnPromptIdle()
{
    if (osk_user_disabled) {
        osk_state = State::Hidden;
        osk_dirty = false;
        return;
    }
    if (OptionVResreserved == 0) {
        OSK_ScrollForStrip();
        OptionVResreserved = Option.VResreserved;
        ReapplyFont();
    }
    if (Option.VResreserved == 0) {
        OSK_Erase();
        osk_state = State::Hidden;
        return;
    }
    const Geometry g = Measure(OptionVResreserved);
    // The input line must stay visible, so a cursor line that reaches into the strip moves up to
    // just above it, and the strip is painted again.
    if (CurrentY + FontHeight() > g.strip_top) {
        CurrentY = int16_t(std::max(g.strip_top - FontHeight(), 0));
        osk_dirty = true;
    }
    // The usual case while idle: the strip is up, current and of the right height, so the
    // modifiers and the screen are left alone.
    if (osk_state == State::AtPrompt && !osk_dirty && osk_drawn_reserved == OptionVResreserved)
        return;
    osk_state = State::AtPrompt;
    ResetModifiers();
    osk_dirty = false;
    const int band_top = CurrentY + FontHeight();
    if (band_top < g.strip_top)
        FillRect({0, int16_t(band_top), int16_t(HRes - 1), int16_t(g.strip_top - 1)},
                 DISPLAY_TYPE == kMode1 ? kBlack : gui_bcolour);
    OSK_DrawAll();
}

void OSK_OnRunStart()
{
    if (OSK_IsActive())
        OSK_Erase();
    osk_state = State::Hidden;
    ResetModifiers();
    OptionVResreserved = 0;
    ReapplyFont();
}

void OSK_SetProgramActive(bool on)
{
    const bool at_prompt = CurrentLinePtr == nullptr;
    if (!on) {
        if (OSK_IsActive())
            OSK_Erase();
        osk_pressed = -1;
        osk_state = State::Hidden;
        ResetModifiers();
        OptionVResreserved = 0;
        ReapplyFont();
        // Remembered only at the prompt. After a KEYBOARD OFF inside a program the strip returns
        // with the prompt.
        if (at_prompt)
            osk_user_disabled = true;
        return;
    }
    if (at_prompt)
        osk_user_disabled = false;
    Reserve();
    if (Option.VResreserved == 0)
        error("Set OPTION SCREEN KEYBOARD first");
    if (OSK_IsActive())
        return;
    osk_state = State::ForProgram;
    ResetModifiers();
    OSK_DrawAll();
}

void OSK_HandleTouchDown(int x, int y)
{
    const int index = OSK_HitTest(x, y);
    if (index < 0)
        return;
    const int value = CurrentLayer()[index].value;
    ClickTimer = ClickTimer + kClickMs;
    // With Option.Multi a modifier acts from touch to release, so it is set here rather than
    // toggled in OSK_HandleTouchUp. Ctrl alone leaves the captions as they are and needs no full
    // redraw.
    if (Option.Multi && IsModifier(value)) {
        switch (value) {
        case kShift: osk_shift = true; break;
        case kCtrl: osk_ctrl = true; break;
        case kSym:
            osk_sym = true;
            osk_fn = false;
            break;
        default:
            osk_fn = true;
            osk_sym = false;
            break;
        }
        osk_pressed = index;
        osk_finger1_holds_modifier = true;
        RedrawAllOrKey(value != kCtrl, index);
        return;
    }
    // If the finger slid here from another key, that key loses its highlight; `osk_pressed` has to
    // change before either is drawn.
    const int previous = osk_pressed;
    osk_pressed = index;
    if (previous >= 0)
        DrawKey(previous);
    DrawKey(index);
}

bool OSK_HandleTouchUp()
{
    if (osk_pressed < 0)
        return false;
    const int index = osk_pressed;
    // Cleared first, so that the drawing below shows the key released.
    osk_pressed = -1;
    const int value = CurrentLayer()[index].value;
    if (Option.Multi && osk_finger1_holds_modifier) {
        if (IsModifier(value)) {
            osk_finger1_holds_modifier = false;
            if (value == kShift)
                osk_shift = false;
            else if (value == kCtrl)
                osk_ctrl = false;
            else if (value == kSym)
                osk_sym = false;
            else
                osk_fn = false;
            OSK_DrawAll();
            return true;
        }
    }
    if (IsModifier(value)) {
        ToggleModifier(value);
        return true;
    }
    // The order matters: the value is changed by Ctrl, which AfterKeyTyped then clears.
    OSK_EmitValue(value);
    AfterKeyTyped(index);
    return true;
}

void OSK_PollFinger2()
{
    if (!Option.Multi || !OSK_IsActive())
        return;
    const bool active = usb_touch_active2;
    // The second finger types on touch, not on release, and modifiers under it are ignored. The
    // first finger's modifier stays on for the next key.
    if (active && !osk_finger2_was_active) {
        const int index = OSK_HitTest(usb_touch_x2, usb_touch_y2);
        if (index >= 0 && !IsModifier(CurrentLayer()[index].value)) {
            OSK_EmitValue(CurrentLayer()[index].value);
            osk_finger2_key = index;
            // DrawKey highlights the key in `osk_pressed`, so it is lent to this key for one
            // drawing and then given back to the first finger.
            const int saved = osk_pressed;
            osk_pressed = index;
            DrawKey(index);
            osk_pressed = saved;
            ClickTimer = ClickTimer + kClickMs;
        }
    } else if (!active && osk_finger2_was_active && osk_finger2_key >= 0) {
        const int index = osk_finger2_key;
        osk_finger2_key = -1;
        DrawKey(index);
    }
    // Noted even when no key was hit, so a finger that lands in a gap and slides onto a key types
    // nothing.
    osk_finger2_was_active = active;
}

// KEYBOARD ON | OFF
void cmd_keyboard()
{
    if (checkstring(cmdline, "ON"))
        return OSK_SetProgramActive(true);
    if (checkstring(cmdline, "OFF"))
        return OSK_SetProgramActive(false);
    error("Syntax");
}

} // namespace fw
