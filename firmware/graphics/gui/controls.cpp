/*
 * Keeps the table of GUI controls: checks references into it, redraws records, changes their state
 * bits and frees what they hold. UpdateControl skips records that are free, hidden or on a page
 * not shown, then hands the rest to DrawControl, which paints unconditionally. SetCtrlState lets
 * go of a touched control before it changes the bits, and DeleteControl relies on that.
 * UseGuiControlTable must have set the table pointer before a record can be used.
 */
#include "firmware/graphics/gui/controls.h"

#include "firmware/graphics/display.h"
#include "firmware/graphics/gui/control_drawing.h"
#include "firmware/graphics/gui/keypads.h"
#include "firmware/graphics/gui/touch_processing.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/interpreter/basic.h"
#include "firmware/devices/touch/pointer.h"
#include "firmware/system/options/option_record.h"

#include <cfloat>
#include <cstring>

namespace fw {

constinit GuiControl* Ctrl = nullptr;
constinit uint32_t CurrentPages = 1;
constinit int SetupPage = 0;
constinit int last_x2 = 0, last_y2 = 0;
constinit int last_gui_fcolour = 0, last_gui_bcolour = 0;
constinit float last_min = 0, last_max = 0, last_inc = 0;
constinit char last_units[kMaxUnits + 1] = {};

namespace {

constexpr int kDefaultSize = 100;

void ResetDefaults()
{
    last_x2 = last_y2 = kDefaultSize;
    last_gui_fcolour = gui_fcolour;
    last_gui_bcolour = gui_bcolour;
    last_min = -FLT_MAX;
    last_max = FLT_MAX;
    last_inc = 1;
    last_units[0] = 0;
}

void ForgetGuiState()
{
    ResetTouchProcessing();
    ResetSurfaces();
    ResetDefaults();
    SetupPage = 0;
    CurrentPages = 1;
}

} // namespace

int ControlCount()
{
    // Without a table the count is 0, so the loops from 1 to ControlCount() - 1 end at once and
    // need no null check. With MaxCtrls at 10 the usable numbers are 1 to 9.
    return Ctrl ? Option.MaxCtrls : 0;
}

void CheckControlTable()
{
    if (ControlCount() == 0)
        error("No memory allocated for GUI controls");
}

int GetControlRef(Text text)
{
    CheckControlTable();
    text = SkipSpaces(text);
    if (*text == '#')
        ++text;
    return static_cast<int>(getint(text, 1, ControlCount() - 1));
}

GuiControl& ExistingControl(int ref)
{
    // IsUsed indexes the table unchecked, so `ref` must already be in range, as GetControlRef
    // makes it.
    if (!IsUsed(ref))
        error("Control #% does not exist", ref);
    return Ctrl[ref];
}

void CopyText(char* block, std::string_view text)
{
    text = text.substr(0, kMaxControlText);
    std::memcpy(block, text.data(), text.size());
    block[text.size()] = 0;
}

void DrawControl(int ref)
{
    CursorSuspend = true;
    CursorHide();
    const int font = gui_font;
    SetFont(Ctrl[ref].font);
    DrawControlByType(ref);
    SetFont(font);
    CursorSuspend = false;
}

void UpdateControl(int ref)
{
    const GuiControl& control = Ctrl[ref];
    // Disabled and covered controls pass this test, since they are still drawn, only dimmed.
    if (control.type != ControlType::Free && PageIsShown(control) && !(control.state & kHidden))
        DrawControl(ref);
}

void ReleaseIfCurrent(int ref)
{
    if (ref != CurrentRef)
        return;
    GuiControl& control = Ctrl[ref];
    // A button goes back to 0 and a spin box loses its held arrows, and both are redrawn here, so
    // neither stays on the screen looking pressed.
    if (control.type == ControlType::Button) {
        control.value = 0;
        UpdateControl(ref);
    } else if (control.type == ControlType::SpinBox) {
        control.state &= ~(kUpHeld | kDownHeld);
        UpdateControl(ref);
    }
    CurrentRef = LastRef = 0;
    gui_int_down = false;
    gui_int_up = false;
}

void SetCtrlState(int ref, int bits, bool report)
{
    if (!IsUsed(ref)) {
        if (report)
            error("Control #% does not exist", ref);
        return;
    }
    // Must come before the new bits: once kHidden or kCovered is set, the control would be let go
    // with the wrong look.
    ReleaseIfCurrent(ref);
    Ctrl[ref].state |= bits;
    // UpdateControl would skip a control that has just become hidden, so it is painted directly,
    // in the background colour, which erases it.
    if (bits & kHidden)
        DrawControl(ref);
    else
        UpdateControl(ref);
}

int PopUpRedrawAll(int except, bool on)
{
    for (int ref = 1; ref < ControlCount(); ++ref) {
        if (ref == except || !IsUsed(ref))
            continue;
        // Only kCovered changes, so a control disabled beforehand stays so: 0x01 becomes 0x03 and
        // later 0x01 again. With `except` 0 no control is left out.
        if (on)
            Ctrl[ref].state |= kCovered;
        else
            Ctrl[ref].state &= ~kCovered;
        UpdateControl(ref);
    }
    return ControlCount();
}

void HideAllControls()
{
    for (int ref = 1; ref < ControlCount(); ++ref) {
        const GuiControl& control = Ctrl[ref];
        if (control.type != ControlType::Free && PageIsShown(control) && !(control.state & kHidden))
            SetCtrlState(ref, kHidden, false);
    }
}

void DeleteControl(int ref)
{
    // A surface left open for a control that has gone would take every touch and keep the others covered.
    if (ref == InvokingCtrl) {
        // Runs while the record is intact, because cancelling a FORMATBOX copies the saved text
        // back into its text block.
        DelayedDrawKeyboard = DelayedDrawFmtBox = DelayedDrawListbox = false;
        DrawKeyboard(SurfaceOp::Cancel);
        DrawFmtBox(SurfaceOp::Cancel);
        DrawListBoxPopup(SurfaceOp::Cancel);
    }
    // Erasing draws the control, which needs its blocks, so they are freed afterwards. A free
    // record passes silently because `report` is false.
    SetCtrlState(ref, kHidden, false);
    GuiControl& control = Ctrl[ref];
    FreeMemorySafe(&control.text);
    FreeMemorySafe(&control.format);
    control = {};
}

void UseGuiControlTable(uint8_t* table)
{
    Ctrl = reinterpret_cast<GuiControl*>(table);
    std::memset(Ctrl, 0, sizeof(GuiControl) * Option.MaxCtrls);
    IntReady.gui_controls = true;
}

void ResetGUI()
{
    ForgetGuiState();
    for (int ref = 1; ref < ControlCount(); ++ref) {
        FreeMemorySafe(&Ctrl[ref].text);
        FreeMemorySafe(&Ctrl[ref].format);
        Ctrl[ref] = {};
    }
}

void ClearGuiControlTable()
{
    // The pointers are dropped without freeing: their blocks went with the heap, and the addresses
    // may by now belong to something else.
    ForgetGuiState();
    for (int ref = 1; ref < ControlCount(); ++ref)
        Ctrl[ref] = {};
}

void ForgetListArray(const void* elements)
{
    // The loop goes on after a match, because several lists may show the same array.
    for (int ref = 1; ref < ControlCount(); ++ref) {
        GuiControl& control = Ctrl[ref];
        if (control.type != ControlType::ListBox || ListOf(control).items != elements)
            continue;
        if (ref == InvokingCtrl)
            DrawListBoxPopup(SurfaceOp::Cancel);
        ListRecord& list = ListOf(control);
        list.items = nullptr;
        list.count = 0;
        list.first = 0;
        control.value = -1; // shows nothing from its next drawing; a wipe of the heap may be under way
    }
}

} // namespace fw
