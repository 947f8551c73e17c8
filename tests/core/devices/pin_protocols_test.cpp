// Protocols that the firmware bit-bangs on pins, decoded by the devices of the simulated board.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/core_driver.h"

#include <optional>
#include <vector>

namespace test {
namespace {

using Bytes = std::vector<uint8_t>;

class PinProtocols : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION(GetParam());
        core.emplace(GetParam());
    }

    struct Strip {
        Bytes bytes;
        int latches = 0;
        int one_ns = 0;
    };
    Strip LatchedOn(int gp)
    {
        Strip strip;
        strip.bytes.resize(64);
        strip.bytes.resize(QLN(qln_ws2812_get)(gp, strip.bytes.data(), 64, &strip.latches, &strip.one_ns));
        return strip;
    }

    std::optional<CoreDriver> core;
};

INSTANTIATE_TEST_SUITE_P(Chips, PinProtocols, testing::Values("rp2350", "zedu"),
                         [](const auto& info) { return info.param; });

TEST_P(PinProtocols, LedStringsLatchTheirColoursGreenFirst)
{
    core->Configure({"DIM c%(2) = (&HFF0000, &H00FF00, &H123456)"});
    EXPECT_EQ(core->Type("WS2812 O, GP7, 3, c%()"), "");
    core->Await([&] { return LatchedOn(7).latches == 1; }, "the strip to latch");
    const Strip strip = LatchedOn(7);
    EXPECT_EQ(strip.bytes, (Bytes{0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x34, 0x12, 0x56}));
    EXPECT_NEAR(strip.one_ns, 700, 60);

    EXPECT_EQ(core->Type("WS2812 W, GP8, 1, &HAA00FF00"), "");
    core->Await([&] { return LatchedOn(8).latches == 1; }, "the RGBW strip to latch");
    EXPECT_EQ(LatchedOn(8).bytes, (Bytes{0xFF, 0x00, 0x00, 0xAA}));
    EXPECT_NEAR(LatchedOn(8).one_ns, 600, 60);

    EXPECT_EQ(core->Type("WS2812 X, GP7, 1, 0"), "Error : Invalid syntax\n");
    EXPECT_EQ(core->Type("WS2812 O, GP7, 4, c%()"), "Error : Array too small\n");
    EXPECT_EQ(core->Type("SETPIN GP9, DIN : WS2812 O, GP9, 1, 0"), "Error : Pin 12/GP9 is not off or an output\n");
}

} // namespace
} // namespace test
