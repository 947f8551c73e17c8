// PS/2 keyboards in scan code set 2: which key types which character on each of the eight national layouts, and the
// extended keys that give the firmware's cursor, editing and function key codes.
//
// Both engines and the simulated keyboard read these tables: the firmware decodes scan codes with them, the simulated
// keyboard and the host turn characters back into the keys of a US keyboard.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace common {

// Layout numbers as the keyboard option stores them.
enum Ps2Layout : int {
    kLayoutUS = 1,
    kLayoutFR = 2,
    kLayoutGR = 3,
    kLayoutIT = 4,
    kLayoutBE = 5,
    kLayoutUK = 6,
    kLayoutES = 7,
    kLayoutBR = 8,
};
inline constexpr int kPs2Layouts = 8;

// Prefixes and replies of the keyboard's byte stream.
inline constexpr uint8_t kPs2Extended = 0xE0;
inline constexpr uint8_t kPs2Release = 0xF0;
inline constexpr uint8_t kPs2Acknowledge = 0xFA;
inline constexpr uint8_t kPs2SelfTestPassed = 0xAA;

// Make codes of the keys that the decoder and the simulated keyboard name.
inline constexpr uint8_t kScanLeftShift = 0x12, kScanRightShift = 0x59, kScanControl = 0x14, kScanAlt = 0x11;
inline constexpr uint8_t kScanCapsLock = 0x58, kScanNumLock = 0x77, kScanF7 = 0x83;
inline constexpr uint8_t kScanBackspace = 0x66, kScanTab = 0x0D, kScanEnter = 0x5A, kScanEscape = 0x76;
inline constexpr uint8_t kScanSpace = 0x29;

// The character keys in the order of the rows of a keyboard, left to right, top to bottom: the 13 keys of the digit
// row, 12 of the top letter row, 12 of the home row, the key left of Z and the 10 beside it, and the extra key of the
// Brazilian keyboard.
inline constexpr uint8_t kCharacterKeys[] = {
    0x0E, 0x16, 0x1E, 0x26, 0x25, 0x2E, 0x36, 0x3D, 0x3E, 0x46, 0x45, 0x4E, 0x55, //
    0x15, 0x1D, 0x24, 0x2D, 0x2C, 0x35, 0x3C, 0x43, 0x44, 0x4D, 0x54, 0x5B,       //
    0x1C, 0x1B, 0x23, 0x2B, 0x34, 0x33, 0x3B, 0x42, 0x4B, 0x4C, 0x52, 0x5D,       //
    0x61, 0x1A, 0x22, 0x21, 0x2A, 0x32, 0x31, 0x3A, 0x41, 0x49, 0x4A,             //
    0x51,
};
inline constexpr size_t kCharacterKeyCount = std::size(kCharacterKeys);

// A layout as its keys are printed, one character a key of `kCharacterKeys`, a space where the key types nothing
// printable in ASCII. Accented letters type their plain letter. `altgr` pairs a key with what it types with AltGr.
struct Ps2LayoutKeys {
    std::string_view plain;
    std::string_view shifted;
    std::string_view altgr; // pairs of scan code and character
};

