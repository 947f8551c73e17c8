// PIO programs and DMA transfers against the pins of the simulated board.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/support/core_driver.h"

namespace test {
namespace {

using testing::HasSubstr;
using testing::Not;

class Board : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION(GetParam());
        core.emplace(GetParam());
    }

    std::optional<CoreDriver> core;
};

class Pio : public Board {};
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
    // Counted against the board's own clock, in one line, so that the console's delays on a busy PC do not count.
    const std::string per_100_ms =
        core->Type("t = TIMER : a = PIN(GP7) : PAUSE 100 : b = PIN(GP7) : PRINT INT((b - a) * 100 / (TIMER - t))");
    EXPECT_NEAR(std::stoi(per_100_ms), 1000, 400);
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

TEST_P(Pio, TheBreakKeyEndsAWriteToAMachineThatNeverPulls)
{
    core->Launch("PIO WRITE 0, 0, 8, 1, 2, 3, 4, 5, 6, 7, 8\nPRINT \"written\"");
    EXPECT_THAT(core->Break(), Not(HasSubstr("written")));
    EXPECT_EQ(core->Type("PRINT 1+1"), " 2\n");
}

class Adc : public Board {};
INSTANTIATE_TEST_SUITE_P(Chips, Adc, testing::Values("rp2350", "zedu"), [](const auto& info) { return info.param; });

TEST_P(Adc, ABackgroundCaptureFillsBothArraysOnceAndKeepsThePinsAndThePwm)
{
    QLN(qln_pin_volts)(26, 1650);
    QLN(qln_pin_volts)(27, 3300);
    core->Launch(R"(SETPIN GP2, PWM : PWM 1, 1000, 25
DIM a(499), b(499)
ADC OPEN 1000, 2, done
t = TIMER
ADC START a(), b()
ON ERROR SKIP 1 : x = PIN(GP26) : PRINT KX.ERRMSG$
DO WHILE calls = 0 : LOOP
PRINT "half a second"; ABS(TIMER - t - 500) < 150; calls
PRINT STR$(a(0), 1, 2); STR$(a(499), 2, 2); STR$(b(0), 2, 2); STR$(b(499), 2, 2)
PAUSE 50 : PRINT calls
SUB done
  calls = calls + 1
END SUB
)");
    const std::string output = core->WaitForPrompt();
    EXPECT_THAT(output, HasSubstr("ADC in use"));
    EXPECT_THAT(output, HasSubstr("half a second 1 1")) << "the firmware's clock lags a little when the PC is busy";
    EXPECT_THAT(output, HasSubstr("1.65 1.65 3.30 3.30"));
    EXPECT_THAT(output, HasSubstr("\n 1\n"));
    int period = -1, high = -1;
    QLN(qln_pwm_get)(2, &period, &high);
    EXPECT_NEAR(high * 4.0 / period, 1.0, 0.001) << "the duty stays at 25%";
}

TEST_P(Adc, RunFillsTheTwoBuffersInTurnWithInterleavedSamples)
{
    QLN(qln_pin_volts)(26, 1000);
    QLN(qln_pin_volts)(27, 2000);
    // The routine must run before the next buffer fills: in 32 ms at 1 kHz. The interpreter runs on a PC thread that
    // a busy machine may hold up for several milliseconds, which the chip's never is, so the margin is wide.
    const std::string output = core->Run(R"(DIM INTEGER one(15), two(15)
ADC OPEN 1000, 2, full
ADC RUN one(), two()
DO WHILE n < 3 : LOOP
ADC CLOSE
PRINT seen$
PRINT HEX$(one(0)); " "; HEX$(two(15))
SUB full
  n = n + 1 : seen$ = seen$ + STR$(KX.INFO(ADC))
END SUB
)");
    // 1 V and 2 V are 1241 and 2482 of 4095, whose top eight bits are 77 and 9B.
    EXPECT_THAT(output, HasSubstr("212\n")) << "the buffer in use after each one filled";
    EXPECT_THAT(output, HasSubstr("9B4D9B4D9B4D9B4D 9B4D9B4D9B4D9B4D"));
}

TEST_P(Adc, StartNeedsAnArrayForEveryOpenChannelAndOpenTestsEveryPinFirst)
{
    const std::string output = core->Run(R"(DIM a(9), b(9)
ADC OPEN 1000, 2
ON ERROR SKIP 1 : ADC START a() : PRINT KX.ERRMSG$
ADC CLOSE
ADC OPEN 1000, 1
ON ERROR SKIP 1 : ADC START a(), b() : PRINT KX.ERRMSG$
ADC CLOSE
SETPIN GP27, DOUT
ON ERROR SKIP 1 : ADC OPEN 1000, 2 : PRINT KX.ERRMSG$
SETPIN GP26, DIN : PRINT "GP26 free" : SETPIN GP26, OFF
ON ERROR SKIP 1 : ADC OPEN 2000000, 1 : PRINT KX.ERRMSG$
)");
    EXPECT_THAT(output, HasSubstr("Argument count\nSecond channel not open\nPin GP27 is not off or an ADC input\n"
                                  "GP26 free\nInvalid frequency"));
}

