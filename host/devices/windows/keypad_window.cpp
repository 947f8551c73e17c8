// The Keypad window: a 4 x 4 matrix keypad. On the host interpreter a click hands the key's code to the program's
// KEYPAD; on the core it joins the row and column pins that the firmware scans, for a quarter of a second.
#include "host/devices/models/device_link.h"
#include "host/devices/models/keypad.h"
#include "host/devices/windows/device_window.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/gadgets.h"

#include <vector>

namespace host {
namespace {

constexpr ui::Window kWindow{ui::HostWindowId::Keypad};
constexpr ui::Label kStatus{kWindow, 83};
// Key k has the id 84 + k, where k counts along the rows, so k / kKeypadColumns is its row and k %
// kKeypadColumns its column.
constexpr ui::Button kFirstKey{kWindow, 84};

constexpr std::string_view kNoKeypad = "Run a program that uses KEYPAD first";

// Starts at all ones so that it differs from the keypad's revision and the first Refresh does its
// work.
uint64_t g_shown_revision = ~uint64_t{0};

void ShowKeypadStatus()
{
    if (!kStatus.Exists())
        return;
    const KeypadState& keypad = g_KeypadState;
    const bool three_columns = keypad.open && keypad.columns == 3;
    // Visits the last key of each row: with 4 columns and 16 keys, k is 3, 7, 11 and 15. These are
    // greyed for a 4 x 3 keypad. The loop runs before the return for a closed keypad, so closing a
    // 4 x 3 one enables them again.
    for (int k = kKeypadColumns - 1; k < kKeypadKeys; k += kKeypadColumns)
        (kFirstKey + k).Enable(!three_columns);
    if (!keypad.open)
        return kStatus.SetText("Waiting for a KEYPAD command");
    std::string text =
        (three_columns ? "4 x 3 keypad: key code goes in " : "4 x 4 keypad: key code goes in ") + keypad.key_variable;
    // The interrupt routine is optional; without one the text ends at the variable's name.
    if (!keypad.routine.empty())
        text += ", then " + keypad.routine + " runs";
    kStatus.SetText(text);
}

void Refresh()
{
    if (g_shown_revision == g_KeypadState.revision)
        return;
    g_shown_revision = g_KeypadState.revision;
    ShowKeypadStatus();
}

void OnKeypadWindowClick(int k)
{
    Refresh(); // so that the press's own message stays
    const KeypadKey& key = KeypadKeyCodes[k];
    // The answer carries its own details: the row and column counts for a key that isn't wired,
    // the two GP numbers for a key joined at the pins.
    const KeypadPress press = CurrentDeviceLink().PressKeypadKey(k);
    switch (press.what) {
    case KeypadPressed::NoKeypad:
        kStatus.SetText(kNoKeypad);
        break;
    case KeypadPressed::NotWired:
        kStatus.SetText("That key isn't wired (the KEYPAD has " + std::to_string(press.rows) + " rows, " +
                        std::to_string(press.columns) + " columns)");
        break;
    // Nothing is written, so the label keeps its last text.
    case KeypadPressed::Ignored:
        break;
    case KeypadPressed::AtPins:
        kStatus.SetText("Pressed " + std::string(key.label) + "  (GP" + std::to_string(press.row_gp) + " to GP" +
                        std::to_string(press.column_gp) + ")");
        break;
    // The program gets a code here, not a pin contact, so the message gives the key's code where
    // the case above gives pins.
    case KeypadPressed::Delivered:
        kStatus.SetText("Pressed " + std::string(key.label) + "  (code " + std::to_string(key.code) + ")");
        break;
    }
}

void Create()
{
    std::vector<ui::Item> keys;
    for (int k = 0; k < kKeypadKeys; ++k)
        keys.push_back((kFirstKey + k)
                           .Create(KeypadKeyCodes[k].label)
                           .OnClick([k] { OnKeypadWindowClick(k); })
                           .Width(60)
                           .Height(44));
    CreateDeviceWindow(kWindow, "Quillon - Keypad", {278, 0},
                       ui::Column({AlwaysOnTopBox(kWindow), ui::Grid(kKeypadColumns, std::move(keys)),
                                   kStatus.Create("Waiting for a KEYPAD command")}));
    // The new window has a fresh label and fresh buttons. Forgetting the revision makes the next
    // tick set both, even if the keypad hasn't changed since the last window was closed.
    g_shown_revision = ~uint64_t{0};
}

void Start()
{
    RegisterDeviceWindow(kWindow, {.create = Create, .shown = ShowKeypadStatus});
    ui::OnTick(ui::FastTick::Other, Refresh);
}

const ui::Feature kFeature({.start = Start});

} // namespace
} // namespace host
