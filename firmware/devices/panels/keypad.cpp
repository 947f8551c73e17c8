// KEYPAD variable, routine, r1, r2, r3, r4, c1, c2, c3 [, c4]: the classic 4 x 4 keypad with its usual values.
// KEYPAD lookup(), variable, routine, first row pin, rows, first column pin, columns: any matrix on consecutive GPIOs.
// KEYPAD CLOSE.
#include "firmware/devices/panels/keypad.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "firmware/devices/pins/external_io.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_io.h"
#include "firmware/interpreter/array_arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/lent_storage.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/core_api.h"
#include "firmware/system/time/timers.h"

namespace fw {
namespace {

constexpr int kMaxPins = 64;
// Two times 31 lines are 62 pins, which fit in kMaxPins.
constexpr int kMaxLines = 31;
// A divisor of 256, so the scan rhythm stays even when the 8-bit call counter wraps.
constexpr int kScanEvery = 64;
constexpr int kDebounceUs = 40'000;

// Stored row by row, four to a row: the fourth row holds 10, 0, 11 and 23.
constexpr std::array<double, 16> PadLookupDefault = {1, 2, 3, 20, 4, 5, 6, 21, 7, 8, 9, 22, 10, 0, 11, 23};

// Physical pins, the rows first; 0 for none.
constinit std::array<uint8_t, kMaxPins> keypad_pins{};
constinit volatile int keypadrows = 0, keypadcols = 0;
// Points straight at the program variable's value, which is why KeypadVariable accepts only a
// global one: a local would vanish while the keypad is still open.
constinit double* KeypadVar = nullptr;
// Also the open mark: the keypad is open exactly while this is not null.
constinit InterruptRoutine KeypadInterrupt = nullptr;
constinit const double* PadLookup = nullptr;
constinit uint8_t scan_calls = 0;
// Set while a stored key is held, so one press is reported once however long it lasts.
constinit bool key_down = false;

double* KeypadVariable(Text text)
{
    const Variable variable = FindVariable(text);
    if (variable.slot->IsConstant())
        StandardError(Err::CannotChangeConstant);
    if (!variable.IsFloat())
        error("Floating point variable required");
    RequireGlobal(variable.data);
    return &variable.Float();
}

void TakePin(int index, int pin)
{
    if (PinEntry(pin) >= kReservedForFunction || !CheckPin(pin, kCheckQuietly))
        StandardError(Err::PinInUse, pin, pin);
    ExtCfg(pin, PinMode::DigitalIn);
    // The line is left released, so a column pulls its keys low only while KeypadCheck is scanning
    // it.
    PinSetBit(pin, PinOp::OpenCollectorRelease);
    ExtCfg(pin, kReservedForFunction);
    keypad_pins[index] = static_cast<uint8_t>(pin);
}

void ClassicForm(const Arguments& args)
{
    // Nine arguments with their commas make 17 items and a fourth column makes 19; an even count
    // means a trailing comma.
    if (args.items() % 2 == 0 || args.items() < 17)
        SyntaxError();
    if (KeypadInterrupt)
        StandardError(Err::AlreadyOpen);
    double* const variable = KeypadVariable(args[0]);
    IntSignal();
    const InterruptRoutine routine = GetIntAddress(args[1]);
    keypad_pins.fill(0);
    for (int i = 0; i < 8; ++i) {
        // Without a fourth column its pin stays 0 and KeypadCheck skips it. The column count
        // remains 4 because the value table is four wide.
        if (i == 7 && !args.Has(9))
            break;
        TakePin(i, getpinarg(args[2 + i]));
    }
    PadLookup = PadLookupDefault.data();
    keypadrows = 4;
    keypadcols = 4;
    KeypadVar = variable;
    KeypadInterrupt = routine;
    StartPollingInterrupts();
}

// The open mark is set only once every check has passed.
void GeneralForm(const Arguments& args)
{
    if (KeypadInterrupt)
        StandardError(Err::AlreadyOpen);
    const int rows = static_cast<int>(args.Int(4, 1, kMaxLines));
    const int cols = static_cast<int>(args.Int(6, 1, kMaxLines));
    const FloatArray lookup = parsefloatarray(args[0], {.argument = 1, .rank = 2});
    // PadLookup keeps pointing into the array after the command ends, so a local array is refused.
    RequireGlobal(lookup.bytes);
    if (lookup.Extent(0) != rows)
        error("Array row count mismatch");
    if (lookup.Extent(1) != cols)
        error("Array column count mismatch");
    double* const variable = KeypadVariable(args[1]);
    const InterruptRoutine routine = GetIntAddress(args[2]);
    const unsigned first_row = GpioOf(getpinarg(args[3]));
    const unsigned first_col = GpioOf(getpinarg(args[5]));
    keypad_pins.fill(0);
    // Consecutive GPIO numbers need not be consecutive physical pins, so each one is translated
    // separately.
    for (int r = 0; r < rows; ++r)
        TakePin(r, codemap(first_row + r));
    for (int c = 0; c < cols; ++c)
        TakePin(rows + c, codemap(first_col + c));
    PadLookup = lookup.data();
    keypadrows = rows;
    keypadcols = cols;
    KeypadVar = variable;
    KeypadInterrupt = routine;
    StartPollingInterrupts();
}

// One scan: true when a new key press was stored.
bool KeypadCheck()
{
    if (++scan_calls % kScanEvery != 0)
        return false;
    for (int c = 0; c < keypadcols; ++c) {
        const int column = keypad_pins[keypadrows + c];
        if (column == 0)
            continue;
        // One column at a time is pulled low; a pressed key then pulls its row low, and a row that
        // reads high has no key down in this column.
        PinSetBit(column, PinOp::OpenCollectorLow);
        for (int r = 0; r < keypadrows; ++r) {
            const int row = keypad_pins[r];
            if (PinReadFunc(row))
                continue;
            bool stored = false;
            if (!key_down) {
                // A new press must still be there after 40 ms, or it is taken for contact bounce.
                // The program waits here meanwhile.
                uSec(kDebounceUs);
                // The value is picked row by row: row 1, column 2 of the classic pad is entry 1 *
                // 4 + 2 = 6, which holds 6.
                if (!PinReadFunc(row)) {
                    *KeypadVar = PadLookup[r * keypadcols + c];
                    key_down = true;
                    stored = true;
                }
            }
            // The scan ends at the first key found, so the column has to be released on this path
            // too.
            PinSetBit(column, PinOp::OpenCollectorRelease);
            return stored;
        }
        PinSetBit(column, PinOp::OpenCollectorRelease);
    }
    // Reached only when no column showed a key, so all keys must be up before another press is
    // stored.
    key_down = false;
    return false;
}

const IoResetStep kReset{IoResetStage::Keypad, KeypadClose};
// Names KEYPAD as the user of any storage that holds the variable or the lookup table while the
// keypad is open.
const StorageUser kStorage{StorageUserKind::Keypad, [](const StorageRange& range, const char*& user) {
    if (KeypadInterrupt && (range.Holds(KeypadVar) || range.Holds(PadLookup)))
        user = "KEYPAD";
}};

} // namespace

void KeypadClose()
{
    if (!KeypadInterrupt)
        return;
    keypadrows = 0;
    keypadcols = 0;
    for (uint8_t& pin : keypad_pins) {
        if (pin)
            ExtCfg(pin, PinMode::Off);
        pin = 0; // a later close must not turn pins off that others have taken meanwhile
    }
    KeypadInterrupt = nullptr;
}

// Asking is what drives the scan: each call counts towards the next one, and the key's value is
// already stored when the routine is returned.
InterruptRoutine KeypadInterruptDue()
{
    return KeypadInterrupt && KeypadCheck() ? KeypadInterrupt : nullptr;
}

bool KeypadInterruptPolled()
{
    return KeypadInterrupt != nullptr;
}

void cmd_keypad()
{
    if (checkstring(cmdline, "CLOSE"))
        return KeypadClose();
    const Arguments args(cmdline, 21);
    // Seven arguments with six commas; the classic form has at least 17 items, so the count alone
    // tells the two apart.
    if (args.items() == 13)
        return GeneralForm(args);
    ClassicForm(args);
}

} // namespace fw

using namespace fw;

int qln_keypad_get(int* pins, int max, int* rows, int* cols)
{
    if (!KeypadInterrupt)
        return 0;
    if (rows)
        *rows = keypadrows;
    if (cols)
        *cols = keypadcols;
    const int count = std::min({keypadrows + keypadcols, max, kMaxPins});
    // Rows come first, then columns, as GPIO numbers. A classic pad with three columns still
    // reports 4 by 4, with -1 as its eighth entry.
    for (int i = 0; pins && i < count; ++i)
        pins[i] = keypad_pins[i] ? static_cast<int>(GpioOf(keypad_pins[i])) : -1;
    return 1;
}