class MemoryShare : public Board {
protected:
    // The levels of `count` GPIOs from `first`, the first in bit 0.
    static int Levels(int first, int count)
    {
        int value = 0;
        for (int i = 0; i < count; ++i)
            value |= QLN(qln_pin_level)(first + i) << i;
        return value;
    }
    static void Drive(int first, int count, int value)
    {
        for (int i = 0; i < count; ++i)
            QLN(qln_pin_drive)(first + i, value >> i & 1);
    }
};
INSTANTIATE_TEST_SUITE_P(Chips, MemoryShare, testing::Values("rp2350", "zedu"),
                         [](const auto& info) { return info.param; });

// The test is the client: it answers the handshake on the upper half of the bus, then watches the stream.
TEST_P(MemoryShare, AHostAnswersTheHandshakeAndThenStreamsItsBlock)
{
    core->Launch(R"(DIM INTEGER block(3)
MEMORY SET BYTE PEEK(VARADDR block()), &HA5, 32
MEMORY SHARE HOST 0, 1, GP2, GP10, PEEK(VARADDR block()), 32
PRINT "streaming"
)");
    core->Await([] { return Levels(2, 4) == 5; }, "pattern A on the lower half");
    Drive(6, 4, 10);
    core->Await([] { return Levels(2, 4) == 10; }, "pattern B on the lower half");
    Drive(6, 4, 5);
    core->WaitFor("streaming");
    for (int gp = 2; gp <= 10; ++gp)
        QLN(qln_pin_drive)(gp, -1);
    core->Await([] { return Levels(2, 8) == 0xA5; }, "the block's bytes on the data lines");
    bool high = false, low = false;
    core->Await(
        [&] {
            (QLN(qln_pin_level)(10) ? high : low) = true;
            return high && low;
        },
        "the clock running");
    EXPECT_THAT(core->Type("MEMORY SHARE STOP : PRINT PIN(GP10)"), HasSubstr("0"));
}

// The test is the host: it leads the handshake, then clocks four bytes onto the bus, one a few milliseconds.
TEST_P(MemoryShare, AClientSamplesTheBusIntoItsBlock)
{
    QLN(qln_pin_drive)(10, 0);
    Drive(2, 4, 0);
    core->Launch(R"(DIM INTEGER block(1)
MEMORY SHARE CLIENT 0, 1, GP2, GP10, PEEK(VARADDR block()), 8
PRINT "listening"
)");
    Drive(2, 4, 5);
    core->Await([] { return Levels(6, 4) == 10; }, "pattern B on the upper half");
    Drive(2, 4, 10);
    core->Await([] { return Levels(6, 4) == 5; }, "pattern A on the upper half");
    Drive(2, 4, 5);
    core->WaitFor("listening");
    core->WaitForPrompt();
    for (const int byte : {0x11, 0x22, 0x33, 0x44}) {
        Drive(2, 8, byte);
        QLN(qln_pin_drive)(10, 1);
        core->Type("PAUSE 3");
        QLN(qln_pin_drive)(10, 0);
        core->Type("PAUSE 3");
    }
    EXPECT_EQ(core->Type("PRINT HEX$(block(0))"), "44332211\n");
}

TEST_P(MemoryShare, AClientRefusesAHostThatIsStreamingAlready)
{
    std::atomic<bool> done = false;
    std::jthread clock([&] {
        for (bool level = false; !done; level = !level) {
            QLN(qln_pin_drive)(10, level);
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    });
    struct StopOnLeaving {
        std::atomic<bool>& done;
        ~StopOnLeaving() { done = true; }
    } stopping{done};
    // The client samples the clock pin for two milliseconds. A loaded PC can keep this clock from toggling for that
    // long, and the client then waits for a handshake instead, so it is broken off and asked again.
    ASSERT_THAT(core->Store("DIM INTEGER block(3)\n"
                            "MEMORY SHARE CLIENT 0, 1, GP2, GP10, PEEK(VARADDR block()), 32\n"),
                testing::Not(HasSubstr("Error")));
    std::string output;
    core->SetPatience(std::chrono::seconds(5));
    for (int attempt = 0; attempt < 3 && output.find("Host already running") == output.npos; ++attempt) {
        try {
            output = core->Type("RUN");
        } catch (const std::runtime_error&) {
            core->Break();
        }
    }
    core->SetPatience(kPatience);
    EXPECT_THAT(output, HasSubstr("Host already running - cannot synchronise"));
}

TEST_P(MemoryShare, SetUpChecksComeFirst)
{
    const std::string output = core->Run(R"(a% = PEEK(VARADDR a%)
ON ERROR SKIP 1 : MEMORY SHARE HOST 0, 0, GP2, GP10, a%, 8, 2.5 : PRINT KX.ERRMSG$
ON ERROR SKIP 1 : MEMORY SHARE HOST 0, 0, GP2, GP10, a%, 6 : PRINT KX.ERRMSG$
ON ERROR SKIP 1 : MEMORY SHARE CLIENT 0, 0, GP2, GP10, a%, 8, 6 : PRINT KX.ERRMSG$
ON ERROR SKIP 1 : MEMORY SHARE HOST 0, 0, GP2, GP5, a%, 8 : PRINT KX.ERRMSG$
ON ERROR SKIP 1 : MEMORY SHARE HOST 0, 0, GP24, GP2, a%, 8 : PRINT KX.ERRMSG$
MEMORY SHARE STOP : PRINT "idle stop"
)");
    EXPECT_THAT(output, HasSubstr("Clock divider must be >= 3\nCount must be > 0 and multiple of 4\n"
                                  "Bus width must be 4 or 8\nClock pin overlaps data pins\n"
                                  "Invalid GPIO\nidle stop"));
}

} // namespace
} // namespace test