// clang-format off
inline constexpr Ps2LayoutKeys kLayoutKeys[kPs2Layouts] = {
    // US
    {"`1234567890-=" "qwertyuiop[]" "asdfghjkl;'\\" " zxcvbnm,./" " ",
     "~!@#$%^&*()_+" "QWERTYUIOP{}" "ASDFGHJKL:\"|" " ZXCVBNM<>?" " ", ""},
    // FR
    {" &e\"'(-e_ca)=" "azertyuiop^$" "qsdfghjklmu*" "<wxcvbn,;:!" " ",
     " 1234567890 +" "AZERTYUIOP  " "QSDFGHJKLM% " ">WXCVBN?./ " " ",
     "\x1E~\x25{\x26#\x2E[\x36|\x3E\\\x45@\x4E]\x55}"},
    // GR
    {"^1234567890  " "qwertzuiopu+" "asdfghjkloa#" "<yxcvbnm,.-" " ",
     " !\" $%&/()=?`" "QWERTZUIOPU*" "ASDFGHJKLOA'" ">YXCVBNM;:_" " ",
     "\x15@\x3D{\x3E[\x45}\x46]\x4E\\\x5B~\x61|"},
    // IT
    {"\\1234567890'i" "qwertyuiope+" "asdfghjkloau" "<zxcvbnm,.-" " ",
     "|!\" $%&/()=?^" "QWERTYUIOPe*" "ASDFGHJKLc  " ">ZXCVBNM;:_" " ",
     "\x4C@\x52#\x54[\x5B]"},
    // BE
    {" &e\"'( e!ca)-" "azertyuiop^$" "qsdfghjklmu " "<wxcvbn,;:=" " ",
     " 1234567890 _" "AZERTYUIOP *" "QSDFGHJKLM% " ">WXCVBN?./+" " ",
     "\x16|\x1A\\\x1E@\x26#\x45}\x46{\x4A~\x54[\x5B]"},
    // UK
    {"`1234567890-=" "qwertyuiop[]" "asdfghjkl;'#" "\\zxcvbnm,./" " ",
     " !\" $%^&*()_+" "QWERTYUIOP{}" "ASDFGHJKL:@~" "|ZXCVBNM<>?" " ", ""},
    // ES
    {" 1234567890' " "qwertyuiop`+" "asdfghjkln c" "<zxcvbnm,.-" " ",
     " !\" $%&/()=? " "QWERTYUIOP^*" "ASDFGHJKLN C" ">ZXCVBNM;:_" " ",
     "\x16|\x1E@\x25~\x26#\x52{\x54[\x5B]\x5D}"},
    // BR
    {"'1234567890-=" "qwertyuiop [" "asdfghjklc~]" "\\zxcvbnm,.;" "/",
     "\"!@#$% &*()_+" "QWERTYUIOP`{" "ASDFGHJKLC^}" "|ZXCVBNM<>:" "?",
     "\x1D?"},
};
// clang-format on

constexpr bool LayoutRowsFit()
{
    for (const Ps2LayoutKeys& keys : kLayoutKeys) {
        if (keys.plain.size() != kCharacterKeyCount || keys.shifted.size() != kCharacterKeyCount ||
            keys.altgr.size() % 2 != 0)
            return false;
    }
    return true;
}
static_assert(LayoutRowsFit(), "one character a key, and AltGr in pairs");

// The firmware's codes for the keys that are not characters.
enum FirmwareKey : int {
    kFirmwareBackspace = 8,
    kFirmwareTab = 9,
    kFirmwareEnter = 13,
    kFirmwareEscape = 27,
    kFirmwareDelete = 127,
    kFirmwareUp = 0x80,
    kFirmwareDown = 0x81,
    kFirmwareLeft = 0x82,
    kFirmwareRight = 0x83,
    kFirmwareInsert = 0x84,
    kFirmwareHome = 0x86,
    kFirmwareEnd = 0x87,
    kFirmwarePageUp = 0x88,
    kFirmwarePageDown = 0x89,
    kFirmwareScrollLock = 0x8C,
    kFirmwareF1 = 0x91,
    kFirmwareF11 = 0x9B,
    kFirmwarePrintScreen = 0x9D,
};

// F1 to F12.
inline constexpr uint8_t kFunctionKeys[12] = {0x05, 0x06, 0x04, 0x0C, 0x03, 0x0B, 0x83, 0x0A, 0x01, 0x09, 0x78, 0x07};

// The editing block, which sends E0 and then the code of the keypad key that shares its place.
struct ExtendedKey {
    uint8_t scan_code;
    int key;
};
inline constexpr ExtendedKey kEditingKeys[] = {
    {0x75, kFirmwareUp},     {0x72, kFirmwareDown},   {0x6B, kFirmwareLeft},   {0x74, kFirmwareRight},
    {0x70, kFirmwareInsert}, {0x6C, kFirmwareHome},   {0x69, kFirmwareEnd},    {0x7D, kFirmwarePageUp},
    {0x7A, kFirmwarePageDown}, {0x71, kFirmwareDelete},
};

// The keypad with Num Lock on: the digits and the point.
inline constexpr ExtendedKey kKeypadDigits[] = {
    {0x70, '0'}, {0x69, '1'}, {0x72, '2'}, {0x7A, '3'}, {0x6B, '4'}, {0x73, '5'},
    {0x74, '6'}, {0x6C, '7'}, {0x75, '8'}, {0x7D, '9'}, {0x71, '.'},
};

// Keys that type the same in every layout, shifted or not.
inline constexpr ExtendedKey kCommonKeys[] = {
    {kScanBackspace, kFirmwareBackspace}, {kScanTab, kFirmwareTab}, {kScanEnter, kFirmwareEnter},
    {kScanEscape, kFirmwareEscape}, {kScanSpace, ' '}, {0x79, '+'}, {0x7B, '-'}, {0x7C, '*'},
};

