// PIO programs and DMA transfers against the pins of the simulated board.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/core_driver.h"

namespace test {
namespace {

using testing::HasSubstr;

class Pio : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION(GetParam());
        core.emplace(GetParam());
    }

    std::optional<CoreDriver> core;
};

INSTANTIATE_TEST_SUITE_P(Chips, Pio, testing::Values("rp2350", "zedu"), [](const auto& info) { return info.param; });

TEST_P(Pio, ASetLoopOnAPioPinIsCountedEdgeByEdgeThroughAWire)
{
    QLN(qln_pin_link)(6, 7, 1);
    core->Run(R"(SETPIN GP7, CIN
SETPIN GP6, PIO0
PIO ASSEMBLE 0, ".program blink"
PIO ASSEMBLE 0, "set pindirs, 1"
PIO ASSEMBLE 0, ".wrap target"
PIO ASSEMBLE 0, "set pins, 1 [1]"
PIO ASSEMBLE 0, "set pins, 0"
PIO ASSEMBLE 0, ".wrap"
PIO ASSEMBLE 0, ".end program"
e = PIO(EXECCTRL GP0, PIO(.WRAP TARGET), PIO(.WRAP))
PIO INIT MACHINE 0, 0, 30000, PIO(PINCTRL 0, 1, 0, , , GP6), e
PIO START 0, 0
)");
    // Three cycles a period: 10,000 rising edges a second.
    core->Await([&] { return std::stoi(core->Type("PRINT PIN(GP7)")) > 1000; }, "counted edges");
    const int first = std::stoi(core->Type("PRINT PIN(GP7)"));
    core->Type("PAUSE 100");
    const int second = std::stoi(core->Type("PRINT PIN(GP7)"));
    EXPECT_NEAR(second - first, 1000, 400);
}

TEST_P(Pio, ASideSetPinFollowsTheProgramAndAnotherBlocksPinStaysStill)
{
    core->Run(R"(SETPIN GP2, PIO0 : SETPIN GP3, PIO1
PIO ASSEMBLE 0, ".program toggle"
PIO ASSEMBLE 0, ".side_set 1"
PIO ASSEMBLE 0, "nop side 1"
PIO ASSEMBLE 0, "nop side 0"
PIO ASSEMBLE 0, ".end program"
PIO INIT MACHINE 0, 0, 100000, PIO(PINCTRL 1, 0, 0, , GP2), PIO(EXECCTRL GP0, 0, 1), , , 1
PIO START 0, 0
)");
    bool high = false, low = false;
    core->Await(
        [&] {
            (QLN(qln_pin_level)(2) ? high : low) = true;
            return high && low;
        },
        "GP2 toggling");
    EXPECT_EQ(QLN(qln_pin_level)(3), 0);
}

} // namespace
} // namespace test
