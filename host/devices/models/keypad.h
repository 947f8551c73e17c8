// The 4 x 4 matrix keypad of the Keypad window and what KEYPAD on the host interpreter made of it. GUI thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

inline constexpr int kKeypadKeys = 16;
inline constexpr int kKeypadColumns = 4;

// Keys are numbered 0-15 row by row; key k lies in row k / 4 and column k mod 4.
struct KeypadKey {
    std::string_view label;
    int code;
};

// clang-format off
inline constexpr std::array<KeypadKey, kKeypadKeys> KeypadKeyCodes = {{
    {"1", 1}, {"2", 2}, {"3", 3}, {"A", 20},
    {"4", 4}, {"5", 5}, {"6", 6}, {"B", 21},
    {"7", 7}, {"8", 8}, {"9", 9}, {"C", 22},
    {"*", 10}, {"0", 0}, {"#", 11}, {"D", 23},
}};
// clang-format on

struct KeypadState {
    static constexpr int kPins = 8; // rows 1-4, then columns 1-4

    bool open = false;
    std::array<int, kPins> pins = {-1, -1, -1, -1, -1, -1, -1, -1};
    int columns = 4; // 3 for the classic 7-pin keypad
    std::string key_variable;
    std::string routine; // empty: the code is stored at once
    int64_t key_value = 0;
    bool pending = false;

    uint64_t revision = 0; // changes whenever the Keypad window's text would
};

inline KeypadState g_KeypadState;

// A key held down on the core's keypad: its row and column pins are joined until the release time. The rows and
// columns are those of the core's KEYPAD when the last key was pressed.
struct CoreKeypadPress {
    int row_gp = -1;
    int column_gp = -1;
    int64_t release_ms = 0; // 0: none held
    int rows = 0;
    int columns = 0;
};

// What the core's KEYPAD made of a key pressed at its pins.
enum class CoreKeypadAnswer { NoKeypad, NotWired, Ignored, Pressed };

inline CoreKeypadPress g_CoreKeypadPress;

} // namespace host
