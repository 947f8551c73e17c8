#include "host/interpreter/hardware/devices/led_strings_statement.h"

#include "common/text/ascii.h"
#include "common/text/split.h"
#include "host/devices/models/core_link.h"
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
    return static_cast<uint32_t>(static_cast<uint64_t>(RoundHalfEven(colour)));
}

uint32_t ColourAt(const ArrayRef& array, int64_t k)
{
    return array.IsInteger() ? static_cast<uint32_t>(array.IntegerAt(k)) : LowWord(array.NumberAt(k));
}

// The colours of `count` LEDs from the array that the scan position names, into the pin's string.
void ReadColourArray(LedString& string, int64_t count)
{
    const size_t start = g_StatementText.position;
    const std::string name = ScanName();
    g_StatementText.position = start;
    const ArrayRef array = FindArray(name);
    if (!Require(static_cast<bool>(array), "Array " + name + " is not declared") ||
        !Require(!array.IsString(), "WS2812 needs an integer array of colours") ||
        !Require(array.Count() >= count, "The colour array has fewer elements than LEDs"))
        return;
    ScanArrayArgument();
    for (int64_t k = 0; k < count && !ErrorPending(); ++k)
        string.colours[k] = ColourAt(array, k);
}

// The LED data of a run on the core, decided when the run starts.
struct CoreLedFeed {
    bool used = false;
    int bytes_per_led = 3;
};

CoreLedFeed g_core_feed;

// "WS2812 W," in any case and spacing: the program sends four bytes a LED.
bool UsesFourByteLeds(const std::string& upper)
{
    for (size_t at = upper.find("WS2812"); at != upper.npos; at = upper.find("WS2812", at + 1)) {
        size_t k = at + 6;
        while (k < upper.size() && common::IsSpace(upper[k]))
            ++k;
        if (k >= upper.size() || upper[k++] != 'W')
            continue;
        while (k < upper.size() && common::IsSpace(upper[k]))
            ++k;
        if (k < upper.size() && upper[k] == ',')
            return true;
    }
    return false;
}

void StartCoreFeed()
{
    const std::string upper = common::UpperCase(g_CoreRunProgram);
    g_core_feed.used = g_CoreApi.qln_ws2812_get && upper.find("WS2812") != upper.npos;
    g_core_feed.bytes_per_led = UsesFourByteLeds(upper) ? 4 : 3;
    for (LedString& string : g_LedStrings)
        string.last_latches = 0;
}

// The wire sends green, red, blue (and white); a 1 bit's high time tells the chip apart where the bytes cannot.
void TakeCoreLeds(LedString& string, const uint8_t* bytes, int length, int one_ns)
{
    const int per_led = g_core_feed.bytes_per_led;
    const int leds = std::min(length / per_led, kMostLedsOnPin);
    for (int led = 0; led < leds; ++led) {
        const uint8_t* b = bytes + led * per_led;
        uint64_t colour = uint64_t(b[1]) << 16 | uint64_t(b[0]) << 8 | b[2];
        if (per_led == 4)
            colour |= uint64_t(b[3]) << 24;
        string.colours[led] = colour;
    }
    string.count = leds;
    string.type = per_led == 4 ? 'W' : one_ns < 590 ? 'S' : one_ns < 690 ? 'O' : 'B';
}

void PollCoreWs2812()
{
    static PollTimer timer{30};
    if (!g_core_feed.used || !timer.IsDue())
        return;
    static std::vector<uint8_t> buffer(1024);
    for (int gp = 0; gp < kGpPinCount; ++gp) {
        int latches = 0, one_ns = 0;
        const int length = std::min(g_CoreApi.qln_ws2812_get(gp, buffer.data(), int(buffer.size()), &latches, &one_ns),
                                    int(buffer.size()));
        LedString& string = g_LedStrings[gp];
        if (length < 1 || uint32_t(latches) == string.last_latches)
            continue;
        string.last_latches = uint32_t(latches);
        TakeCoreLeds(string, buffer.data(), length, one_ns);
    }
}

const RunReset kReset{ClearLedStrings, ResetTime::RunRequest};
const CoreStep kCoreStart{CoreMoment::RunStart, StartCoreFeed};
const CoreStep kCorePoll{CorePoll::Pins, PollCoreWs2812};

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
    if (!Require(count >= 1 && count <= size,
                 "BITSTREAM: count must be 1 to the size of the array (" + std::to_string(size) + ")"))
        return;
    const double total = std::accumulate(durations.begin(), durations.begin() + count, 0.0);
    // An odd number of changes leaves the pin at the other level.
    if (count % 2 != 0) {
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
