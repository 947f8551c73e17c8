// CTRLVAL: the value or text of a control, read and written by the program.
#include "firmware/graphics/gui/controls.h"
#include "firmware/graphics/gui/keypads.h"
#include "firmware/graphics/gui/touch_processing.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/string_functions.h"

#include <algorithm>
#include <cstring>

namespace fw {
namespace {

void SetNumberText(GuiControl& c)
{
    FloatToStr(c.text, c.value, 0, kGeneralForm, ' ');
}

// Returns false when nothing changed, so nothing needs drawing.
bool SetValue(float value, GuiControl& c)
{
    // The comparison is made in float: 16777217 is stored as 16777216, so assigning it over that
    // value counts as no change.
    if (c.value == value)
        return false;
    c.value = value;
    return true;
}

bool AnyOtherLedCounting(const GuiControl& led)
{
    // CheckGuiFlag is shared by all LEDs, so it may only drop when no other one still has a
    // countdown running.
    for (int ref = 1; ref < ControlCount(); ++ref)
        if (&Ctrl[ref] != &led && Ctrl[ref].type == ControlType::Led && Ctrl[ref].inc > 1)
            return true;
    return false;
}

bool SetLed(GuiControl& c, double n)
{
    // Above 1 the number is a flash time: 500 lights the LED and starts inc at 500. It reports
    // true even if the LED was already lit. Any other number becomes the value itself and ends a
    // running countdown.
    if (n > 1) {
        c.value = 1;
        c.inc = static_cast<float>(n);
        CheckGuiFlag = true;
        return true;
    }
    c.inc = 0;
    CheckGuiFlag = AnyOtherLedCounting(c);
    return SetValue(static_cast<float>(n), c);
}

// The old caption is overwritten with spaces first, which erases it however long the new one is.
void SetCaption(int ref, GuiControl& c, std::string_view text)
{
    std::memset(c.text, ' ', std::strlen(c.text));
    // Draws the blanks at once; the new text appears only when cmd_ctrlval draws the control after
    // Assign.
    UpdateControl(ref);
    CopyText(c.text, text);
}

// A quoted "##text" on a NUMBERBOX is a hint shown until a number is typed.
bool IsHint(Text value)
{
    if (*SkipSpaces(value) != '"')
        return false;
    const std::string_view text = StringView(getstring(value));
    return text.size() > 3 && text.starts_with("##");
}

// Whether the control needs drawing.
bool Assign(int ref, GuiControl& c, Text value)
{
    switch (c.type) {
    case ControlType::Button:
    case ControlType::Switch:
    case ControlType::Radio:
    // Any number but 0 switches on, so -3 is stored as 1.
    case ControlType::CheckBox: return SetValue(getnumber(value) != 0 ? 1 : 0, c);
    case ControlType::Led: return SetLed(c, getnumber(value));
    case ControlType::Frame:
    // True even for an equal caption, because SetCaption has already wiped it from the screen.
    case ControlType::Caption: SetCaption(ref, c, StringView(getstring(value))); return true;
    case ControlType::TextBox:
    case ControlType::FormatBox:
    case ControlType::DisplayBox: CopyText(c.text, StringView(getstring(value))); return true;
    case ControlType::NumberBox: {
        if (IsHint(value)) {
            CopyText(c.text, StringView(getstring(value)));
            // While a hint is shown the box reads as 0.
            c.value = 0;
            return true;
        }
        const bool changed = SetValue(static_cast<float>(getnumber(value)), c);
        SetNumberText(c);
        return changed || (c.state & kEditing);
    }
    case ControlType::ListBox: {
        const int count = ListOf(c).count;
        const double n = getnumber(value);
        // An empty list takes -1, no item; clamping there would have an upper bound of -1 below
        // the lower bound 0, which std::clamp does not allow. With 5 items, 7 becomes 4.
        return SetValue(count ? static_cast<float>(std::clamp(n, 0.0, count - 1.0)) : -1, c);
    }
    case ControlType::SpinBox:
    case ControlType::Gauge:
    case ControlType::BarGauge:
    case ControlType::Slider: {
        // The upper bound is raised to min if it lies below it, as std::clamp requires: min 10 and
        // max 5 give 10. Clamping before the cast also keeps huge numbers within the range of a
        // float.
        const double n = std::clamp(getnumber(value), static_cast<double>(c.min), std::max<double>(c.min, c.max));
        const bool changed = SetValue(static_cast<float>(n), c);
        if (c.type == ControlType::SpinBox)
            SetNumberText(c);
        return changed;
    }
    case ControlType::Area:
    case ControlType::Free: return false;
    }
    return false;
}

// The number as a NUMBERBOX shows it.
double Shown(double value)
{
    // A float widened to double gains a tail, 0.1 becoming 0.10000000149, so the number is
    // formatted and read back to return the digits of the text instead.
    char text[kNumberTextSize];
    return StrVal(FloatToStr(text, value, 1, kShortGeneralForm, ' ')).AsFloat();
}

std::string_view TextOrHint(const char* text)
{
    const std::string_view view(text);
    return view.starts_with("##") ? std::string_view{} : view;
}

} // namespace

// CTRLVAL(#ref) = value
void cmd_ctrlval()
{
    const int ref = GetControlRef(cmdline);
    GuiControl& c = ExistingControl(ref);
    const Text value = GetAssignedValue(cmdline);
    // An apostrophe starts a BASIC comment, so there is no value to assign.
    if (*value == '\'')
        SyntaxError();
    // Assign comes first so that a covered control still stores its value; the drawing waits until
    // PopUpRedrawAll uncovers it.
    if (Assign(ref, c, value) && !(c.state & kCovered))
        UpdateControl(ref);
}

// CTRLVAL(#ref)
void fun_ctrlval()
{
    const int ref = GetControlRef(ep);
    GuiControl& c = ExistingControl(ref);
    // During editing the program gets CancelValue, the content from before the keypad opened, and
    // not a half-typed entry.
    const bool editing = c.state & kEditing;
    switch (c.type) {
    case ControlType::NumberBox: return ReturnFloat(editing ? StrVal(CancelValue).AsFloat() : Shown(c.value));
    case ControlType::TextBox:
    case ControlType::FormatBox: return ReturnString(TextOrHint(editing ? CancelValue : c.text));
    case ControlType::DisplayBox:
    case ControlType::Caption: return ReturnString(c.text);
    default: return ReturnFloat(Shown(c.value));
    }
}

} // namespace fw