// The first scan code of the table of keys after E0, and the table's length.
inline constexpr int kExtendedTableFirst = 0x68;
inline constexpr int kExtendedTableSize = 24;

using LayoutTable = std::array<uint8_t, 128>;

// What each scan code below 0x80 types on a layout, without or with Shift: 0 nothing, else an ASCII code or a
// firmware key code.
constexpr LayoutTable MakeLayoutTable(int layout, bool shifted)
{
    LayoutTable table{};
    const Ps2LayoutKeys& keys = kLayoutKeys[layout - 1];
    const std::string_view row = shifted ? keys.shifted : keys.plain;
    for (size_t i = 0; i < kCharacterKeyCount; ++i) {
        if (row[i] != ' ')
            table[kCharacterKeys[i]] = static_cast<uint8_t>(row[i]);
    }
    for (int f = 0; f < 12; ++f) {
        if (kFunctionKeys[f] < 0x80)
            table[kFunctionKeys[f]] = static_cast<uint8_t>(kFirmwareF1 + f);
    }
    for (const ExtendedKey& key : kCommonKeys)
        table[key.scan_code] = static_cast<uint8_t>(key.key);
    for (const ExtendedKey& key : kKeypadDigits)
        table[key.scan_code] = static_cast<uint8_t>(key.key);
    return table;
}

// The keys from 0x68 up after E0, which are also the keypad with Num Lock off. The Spanish firmware has its own.
constexpr std::array<uint8_t, kExtendedTableSize> MakeExtendedTable(bool spanish)
{
    std::array<uint8_t, kExtendedTableSize> table{};
    const auto put = [&table](int scan_code, int key) { table[scan_code - kExtendedTableFirst] = uint8_t(key); };
    for (const ExtendedKey& key : kEditingKeys)
        put(key.scan_code, key.key);
    put(kScanEscape, kFirmwareEscape);
    put(0x78, kFirmwareF11);
    put(0x7E, kFirmwareScrollLock);
    if (spanish) {
        put(0x73, kFirmwarePageUp);
    } else {
        put(0x79, '+');
        put(0x7B, '-');
        put(0x7C, '*');
    }
    return table;
}

// What a key types with AltGr on a layout, or 0.
constexpr int AltGrCharacter(int layout, int scan_code)
{
    const std::string_view pairs = kLayoutKeys[layout - 1].altgr;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        if (static_cast<uint8_t>(pairs[i]) == scan_code)
            return pairs[i + 1];
    }
    return 0;
}

// The key that types a character on a layout, and what must be held with it.
struct LayoutKey {
    uint8_t scan_code; // 0 for none
    bool shift;
    bool altgr;
};

// Letter rows are searched before the digit row, so that a plain letter is found on its own key rather than on an
// accented one that types the same.
constexpr LayoutKey KeyTyping(int layout, int character)
{
    const Ps2LayoutKeys& keys = kLayoutKeys[layout - 1];
    constexpr size_t kDigitRow = 13, kMainRows = 48;
    const auto find = [character](std::string_view row) {
        for (size_t j = 0; j < kCharacterKeyCount; ++j) {
            const size_t i = j < kMainRows ? (j + kDigitRow) % kMainRows : j;
            if (row[i] == character)
                return i;
        }
        return kCharacterKeyCount;
    };
    if (character > ' ' && character < 0x7F) {
        if (const size_t i = find(keys.plain); i < kCharacterKeyCount)
            return {kCharacterKeys[i], false, false};
        if (const size_t i = find(keys.shifted); i < kCharacterKeyCount)
            return {kCharacterKeys[i], true, false};
        for (size_t i = 0; i + 1 < keys.altgr.size(); i += 2) {
            if (keys.altgr[i + 1] == character)
                return {static_cast<uint8_t>(keys.altgr[i]), false, true};
        }
    }
    for (const ExtendedKey& key : kCommonKeys) {
        if (key.key == character)
            return {key.scan_code, false, false};
    }
    return {};
}

constexpr LayoutKey UsKeyOf(int character)
{
    return KeyTyping(kLayoutUS, character);
}

// The make code of the US key that types the character, Shift aside: 0 for none.
constexpr int UsScanCodeOf(int character)
{
    return UsKeyOf(character).scan_code;
}

} // namespace common
