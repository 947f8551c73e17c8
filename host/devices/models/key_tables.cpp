/*
 * Maps virtual-key codes to character codes and USB usages by one scheme: runs of consecutive
 * codes are computed by offset, and the remaining keys are looked up in a table. The program-key
 * test builds on the character translation, so a key that translates to 0 is not handed on. The
 * PS/2 lookup differs: it takes a character, not a key.
 */
#include "host/devices/models/key_tables.h"

#include "common/keyboard/ps2_keys.h"
#include "common/text/ascii.h"

#include <algorithm>
#include <cstdint>

namespace host {
namespace {

constexpr int kEscape = 27;
constexpr int kKeypad0 = 96;
constexpr int kF1 = 112;
constexpr int kF5 = 116;
constexpr int kF12 = 123;
constexpr int kFirmwareF1 = 145;

constexpr int kUsageA = 4;
constexpr int kUsageF1 = 58;

struct KeyEntry {
    int key;
    int plain;
    int shifted;
    int usage;
};

// Every key but the letters, the keypad and the function keys.
constexpr KeyEntry kKeys[] = {
    {'1', '1', '!', 30},  {'2', '2', '@', 31},   {'3', '3', '#', 32},  {'4', '4', '$', 33},
    {'5', '5', '%', 34},  {'6', '6', '^', 35},   {'7', '7', '&', 36},  {'8', '8', '*', 37},
    {'9', '9', '(', 38},  {'0', '0', ')', 39},   {186, ';', ':', 0},   {187, '=', '+', 0},
    {188, ',', '<', 0},   {189, '-', '_', 0},    {190, '.', '>', 0},   {191, '/', '?', 0},
    {192, '`', '~', 0},   {219, '[', '{', 0},    {220, '\\', '|', 0}, {221, ']', '}', 0},
    {222, '\'', '"', 0}, {8, '\b', '\b', 42},   {9, '\t', '\t', 43},  {13, '\r', '\r', 40},
    {32, ' ', ' ', 44},   {kEscape, kEscape, kEscape, 0},
    {33, 136, 136, 0},  // Page Up
    {34, 137, 137, 0},  // Page Down
    {35, 135, 135, 0},  // End
    {36, 134, 134, 0},  // Home
    {37, 130, 130, 80}, // Left
    {38, 128, 128, 82}, // Up
    {39, 131, 131, 79}, // Right
    {40, 129, 129, 81}, // Down
    {45, 132, 132, 0},  // Insert
    {46, 127, 127, 0},  // Delete
};

bool IsFunctionKey(int key)
{
    return key >= kF1 && key <= kF12;
}

// A key absent from the table yields a zeroed entry, which callers pass on as their "none" result.
KeyEntry EntryOf(int key)
{
    const auto found = std::ranges::find(kKeys, key, &KeyEntry::key);
    return found == std::end(kKeys) ? KeyEntry{} : *found;
}

} // namespace

bool IsProgramKey(int key)
{
    // Esc has a table entry with a nonzero code and F5 translates to 149, so both must be excluded
    // by name.
    return key != kF5 && key != kEscape && TranslateKeyToAscii(key, false) != 0;
}

int TranslateKeyToAscii(int key, bool shift)
{
    if (common::IsUpper(key))
        return shift ? key : common::ToLower(key);
    // Keypad codes overlap lowercase ASCII: key 97 is keypad 1 and gives '1', not 'a'. Shift has
    // no effect here or on the function keys.
    if (key >= kKeypad0 && key <= kKeypad0 + 9)
        return '0' + key - kKeypad0;
    if (IsFunctionKey(key))
        return kFirmwareF1 + key - kF1;
    return shift ? EntryOf(key).shifted : EntryOf(key).plain;
}

// The board's own keyboard decodes with the same table.
int GetPs2ScanCode(int character)
{
    return common::UsScanCodeOf(character);
}

int GetUsbKeyUsage(int key)
{
    // Letters run consecutively from 4, so 'C' gives 6; F1 to F12 likewise give 58 to 69.
    if (common::IsUpper(key))
        return kUsageA + key - 'A';
    return IsFunctionKey(key) ? kUsageF1 + key - kF1 : EntryOf(key).usage;
}

} // namespace host
