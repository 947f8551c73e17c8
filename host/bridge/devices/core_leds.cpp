// The WS2812 window's strings on the core: the bytes that the program's pins sent, read back as colours.
#include "common/text/ascii.h"
#include "common/text/split.h"
#include "host/bridge/core/core_table.h"
#include "host/devices/models/peripherals/led_strings.h"
#include "host/devices/models/pins.h"

#include <algorithm>
#include <vector>

namespace host {
namespace {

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

const CoreStep kCoreStart{CoreMoment::RunStart, StartCoreFeed};
const CoreStep kCorePoll{CorePoll::Pins, PollCoreWs2812};

} // namespace
} // namespace host
