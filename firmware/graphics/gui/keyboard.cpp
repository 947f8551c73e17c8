// The numeric keypad of a NUMBERBOX and the keyboard of a TEXTBOX, and the key layout that the format keypad shares.
#include "firmware/graphics/gui/control_drawing.h"
#include "firmware/graphics/gui/controls.h"
#include "firmware/graphics/gui/keypads.h"
#include "firmware/graphics/gui/touch_processing.h"
#include "firmware/graphics/shapes/shapes.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/interpreter/number_text.h"
#include "firmware/interpreter/string_functions.h"
#include "firmware/devices/touch/pointer.h"

#include <algorithm>
#include <cstring>

namespace fw {

// Index of the control being edited, 0 while there is none. The key positions, the key colours and
// the text being typed all come from that control.
constinit int InvokingCtrl = 0;
// Index of the key held down, or -1.
constinit int GUIKeyDown = -1;
// kAltBit selects the second captions on both layouts. kShiftBit matters to the keyboard only,
// where it turns the letters to lower case.
constinit int KeyAltShift = 0;
constinit char CancelValue[kCancelValueSize] = {};

namespace {

constexpr int kKeyboardKeys = 33, kKeyboardRow = 11;
constexpr int kKeypadKeys = 12, kKeypadRow = 3;
constexpr int kAltBit = 1, kShiftBit = 2;
constexpr int kMostTyped = 254;

// Keyboard keys: the bottom row first, each row from the left. Captions for upper case, symbols, lower case and
// symbols with shift.
constexpr const char* KeyboardCaption[kKeyboardKeys][4] = {
    {"&12", "ABC", "&12", "ABC"}, {"Z", "+", "z", "["},         {"X", "-", "x", "]"},
    {"C", "=", "c", "{"},         {"V", "?", "v", "}"},         {"B", ":", "b", "|"},
    {"N", "/", "n", "\\"},        {"M", ",", "m", ","},         {".", ".", ".", "."},
    {"[ ]", "[ ]", "[ ]", "[ ]"}, {"Ent", "Ent", "Ent", "Ent"}, {"Can", "Can", "Can", "Can"},
    {"A", "!", "a", "_"},         {"S", "@", "s", "/"},         {"D", "#", "d", "<"},
    {"F", "$", "f", ">"},         {"G", "%", "g", ":"},         {"H", "&", "h", ";"},
    {"J", "*", "j", "^"},         {"K", "(", "k", "'"},         {"L", ")", "l", "-"},
    {" ", " ", " ", " "},         {"Q", "1", "q", "1"},         {"W", "2", "w", "2"},
    {"E", "3", "e", "3"},         {"R", "4", "r", "4"},         {"T", "5", "t", "5"},
    {"Y", "6", "y", "6"},         {"U", "7", "u", "7"},         {"I", "8", "i", "8"},
    {"O", "9", "o", "9"},         {"P", "0", "p", "0"},         {"Del", "Del", "Del", "Del"},
};
// The keys run in the same order as the keyboard's, bottom row first. The second caption applies
// while kAltBit is set, and an empty one belongs to a key that IsRefused turns away.
constexpr const char* KeypadCaption[kKeypadKeys][2] = {
    {"Alt", "123"}, {"0", "Can"}, {"Ent", "Ent"}, {"1", "."},   {"2", ""},   {"3", ""},
    {"4", "+"},     {"5", "-"},   {"6", "E"},     {"7", "Del"}, {"8", "CE"}, {"9", ""},
};
enum KeyboardKey { kKbMode = 0, kKbSpace = 9, kKbEnter = 10, kKbCancel = 11, kKbShift = 21, kKbDelete = 32 };
// Apart from the mode and Enter keys, these meanings hold in the second mode only; in the first,
// the same indexes are digits.
enum KeypadKey {
    kKpMode = 0,
    kKpCancel = 1,
    kKpEnter = 2,
    kKpPoint = 3,
    kKpPlus = 6,
    kKpMinus = 7,
    kKpExponent = 8,
    kKpDelete = 9,
    kKpClear = 10
};

bool IsKeyboard()
{
    return Ctrl[InvokingCtrl].type == ControlType::TextBox;
}

std::string_view GetCaption(int key, bool full, int mode)
{
    return full ? KeyboardCaption[key][mode & 3] : KeypadCaption[key][mode & 1];
}

int KeyCount(bool full)
{
    return full ? kKeyboardKeys : kKeypadKeys;
}

void DrawKey(int key, bool full, bool pressed)
{
    const GuiControl& c = Ctrl[InvokingCtrl];
    const int fc = pressed ? c.bc : c.fc, bc = pressed ? c.fc : c.bc;
    DrawSingleKey(full, GetSingleKeyCoord(key, full), GetCaption(key, full, KeyAltShift), fc, bc);
}

// Clearing GUIKeyDown here means that a caller in the middle of a press has to set it again, as
// PenDown does.
void RedrawKeys(bool full)
{
    for (int key = 0; key < KeyCount(full); ++key)
        DrawKey(key, full, false);
    GUIKeyDown = -1;
}

int KeyAt(bool full)
{
    for (int key = 0; key < KeyCount(full); ++key)
        if (GetSingleKeyCoord(key, full).Holds(TouchX, TouchY))
            return key;
    return -1;
}

// Keys of the keypad's second mode that do nothing for this text.
bool IsRefused(int key, const char* text)
{
    if (!(KeyAltShift & kAltBit))
        return false;
    // The text may hold one point and one E, and Del and CE need something to remove.
    switch (key) {
    case kKpPoint: return std::strchr(text, '.') != nullptr;
    case kKpExponent: return std::strchr(text, 'E') != nullptr;
    case 4:
    case 5:
    case 11: return true;
    case kKpDelete:
    case kKpClear: return text[0] == 0;
    default: return false;
    }
}

void Append(char* text, char character)
{
    const size_t length = std::strlen(text);
    if (length < kMostTyped) {
        text[length] = character;
        text[length + 1] = 0;
    }
}

void DeleteLast(char* text)
{
    if (const size_t length = std::strlen(text))
        text[length - 1] = 0;
}

// The text becomes the number, written with as many decimals as were typed.
void TakeNumber(GuiControl& c)
{
    constexpr int kMostPlaces = 16;
    int places = kShortGeneralForm;
    const char* point = std::strchr(c.text, '.');
    // "3.50" has two characters after the point and so keeps two decimals. "12." has none and
    // "1.5E3" has an exponent, so both use kShortGeneralForm.
    if (point && !std::strpbrk(c.text, "eE")) {
        const int typed = static_cast<int>(std::strlen(point + 1));
        if (typed >= 1 && typed <= kMostPlaces)
            places = typed;
    }
    c.value = static_cast<float>(StrVal(c.text).AsFloat());
    char number[kNumberTextSize];
    FloatToStr(number, c.value, 1, places, ' ');
    CopyText(c.text, number);
}

void Finish(bool full)
{
    GuiControl& c = Ctrl[InvokingCtrl];
    if (c.type == ControlType::NumberBox)
        TakeNumber(c);
    // Erasing comes first because the key positions are worked out from the control in
    // InvokingCtrl, which FinishKeypad sets to 0.
    KeyPadErase(full);
    FinishKeypad();
}

void Cancel(bool full)
{
    // The restored text goes through Finish like a typed one, so a NUMBERBOX takes its value from
    // it again.
    CopyText(Ctrl[InvokingCtrl].text, CancelValue);
    Finish(full);
}

// Returns false when the key closed the keypad.
bool TypeOnKeyboard(int key, char* text)
{
    switch (key) {
    case kKbMode:
        KeyAltShift ^= kAltBit;
        RedrawKeys(true);
        return true;
    case kKbShift:
        KeyAltShift ^= kShiftBit;
        RedrawKeys(true);
        return true;
    case kKbCancel: Cancel(true); return false;
    case kKbEnter: Finish(true); return false;
    case kKbDelete: DeleteLast(text); return true;
    case kKbSpace: Append(text, ' '); return true;
    default: Append(text, GetCaption(key, true, KeyAltShift)[0]); return true;
    }
}

bool TypeOnKeypad(int key, char* text)
{
    // Mode and Enter work the same in both modes, so they are handled ahead of the digits; the
    // switch further down sees only the second mode.
    if (key == kKpMode) {
        KeyAltShift ^= kAltBit;
        RedrawKeys(false);
        return true;
    }
    if (key == kKpEnter) {
        Finish(false);
        return false;
    }
    if (!(KeyAltShift & kAltBit)) {
        Append(text, GetCaption(key, false, 0)[0]);
        return true;
    }
    switch (key) {
    case kKpCancel: Cancel(false); return false;
    case kKpPoint: Append(text, '.'); break;
    case kKpPlus: Append(text, '+'); break;
    case kKpMinus: Append(text, '-'); break;
    case kKpExponent: Append(text, 'E'); break;
    case kKpDelete: DeleteLast(text); break;
    case kKpClear: text[0] = 0; break;
    default: break;
    }
    return true;
}

void PenDown(bool full)
{
    const int key = KeyAt(full);
    char* text = Ctrl[InvokingCtrl].text;
    if (key < 0 || (!full && IsRefused(key, text)))
        return;
    GUIKeyDown = key;
    ClickTimer = ClickTimer + 3;
    DrawKey(key, full, true);
    const int edited = InvokingCtrl;
    // False means that the keypad has closed, so no key is left to release and the box is not
    // redrawn from here.
    if (full ? TypeOnKeyboard(key, text) : TypeOnKeypad(key, text)) {
        GUIKeyDown = key;
        DrawControl(edited);
    }
}

void PenUp(bool full)
{
    const int key = GUIKeyDown;
    if (key < 0)
        return;
    // The keypad's second mode lasts for one key: Alt and then a point returns to the digits. The
    // mode key is exempt, or lifting the pen would undo it, and so is Del while text remains, so
    // that several characters can be deleted in a row.
    const bool keeps_mode = key == kKpMode || (key == kKpDelete && Ctrl[InvokingCtrl].text[0]);
    if (!full && (KeyAltShift & kAltBit) && !keeps_mode) {
        KeyAltShift &= ~kAltBit;
        RedrawKeys(false);
    } else {
        DrawKey(key, full, false);
    }
    GUIKeyDown = -1;
}

} // namespace

KeyRect GetSingleKeyCoord(int key, bool full)
{
    const GuiControl& c = Ctrl[InvokingCtrl];
    // m and l are the height and width of a key, e is the gap, n the keys in a row, and g and h
    // the right and bottom limits from which positions are counted back.
    int m, l, e, g, h, n;
    if (full) {
        n = kKeyboardRow;
        if (HRes == 800)
            m = 77, l = 69;
        else if (HRes == 480)
            m = 41, l = 40;
        else
            m = (VRes / 2 - 4) / 3, l = (HRes - 20) / 11;
        e = HRes == 800 || HRes == 480 ? 4 : 2;
        g = HRes + e / 2;
        // The keyboard goes to the top of the screen when the box ends in the lower half, away
        // from the text being edited. On a screen 800 wide, h is then 12 + 231 = 243.
        h = c.y2 > VRes / 2 ? 3 * e + 3 * m : VRes + e;
    } else {
        n = kKeypadRow;
        const int smaller = std::min(HRes, VRes);
        // Four keys and their gaps have to fit the smaller side: 240 gives 225 / 4 = 56 pixels,
        // and from 335 up the size stays at 80.
        m = l = smaller <= 334 ? (smaller - 15) / 4 : 80;
        e = 5;
        // The keypad goes to the top for a box in the lower half, and to the left for one in the
        // right half.
        h = VRes / 2 < m / 2 + c.y1 ? 4 * m + 20 : VRes + 5;
        g = HRes / 2 < m / 2 + c.x1 ? 3 * m + 15 : HRes + 5;
    }
    // On a screen 800 wide, key 10 lies one step of 73 left of 802 and spans 729 to 798. Rows
    // count upward, so key / n is 0 for the lowest.
    const int x1 = g - (n - key % n) * (e + l);
    const int y1 = h - (key / n + 1) * (m + e);
    return {x1, y1, x1 + l, y1 + m};
}

void DrawSingleKey(bool full, const KeyRect& key, std::string_view caption, int fc, int bc)
{
    constexpr int kKeyRadius = 10;
    // SetFont changes the current font for the caption, so the old one is kept here and put back
    // at the end.
    const int font = gui_font;
    if (full)
        SetFont(HRes <= 400 ? FontCode(1) : FontCode(4));
    else
        SetFont(VRes > 240 ? FontCode(4) : VRes <= 160 ? FontCode(1) : FontCode(2));
    DrawRBox(key.x1, key.y1, key.x2, key.y2, kKeyRadius, fc, bc);
    const int cx = (key.x1 + key.x2) / 2;
    GUIPrintString(cx, (key.y1 + key.y2) / 2, gui_font, {Horizontal::Centre, Vertical::Middle}, fc, bc, caption);
    // The blank caption belongs to the shift key, which gets a triangle of widening lines instead:
    // 23 of them on a key 69 wide.
    if (full && caption.starts_with(' ')) {
        for (int i = 0; i < (key.x2 - key.x1) / 3; ++i) {
            const int y = key.y1 + (key.y2 - key.y1) / 3 + i;
            DrawLine(cx - i / 2, y, cx + i / 2, y, 1, fc);
        }
    }
    SetFont(font);
}

void KeyPadErase(bool full)
{
    // Numbering starts in the bottom row, so the top left key is 22 or 9 and the bottom right one
    // 10 or 2. One rectangle between these corners covers the whole layout.
    const KeyRect top_left = GetSingleKeyCoord(full ? 22 : 9, full);
    const KeyRect bottom_right = GetSingleKeyCoord(full ? 10 : 2, full);
    DrawRectangle(top_left.x1, top_left.y1, bottom_right.x2, bottom_right.y2, gui_bcolour);
    GUIKeyDown = -1;
}

void FinishKeypad()
{
    Ctrl[InvokingCtrl].state &= ~kEditing;
    LastRef = InvokingCtrl;
    // Cleared only after the two steps above have used it.
    InvokingCtrl = 0;
    PopUpRedrawAll(0, false);
}

void DrawKeyboard(SurfaceOp op)
{
    // A call does nothing when no control is being edited or when it is of another type.
    if (!InvokingCtrl || (Ctrl[InvokingCtrl].type != ControlType::NumberBox && !IsKeyboard()))
        return;
    const bool full = IsKeyboard();
    CursorHide();
    switch (op) {
    case SurfaceOp::Open: KeyPadErase(full); [[fallthrough]];
    case SurfaceOp::Redraw: RedrawKeys(full); return;
    case SurfaceOp::PenDown: PenDown(full); return;
    case SurfaceOp::PenUp: PenUp(full); return;
    case SurfaceOp::Cancel: Cancel(full); return;
    }
}

// Forgets an open keypad without drawing anything, restoring the text or taking over a number.
void ResetSurfaces()
{
    InvokingCtrl = 0;
    GUIKeyDown = -1;
    KeyAltShift = 0;
    ListBoxArrowRepeat = false;
}

} // namespace fw
