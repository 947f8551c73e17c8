/*
 * Turns the position of a USB key into a firmware code, and a character back into a key. Each
 * national table is built at compile time as the US table with some rows replaced, so a change to
 * the US rows reaches the other layouts wherever they have no row of their own. The caller picks a
 * table with LayoutFor and passes it on together with the option number, because the AltGr
 * characters live in separate lists chosen by that number. Nothing here changes at run time; lock
 * and modifier states come in as arguments.
 */
#include "firmware/usb/key_layouts.h"

#include <initializer_list>
#include <span>

namespace fw::usb {

namespace {

// Firmware codes of the keys that type no printable character.
enum Code : uint16_t {
    kEnter = 10,
    kEscape = 27,
    kBackspace = 8,
    kTab = 9,
    kDelete = 127,
    kUp = 128,
    kDown = 129,
    kLeft = 130,
    kRight = 131,
    kInsert = 132,
    kHome = 134,
    kEnd = 135,
    kPageUp = 136,
    kPageDown = 137,
    kF1 = 145,
    kPrintScreen = 157,
    kPause = 158,
    kShiftTab = 159,
    kShiftDelete = 160,
    kShiftDown = 161,
    kShiftLeft = 162,
    kShiftRight = 163,
    kShiftUp = 164,
    // The shifted function keys and Print Screen lie 32 above the plain ones: F1 is 145 and 177,
    // F12 is 156 and 188.
    kShiftF1 = 177,
    kShiftPrintScreen = 189,
};

// A row of a national layout that differs from the US one; `kNone` stands for a key that types nothing.
struct Difference {
    uint8_t usage;
    uint16_t plain;
    uint16_t shifted;
};
constexpr uint16_t kNone = 0;

constexpr KeyLayout MakeUsLayout()
{
    // Starts with zeros, so a usage without a row below, such as the three lock keys, types
    // nothing.
    KeyLayout t{};
    for (int i = 0; i < 26; ++i)
        t[0x04 + i] = {uint16_t('a' + i), uint16_t('A' + i)};
    constexpr char kDigitShifts[] = "!@#$%^&*()";
    // Usage 0x1E is the key 1 and 0x26 the key 9; 0 comes last, at 0x27, hence the special case
    // for i = 9.
    for (int i = 0; i < 10; ++i)
        t[0x1E + i] = {uint16_t(i == 9 ? '0' : '1' + i), uint16_t(kDigitShifts[i])};
    t[0x28] = {kEnter, kEnter};
    t[0x29] = {kEscape, kEscape};
    t[0x2A] = {kBackspace, kBackspace};
    t[0x2B] = {kTab, kShiftTab};
    t[0x2C] = {' ', ' '};
    t[0x2D] = {'-', '_'};
    t[0x2E] = {'=', '+'};
    t[0x2F] = {'[', '{'};
    t[0x30] = {']', '}'};
    t[0x31] = {'\\', '|'};
    t[0x32] = {'\\', '|'};
    t[0x33] = {';', ':'};
    t[0x34] = {'\'', '"'};
    t[0x35] = {'`', '~'};
    t[0x36] = {',', '<'};
    t[0x37] = {'.', '>'};
    t[0x38] = {'/', '?'};
    for (int i = 0; i < 12; ++i)
        t[0x3A + i] = {uint16_t(kF1 + i), uint16_t(kShiftF1 + i)};
    t[0x46] = {kPrintScreen, kShiftPrintScreen};
    t[0x48] = {kPause, kPause};
    t[0x49] = {kInsert, kInsert};
    t[0x4A] = {kHome, kHome};
    t[0x4B] = {kPageUp, kPageUp};
    t[0x4C] = {kDelete, kShiftDelete};
    t[0x4D] = {kEnd, kEnd};
    t[0x4E] = {kPageDown, kPageDown};
    t[0x4F] = {kRight, kShiftRight};
    t[0x50] = {kLeft, kShiftLeft};
    t[0x51] = {kDown, kShiftDown};
    t[0x52] = {kUp, kShiftUp};
    // The keypad's two columns are chosen by Num Lock, not Shift, so its operators carry the same
    // code in both.
    t[0x54] = {'/', '/'};
    t[0x55] = {'*', '*'};
    t[0x56] = {'-', '-'};
    t[0x57] = {'+', '+'};
    t[0x58] = {kEnter, kEnter};
    // In usage order from 0x59: keypad 1 to 9, then 0 and the point. The 5 has no navigation
    // function and stays a digit.
    constexpr uint16_t kKeypadNavigation[] = {kEnd,  kDown, kPageDown, kLeft,   '5',    kRight,
                                              kHome, kUp,   kPageUp,   kInsert, kDelete};
    constexpr char kKeypadDigits[] = "1234567890.";
    for (int i = 0; i < 11; ++i)
        t[0x59 + i] = {uint16_t(kKeypadDigits[i]), kKeypadNavigation[i]};
    t[0x64] = {'\\', '|'};
    return t;
}

// A row replaces both codes of its key, so one that changes only the shifted code must repeat the
// plain one. A pair of kNone silences a key that the US table fills.
constexpr KeyLayout WithDifferences(std::initializer_list<Difference> differences)
{
    KeyLayout t = MakeUsLayout();
    for (const Difference& d : differences)
        t[d.usage] = {d.plain, d.shifted};
    return t;
}

constexpr KeyLayout USkeyValue = MakeUsLayout();

constexpr KeyLayout UKkeyValue = WithDifferences({{0x1F, '2', '"'}, {0x32, '#', '~'}, {0x34, '\'', '@'}});

constexpr KeyLayout FRkeyValue = WithDifferences({
    {0x04, 'q', 'Q'},   {0x10, ',', '?'}, {0x14, 'a', 'A'},   {0x1A, 'z', 'Z'},     {0x1D, 'w', 'W'},
    {0x1E, '&', '1'},   {0x1F, 233, '2'}, {0x20, '"', '3'},   {0x21, '\'', '4'},    {0x22, '(', '5'},
    {0x23, '-', '6'},   {0x24, 232, '7'}, {0x25, '_', '8'},   {0x26, 135, '9'},     {0x27, kNone, '0'},
    {0x2D, ')', kNone}, {0x2F, '^', 168}, {0x30, '$', 163},   {0x31, kNone, kNone}, {0x32, '*', 181},
    {0x33, 'm', 'M'},   {0x34, 249, '%'}, {0x35, 178, kNone}, {0x36, ';', '.'},     {0x37, ':', '/'},
    {0x38, '!', 167},   {0x64, '<', '>'},
});

constexpr KeyLayout ESkeyValue = WithDifferences({
    {0x1F, '2', '"'}, {0x20, '3', kNone},   {0x23, '6', '&'},    {0x24, '7', '/'},     {0x25, '8', '('},
    {0x26, '9', ')'}, {0x27, '0', '='},     {0x2D, '\'', '?'},   {0x2E, kNone, kNone}, {0x2F, kNone, '^'},
    {0x30, '+', '*'}, {0x31, kNone, kNone}, {0x32, '\\', kNone}, {0x33, kNone, kNone}, {0x34, kNone, kNone},
    {0x35, '`', '`'}, {0x36, ',', ';'},     {0x37, '.', ':'},    {0x38, '-', '_'},     {0x64, '<', '>'},
});

constexpr KeyLayout DEkeyValue = WithDifferences({
    {0x1C, 'z', 'Z'}, {0x1D, 'y', 'Y'},  {0x1F, '2', '"'},  {0x20, '3', 200}, {0x23, '6', '&'}, {0x24, '7', '/'},
    {0x25, '8', '('}, {0x26, '9', ')'},  {0x27, '0', '='},  {0x2D, 201, '?'}, {0x2E, 202, '`'}, {0x2F, 203, 204},
    {0x30, '+', '*'}, {0x31, '#', '\''}, {0x32, '#', '\''}, {0x33, 205, 206}, {0x34, 207, 208}, {0x35, '^', 209},
    {0x36, ',', ';'}, {0x37, '.', ':'},  {0x38, '-', '_'},  {0x64, '<', '>'},
});

constexpr KeyLayout BEkeyValue = WithDifferences({
    {0x04, 'q', 'Q'},     {0x10, ',', '?'},     {0x14, 'a', 'A'}, {0x1A, 'z', 'Z'},   {0x1D, 'w', 'W'},
    {0x1E, '&', '1'},     {0x1F, '@', '2'},     {0x20, '"', '3'}, {0x21, '\'', '4'},  {0x22, '(', '5'},
    {0x23, '$', '6'},     {0x24, '`', '7'},     {0x25, '!', '8'}, {0x26, '{', '9'},   {0x27, '}', '0'},
    {0x2B, kTab, kTab},   {0x2D, ')', kNone},   {0x2E, '-', '_'}, {0x2F, '[', '^'},   {0x30, '$', '*'},
    {0x31, kNone, kNone}, {0x32, kNone, kNone}, {0x33, 'm', 'M'}, {0x34, kNone, '%'}, {0x35, '#', '|'},
    {0x36, ';', '.'},     {0x37, ':', '/'},     {0x38, '=', '+'}, {0x64, '<', '>'},
});

// The characters of AltGr, by layout; a key without a row maps as if AltGr were not held.
struct AltGrKey {
    uint8_t usage;
    uint8_t code; // 0: the key types nothing with AltGr
};
constexpr AltGrKey kGrAltGr[] = {{0x14, '@'}, {0x24, '{'},  {0x25, '['}, {0x26, ']'},
                                 {0x27, '}'}, {0x2D, '\\'}, {0x30, '~'}, {0x64, '|'}};
constexpr AltGrKey kFrAltGr[] = {{0x1F, '~'},  {0x20, '#'}, {0x21, '{'}, {0x22, '['}, {0x23, '|'}, {0x24, '`'},
                                 {0x25, '\\'}, {0x26, '^'}, {0x27, '@'}, {0x2D, ']'}, {0x2E, '}'}};
constexpr AltGrKey kEsAltGr[] = {{0x08, 0},   {0x1E, '|'}, {0x1F, '@'}, {0x20, '#'}, {0x21, 0},
                                 {0x2F, '['}, {0x30, ']'}, {0x31, '}'}, {0x34, '{'}, {0x35, '\\'}};
constexpr AltGrKey kBeAltGr[] = {{0x20, '#'},  {0x2F, '['}, {0x30, ']'}, {0x31, '`'},
                                 {0x34, '\''}, {0x38, '~'}, {0x64, '\\'}};

std::span<const AltGrKey> AltGrKeysFor(int option)
{
    // An option without a list gives an empty span, and AltGr is then ignored.
    switch (option) {
    case 2: return kFrAltGr;
    case 3: return kGrAltGr;
    case 5: return kBeAltGr;
    case 7: return kEsAltGr;
    default: return {};
    }
}

const AltGrKey* FindAltGr(int option, uint8_t usage)
{
    // A null result differs from a row with code 0: without a row the key maps as usual, while a
    // row of 0, as for usage 0x08 in the Spanish list, makes it type nothing.
    for (const AltGrKey& key : AltGrKeysFor(option)) {
        if (key.usage == usage)
            return &key;
    }
    return nullptr;
}

constexpr bool IsLetter(uint8_t usage)
{
    // Judged by the position of the key, not by the character a national layout puts there.
    return usage >= 0x04 && usage <= 0x1D;
}

constexpr bool IsKeypadDigit(uint8_t usage)
{
    return usage >= 0x54 && usage <= 0x63;
}

} // namespace

const KeyLayout& UsLayout()
{
    return USkeyValue;
}

const KeyLayout* LayoutFor(int option)
{
    // Null means that the option has no table, and the caller has to choose a substitute.
    switch (option) {
    case 1: return &USkeyValue;
    case 2: return &FRkeyValue;
    case 3: return &DEkeyValue;
    case 5: return &BEkeyValue;
    case 6: return &UKkeyValue;
    case 7: return &ESkeyValue;
    default: return nullptr;
    }
}

int MapKeyToChar(const KeyLayout& layout, int option, uint8_t usage, uint8_t modifiers, LockState locks)
{
    // Usages below 4 name no key. The upper limit of 0x64, which is 100, also keeps the index
    // inside the 104 entries of the table.
    if (usage == kUsageCapsLock || usage == kUsageScrollLock || usage == kUsageNumLock || usage < 4 || usage > 0x64)
        return 0;
    const bool shift = modifiers & (kLeftShift | kRightShift);
    const bool ctrl = modifiers & (kLeftCtrl | kRightCtrl);
    if (modifiers & kRightAlt) {
        if (const AltGrKey* key = FindAltGr(option, usage))
            return key->code;
    }
    const KeyPair& pair = layout[usage];
    int code;
    // For letters Ctrl beats Shift and gives the control code: c is 99, less 96 makes 3. Shift and
    // Caps Lock cancel each other, so both together type the plain letter. The keypad follows Num
    // Lock alone, and the remaining keys follow Shift alone.
    if (IsLetter(usage))
        code = ctrl ? pair.plain - 96 : (shift != locks.caps ? pair.shifted : pair.plain);
    else if (IsKeypadDigit(usage))
        code = locks.num ? pair.plain : pair.shifted;
    else
        code = shift ? pair.shifted : pair.plain;
    return code & 0xFF;
}

TypedKey KeyForCharacter(const KeyLayout& layout, int character)
{
    uint8_t modifiers = 0;
    // Zero marks an empty entry in the tables, so searching for it would find a key that types
    // nothing.
    if (character <= 0)
        return {};
    if (character == '\r')
        character = kEnter;
    else if (character >= 1 && character <= 26 && character != kBackspace && character != kTab && character != kEnter) {
        // Control codes are searched as their letter with Ctrl: 3 becomes 99, c. Backspace, Tab
        // and Enter are left out because they have keys of their own.
        character += 96;
        modifiers = kLeftCtrl;
    }
    // The lowest usage wins, and the plain code is tried before the shifted one. On the US table 1
    // is found at 0x1E and not on the keypad, and * is Shift with 0x25. No match returns usage 0.
    for (int usage = 4; usage <= 100; ++usage) {
        if (layout[usage].plain == character)
            return {uint8_t(usage), modifiers};
        if (layout[usage].shifted == character)
            return {uint8_t(usage), uint8_t(modifiers | kLeftShift)};
    }
    return {};
}

} // namespace fw::usb
