// The GUI control table: numbered buttons, switches, boxes, gauges, lists and sliders over a touch panel. A control's
// number is its index in `Ctrl`; record 0 is never used. Everything here runs on the firmware thread, except what
// touch_processing.h says belongs to the 1 ms tick.
#pragma once

#include "firmware/interpreter/frontend.h"
#include "firmware/interpreter/text.h"

#include <cstdint>
#include <string_view>

namespace fw {

enum class ControlType : uint8_t {
    Free = 0,
    Button = 1,
    Switch = 2,
    Radio = 3,
    CheckBox = 4,
    Led = 5,
    SpinBox = 6,
    Frame = 7,
    NumberBox = 8,
    TextBox = 9,
    FormatBox = 10,
    DisplayBox = 11,
    Caption = 12,
    Area = 13,
    Gauge = 14,
    BarGauge = 15,
    ListBox = 16,
    Slider = 17,
};

// Bits of GuiControl::state.
enum ControlState : uint8_t {
    kDisabled = 0x01, // GUI DISABLE: dimmed, deaf to touch
    kCovered = 0x02,  // a keypad, list or message box is open over it: dimmed, deaf, CTRLVAL leaves it undrawn
    kHidden = 0x04,   // GUI HIDE, CLS or its page gone: drawn in the background colour, deaf
    kUpHeld = 0x10,   // SPINBOX arrows
    kDownHeld = 0x20,
    kEditing = 0x40, // its keypad is open: drawn with the colours swapped
};
inline constexpr uint8_t kUntouchable = kDisabled | kCovered | kHidden;

// The meaning of x2, y2, min, max, inc and text depends on the type; see the drawing of each in control_drawing.cpp.
struct GuiControl {
    int16_t x1, y1; // RADIO, LED: centre - radius; CAPTION: the anchor
    int16_t x2, y2; // x + width, y + height; BARGAUGE: width, height; GAUGE: radius, state last drawn;
                    // CAPTION: justification h + 4 v + 16 o
    int32_t fc, bc;
    int32_t caption_colour; // CHECKBOX, RADIO, LED
    float value;
    float min;  // SWITCH: left edge of the part that reacts, set at each drawing
    float max;  // RADIO, LED: radius; SWITCH: right edge of the part that reacts
    float inc;  // SPINBOX, SLIDER: step; CHECKBOX: box size; LED: flash countdown (ms); GAUGE: decimals
    char* text; // kControlTextSize bytes: caption or text; LISTBOX a ListRecord, GAUGE and BARGAUGE a GaugeRecord
    const char* format; // FORMATBOX: a heap copy or a built-in format
    uint8_t page;       // page number - 1
    uint8_t state;
    ControlType type;
    uint8_t font;
};
static_assert(sizeof(GuiControl) == 64, "the option's control count reserves 64 bytes a control");

// A caption or text of 255 characters and its terminator.
inline constexpr int kControlTextSize = 256;
inline constexpr int kMaxControlText = kControlTextSize - 1;

// In the text block of a LISTBOX.
struct ListRecord {
    uint8_t* items;       // the first element of the string array; null once the array is gone
    int32_t element_size; // the array's string length + 1
    int32_t count;
    int32_t first;       // the first item shown in the popup
    int32_t rows_wanted; // 1-100, 0 when not given
    int16_t x1, y1, x2, y2;
    int16_t rows_shown;
    int16_t highlighted; // kNoItem, kJustOpened, kArrowTouched or an item
    uint8_t arrows;
};
static_assert(sizeof(ListRecord) <= kControlTextSize);
inline constexpr int16_t kNoItem = -1, kJustOpened = -2, kArrowTouched = -3;

// In the text block of a GAUGE or BARGAUGE.
struct GaugeRecord {
    char units[32];
    double limits[3];    // t1-t3
    int32_t colours[4];  // c1-c4; c1 -1 stands for fc
    int32_t text_length; // GAUGE: what was last drawn
    int32_t angle;
    int32_t fc, bc;
};
static_assert(sizeof(GaugeRecord) <= kControlTextSize);
inline constexpr int32_t kNoAngle = 46;
inline constexpr int kMaxUnits = 31;

extern GuiControl* Ctrl;
extern uint32_t CurrentPages; // bit p: page p + 1 is shown
extern int SetupPage;         // 0-31, for new controls

// Copies at most kMaxControlText characters and a terminator into a text block.
void CopyText(char* block, std::string_view text);

// The controls that can exist: 1 to ControlCount() - 1; 0 without a table.
int ControlCount();
// Raises "No memory allocated for GUI controls".
void CheckControlTable();
// "#n" or "n", 1 to ControlCount() - 1.
int GetControlRef(Text text);
// The same, and the control must exist: "Control #% does not exist".
GuiControl& ExistingControl(int ref);

inline bool IsUsed(int ref)
{
    return Ctrl[ref].type != ControlType::Free;
}
inline bool PageIsShown(const GuiControl& control)
{
    return CurrentPages >> control.page & 1;
}
inline bool CanBeTouched(const GuiControl& control)
{
    return control.type != ControlType::Free && PageIsShown(control) && !(control.state & kUntouchable);
}
inline ListRecord& ListOf(GuiControl& control)
{
    return *reinterpret_cast<ListRecord*>(control.text);
}
inline const ListRecord& ListOf(const GuiControl& control)
{
    return *reinterpret_cast<const ListRecord*>(control.text);
}
inline GaugeRecord& GaugeOf(GuiControl& control)
{
    return *reinterpret_cast<GaugeRecord*>(control.text);
}

// Draws whatever its state, so a hidden control comes out in the background colour.
void DrawControl(int ref);
// Draws a used control whose page is shown and which is not hidden.
void UpdateControl(int ref);
// Adds state bits; a control being touched is let go first. A free record: "Control #% does not exist" with `report`.
void SetCtrlState(int ref, int bits, bool report);
// Sets or clears kCovered on every control but one. Returns ControlCount().
int PopUpRedrawAll(int except, bool on);
// Lets go of the control being touched, when it is `ref`, as leaving its page or a hide does.
void ReleaseIfCurrent(int ref);
// Hides it (erasing it), frees its blocks and zeroes the record.
void DeleteControl(int ref);

// At start-up: the table above the heap, room for Option.MaxCtrls records.
void UseGuiControlTable(uint8_t* table);
// At every display reset: frees every control and resets the GUI's state and remembered defaults.
void ResetGUI();
// After the heap was wiped, which took the controls' blocks.
void ClearGuiControlTable();
// CLS: hides every control that shows.
void HideAllControls();
// The forms of GUI that concern the controls; false for any other.
bool RunGuiControlForm(const uint8_t* text);

// Defaults remembered from the last control made: width, height, colours, limits, step and gauge units. The colours
// are the GUI's own, apart from those that COLOUR leaves.
extern int last_x2, last_y2;
extern int last_gui_fcolour, last_gui_bcolour;
extern float last_min, last_max, last_inc;
extern char last_units[kMaxUnits + 1];

} // namespace fw
