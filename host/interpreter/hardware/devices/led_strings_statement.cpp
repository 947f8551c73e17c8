/*
 * Runs WS2812 and BITSTREAM on the simulated pins. StmtWs2812 checks its arguments, puts the
 * colours into the pin's entry in g_LedStrings, and sets count and type once the statement has
 * ended properly. StmtBitstream adds up the durations, works out the pin's final level from the
 * number of changes, and logs the total.
 */
#include "host/interpreter/hardware/devices/led_strings_statement.h"

#include "host/devices/models/frontend.h"
#include "host/devices/models/peripherals/led_strings.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/integers.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/variables/array_arguments.h"
#include "host/interpreter/hardware/pins/pin_argument.h"

#include <cstdio>
#include <numeric>
#include <vector>

namespace host {
namespace {

constexpr std::string_view kWs2812Usage = "Use WS2812 type, pin, count, colours%()";
constexpr std::string_view kBitstreamUsage = "Use BITSTREAM pin, count, array%()";

uint32_t LowWord(double colour)
{
    // Halves round to the even neighbour, so 254.5 gives 254 and 255.5 gives 256. The cast then
    // keeps the low 32 bits: 4294967301 becomes 5.
    return static_cast<uint32_t>(static_cast<uint64_t>(RoundHalfEven(colour)));
}

uint32_t ColourAt(const ArrayRef& array, int64_t k)
{
    // Integer elements skip the rounding and are cut straight to their low 32 bits.
    return array.IsInteger() ? static_cast<uint32_t>(array.IntegerAt(k)) : LowWord(array.NumberAt(k));
}

// The colours of `count` LEDs from the array that the scan position names, into the pin's string.
void ReadColourArray(LedString& string, int64_t count)
{
    const size_t start = g_StatementText.position;
    const std::string name = ScanName();
    // The name is only peeked at. Going back lets the array be checked first and leaves the whole
    // argument for ScanArrayArgument to consume.
    g_StatementText.position = start;
    const ArrayRef array = FindArray(name);
    if (!Require(static_cast<bool>(array), "Array " + name + " is not declared") ||
        !Require(!array.IsString(), "WS2812 needs an integer array of colours") ||
        !Require(array.Count() >= count, "The colour array has fewer elements than LEDs"))
        return;
    ScanArrayArgument();
    // The element count was checked above, so every index is inside the array; the error test
    // stops the copy if scanning the argument failed.
    for (int64_t k = 0; k < count && !ErrorPending(); ++k)
        string.colours[k] = ColourAt(array, k);
}

const RunReset kReset{ClearLedStrings, ResetTime::RunRequest};

} // namespace

void StmtWs2812()
{
    const std::string type = ScanName();
    if (!Require(type == "O" || type == "B" || type == "S" || type == "W", "WS2812 type must be O, B, S or W") ||
        !ExpectCommaOrError(kWs2812Usage))
        return;
    const int gp = ParsePinArgument();
    if (!ExpectCommaOrError(kWs2812Usage))
        return;
    const int64_t count = EvalInteger();
    // The upper limit also bounds the writes to string.colours in ReadColourArray.
    if (!Require(count >= 1 && count <= kMostLedsOnPin, "WS2812: the number of LEDs must be 1 to 256") ||
        !ExpectCommaOrError(kWs2812Usage))
        return;
    if (g_PinState[gp].mode != PinMode::DigitalOut) {
        return SetInterpreterError("Pin " + std::to_string(GetPhysicalPin(gp)) +
                                   " is not set as a digital output (SETPIN pin, DOUT)");
    }
    LedString& string = g_LedStrings[gp];
    if (IsArrayArgumentNext()) {
        ReadColourArray(string, count);
    } else {
        // A single colour value fills only element 0, so it is accepted for one LED and no more.
        if (!Require(count == 1, "Use an array of colours for more than one LED"))
            return;
        const double colour = EvalNumber();
        if (!ErrorPending())
            string.colours[0] = LowWord(colour);
    }
    if (!ExpectStatementEnd())
        return;
    string.count = int(count);
    string.type = type[0];
}

void StmtBitstream()
{
    const int gp = ParsePinArgument();
    if (!ExpectCommaOrError(kBitstreamUsage))
        return;
    const int64_t count = EvalInteger();
    if (!ExpectCommaOrError(kBitstreamUsage))
        return;
    std::vector<double> durations;
    const int64_t size = CopyNumericArrayToDoubles(durations);
    if (size < 0)
        return;
    // The upper bound keeps the end of the sum below inside the copied array.
    if (!Require(count >= 1 && count <= size,
                 "BITSTREAM: count must be 1 to the size of the array (" + std::to_string(size) + ")"))
        return;
    // Only the first count elements are added: durations 10, 20, 5 with a count of 2 give 30.0.
    const double total = std::accumulate(durations.begin(), durations.begin() + count, 0.0);
    // An odd number of changes leaves the pin at the other level.
    if (count % 2 != 0) {
        // From low, three changes go high, low, high, so one flip gives the same result; an even
        // count ends where it began.
        g_PinState[gp].level = !g_PinState[gp].level;
        UpdatePinDisplay();
    }
    char microseconds[64];
    std::snprintf(microseconds, sizeof microseconds, "%.1f", total);
    AddSimulationLogLine("BITSTREAM GP" + std::to_string(gp) + ": " + std::to_string(count) + " changes, " +
                         microseconds + " us");
    SkipRestOfStatement();
}

} // namespace host
