#include "firmware/devices/keyboard/local_keyboard.h"

#include "firmware/devices/pins/pin_table.h"
#include "firmware/devices/startup/pin_owners.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"

#include <array>

namespace fw {
namespace {

constexpr int kKeys = kKeyboardRows * kKeyboardColumns;
constexpr int kFirstColumnGpio = kKeyboardFirstRowGpio + kKeyboardRows;
constexpr int kShiftKey = 5, kControlKey = 10, kFunctionKey = 15;
constexpr int kScanMs = 10;
constexpr uint8_t kNone = 255;

// By key number, 1 to 50 (column x 5 + row + 1): plain, shifted, with function, with function and shift.
struct KeyCharacters {
    uint8_t plain, shifted, function, function_shifted;
};

// clang-format off
constexpr std::array<KeyCharacters, kKeys + 1> kKeyMap = {{
    {kNone, kNone, kNone, kNone},
    {'1', '!', 145, 177}, {'q', 'Q', '@', '@'}, {'a', 'A', 'a', 'a'}, {'z', 'Z', 'z', 'z'}, {kNone, kNone, kNone, kNone},
    {'2', '"', 146, 178}, {'w', 'W', '~', '~'}, {'s', 'S', 's', 's'}, {'x', 'X', 'x', 'x'}, {kNone, kNone, 9, 9},
    {'3', '#', 147, 179}, {'e', 'E', '`', '`'}, {'d', 'D', 'd', 'd'}, {'c', 'C', 'c', 'c'}, {kNone, kNone, kNone, kNone},
    {'4', '$', 148, 180}, {'r', 'R', '|', '|'}, {'f', 'F', 'f', 'f'}, {'v', 'V', 'v', 'v'}, {' ', ' ', ' ', ' '},
    {'5', '%', 149, 181}, {'t', 'T', '{', '{'}, {'g', 'G', 'g', 'g'}, {'b', 'B', 'b', 'b'}, {',', '<', '\\', '\\'},
    {'6', '^', 150, 182}, {'y', 'Y', '}', '}'}, {'h', 'H', 'h', 'h'}, {'n', 'N', 'n', 'n'}, {'.', '>', '?', '?'},
    {'7', '&', 151, 183}, {'u', 'U', '[', '['}, {'j', 'J', 'j', 'j'}, {'m', 'M', 'm', 'm'}, {';', ':', '\'', '\''},
    {'8', '*', 152, 184}, {'i', 'I', ']', ']'}, {'k', 'K', '_', '_'}, {'=', '+', '/', '/'}, {130, 130, 134, 134},
    {'9', '(', 153, 185}, {'o', 'O', 155, 187}, {'l', 'L', '-', '-'}, {128, 128, 136, 136}, {129, 129, 137, 137},
    {'0', ')', 154, 186}, {'p', 'P', 156, 188}, {'8', '8', 127, 127}, {13, 13, 27, 27}, {131, 131, 135, 135},
}};
// clang-format on

struct MatrixState {
    std::array<uint16_t, kKeys + 1> pressed{}; // scans for which each key has been down, 0 while up
    bool shift_lock = false;
};

MatrixState matrix;

bool IsDown(int key)
{
    return matrix.pressed[key] != 0;
}

void ScanColumn(int column)
{
    const unsigned gpio = kFirstColumnGpio + column;
    gpio_set_dir(gpio, true);
    gpio_put(gpio, false);
    busy_wait_us(2);
    for (int row = 0; row < kKeyboardRows; ++row) {
        uint16_t& count = matrix.pressed[column * kKeyboardRows + row + 1];
        const bool down = !gpio_get(kKeyboardFirstRowGpio + row);
        count = down ? static_cast<uint16_t>(count + (count < UINT16_MAX)) : 0;
    }
    gpio_pull_up(gpio);
    gpio_set_dir(gpio, false);
    busy_wait_us(2);
}

uint8_t CharacterOf(int key, bool shift, bool control, bool function)
{
    const KeyCharacters& characters = kKeyMap[key];
    const bool lower = shift == matrix.shift_lock;
    uint8_t c = function ? (lower ? characters.function : characters.function_shifted)
                         : (lower ? characters.plain : characters.shifted);
    if (control && c >= 'a' && c <= 'z')
        c = static_cast<uint8_t>(c - 96);
    else if (control && c >= 'A' && c <= 'Z')
        c = static_cast<uint8_t>(c - 64);
    return c;
}

} // namespace

uint16_t LocalKeyDown[8];
constinit bool LocalKeyboardWired = false;

bool checkpressedtime(int scans)
{
    const int start = Option.RepeatStart / kScanMs;
    // A rate below one scan repeats at every scan.
    const int rate = std::max(Option.RepeatRate / kScanMs, 1);
    if (scans <= 0)
        return false;
    if (scans == 1 || scans == start)
        return true;
    return scans >= (Option.RepeatStart + Option.RepeatRate) / kScanMs && (scans - start) % rate == 0;
}

void cmd_keyscan()
{
    for (int column = 0; column < kKeyboardColumns; ++column)
        ScanColumn(column);
    const bool shift = IsDown(kShiftKey), control = IsDown(kControlKey), function = IsDown(kFunctionKey);
    if (matrix.pressed[kShiftKey] == 1 && function) {
        matrix.shift_lock = !matrix.shift_lock;
        gpio_toggle(kKeyboardLedGpio);
    }
    LocalKeyDown[6] = static_cast<uint16_t>((shift ? 8 : 0) | (function ? 4 : 0) | (control ? 2 : 0));
    for (int key = 1; key <= kKeys; ++key) {
        if (!checkpressedtime(matrix.pressed[key]))
            continue;
        const uint8_t c = CharacterOf(key, shift, control, function);
        if (c != kNone)
            DeliverConsoleByte(c);
    }
}

} // namespace fw
