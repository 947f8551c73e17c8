#include "host/devices/models/key_tables.h"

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
    int scan_code;
    int usage;
};

// Every key but the letters, the keypad and the function keys.
constexpr KeyEntry kKeys[] = {
    {'1', '1', '!', 0x16, 30}, {'2', '2', '@', 0x1E, 31},
    {'3', '3', '#', 0x26, 32}, {'4', '4', '$', 0x25, 33},
    {'5', '5', '%', 0x2E, 34}, {'6', '6', '^', 0x36, 35},
    {'7', '7', '&', 0x3D, 36}, {'8', '8', '*', 0x3E, 37},
    {'9', '9', '(', 0x46, 38}, {'0', '0', ')', 0x45, 39},
    {186, ';', ':', 0x4C, 0},  {187, '=', '+', 0x55, 0},
    {188, ',', '<', 0x41, 0},  {189, '-', '_', 0x4E, 0},
    {190, '.', '>', 0x49, 0},  {191, '/', '?', 0x4A, 0},
    {192, '`', '~', 0x0E, 0},  {219, '[', '{', 0x54, 0},
    {220, '\\', '|', 0x5D, 0}, {221, ']', '}', 0x5B, 0},
    {222, '\'', '"', 0x52, 0}, {8, '\b', '\b', 0x66, 42},
    {9, '\t', '\t', 0x0D, 43}, {13, '\r', '\r', 0x5A, 40},
    {32, ' ', ' ', 0x29, 44},  {kEscape, kEscape, kEscape, 0x76, 0},
    {33, 136, 136, 0, 0},  // Page Up
    {34, 137, 137, 0, 0},  // Page Down
    {35, 135, 135, 0, 0},  // End
    {36, 134, 134, 0, 0},  // Home
    {37, 130, 130, 0, 80}, // Left
    {38, 128, 128, 0, 82}, // Up
    {39, 131, 131, 0, 79}, // Right
    {40, 129, 129, 0, 81}, // Down
    {45, 132, 132, 0, 0},  // Insert
    {46, 127, 127, 0, 0},  // Delete
};

constexpr uint8_t kLetterScanCodes[] = {0x1C, 0x32, 0x21, 0x23, 0x24, 0x2B, 0x34, 0x33, 0x43, 0x3B, 0x42, 0x4B, 0x3A,
                                        0x31, 0x44, 0x4D, 0x15, 0x2D, 0x1B, 0x2C, 0x3C, 0x2A, 0x1D, 0x22, 0x35, 0x1A};

bool IsFunctionKey(int key)
{
    return key >= kF1 && key <= kF12;
}

KeyEntry EntryOf(int key)
{
    const auto found = std::ranges::find(kKeys, key, &KeyEntry::key);
    return found == std::end(kKeys) ? KeyEntry{} : *found;
}

} // namespace

bool IsProgramKey(int key)
{
    return key != kF5 && key != kEscape && TranslateKeyToAscii(key, false) != 0;
}

int TranslateKeyToAscii(int key, bool shift)
{
    if (common::IsUpper(key))
        return shift ? key : common::ToLower(key);
    if (key >= kKeypad0 && key <= kKeypad0 + 9)
        return '0' + key - kKeypad0;
    if (IsFunctionKey(key))
        return kFirmwareF1 + key - kF1;
    return shift ? EntryOf(key).shifted : EntryOf(key).plain;
}

int GetPs2ScanCode(int character)
{
    if (common::IsLetter(character))
        return kLetterScanCodes[common::ToUpper(character) - 'A'];
    for (const KeyEntry& entry : kKeys) {
        if (character == entry.plain || character == entry.shifted)
            return entry.scan_code;
    }
    return 0;
}

int GetUsbKeyUsage(int key)
{
    if (common::IsUpper(key))
        return kUsageA + key - 'A';
    return IsFunctionKey(key) ? kUsageF1 + key - kF1 : EntryOf(key).usage;
}

} // namespace host
