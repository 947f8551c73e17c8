// The pins between a program and the host: drives, wires, voltages, square waves and PWM.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/core_driver.h"

namespace test {
namespace {

using testing::HasSubstr;

// Each test gets its own simulated core, named by the edition in the parameter. The driver is an
// optional because it can be built only in SetUp, after the edition check.
class Pins : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION(GetParam());
        core.emplace(GetParam());
    }

    // Types the expression until its value is near the one expected: a gate may have opened before the signal came.
    void ExpectReading(const std::string& expression, double expected, double tolerance)
    {
        // Every poll types the PRINT again. std::stod skips the leading space that a printed
        // number carries but throws on text with no number, so the expression must print one. A
        // tolerance of 0 demands the exact value, as for a count.
        core->Await([&] { return std::abs(std::stod(core->Type("PRINT " + expression)) - expected) <= tolerance; },
                    expression + " near " + std::to_string(expected));
    }

    void AwaitLevel(int gp, int level)
    {
        // The level is asked from the host's side, not typed at the console, so this also works
        // while a program is running.
        core->Await([&] { return QLN(qln_pin_level)(gp) == level; }, "a pin's level");
    }

    std::pair<int, int> PeriodAndHighTime(int gp)
    {
        // Both start at -1, which is also what the tests expect of a pin whose slice has no wave
        // yet.
        std::pair times(-1, -1);
        QLN(qln_pwm_get)(gp, &times.first, &times.second);
        return times;
    }

    std::optional<CoreDriver> core;
};

INSTANTIATE_TEST_SUITE_P(Chips, Pins, testing::Values("rp2350", "zedu"), [](const auto& info) { return info.param; });

TEST_P(Pins, DrivesAndWiresReachAnInputAtOnce)
{
    core->Configure({"SETPIN GP2, DIN, PULLUP : SETPIN GP3, DOUT : SETPIN GP4, DIN"});
    // 0 pulls the pin low against its pull-up, and -1 lets go of it, so the pull-up brings it back
    // to 1.
    QLN(qln_pin_drive)(2, 0);
    EXPECT_EQ(core->Type("PRINT PIN(GP2)"), " 0\n");
    QLN(qln_pin_drive)(2, -1);
    EXPECT_EQ(QLN(qln_pin_level)(2), 1);

    QLN(qln_pin_link)(4, 3, 1);
    QLN(qln_pin_link)(4, 2, 1);
    EXPECT_EQ(core->Type("PRINT PIN(GP4); : PIN(GP3) = 1 : PRINT PIN(GP4)"), " 0 1\n");
    // The wire was made as 4, 3 and is removed as 3, 4, so the order of the pins does not matter.
    // GP4 stays wired to GP2, which its pull-up holds at 1, and must still read 0.
    QLN(qln_pin_link)(3, 4, 0);
    EXPECT_EQ(QLN(qln_pin_level)(4), 0) << "a wire between two inputs carries nothing";

    QLN(qln_pin_drive)(3, 0);
    QLN(qln_pin_drive)(4, 1);
    EXPECT_EQ(QLN(qln_pin_level)(3), 1) << "an output wins over the outside";
    QLN(qln_pin_release_all)();
    EXPECT_EQ(QLN(qln_pin_level)(4), 0);
}

TEST_P(Pins, TheHostSeesModesAndSetsVoltages)
{
    core->Configure({"SETPIN GP26, AIN : SETPIN GP27, ARAW"});
    char text[4] = "x";
    // A buffer of no size is refused with -1, while four bytes just hold "ADC" and its terminator.
    EXPECT_EQ(QLN(qln_pin_status)(27, text, 0), -1);
    EXPECT_EQ(QLN(qln_pin_status)(27, text, sizeof text), 32);
    EXPECT_STREQ(text, "ADC");
    EXPECT_EQ(QLN(qln_pin_mode)(26), 1);
    EXPECT_EQ(QLN(qln_pin_mode)(30), -1);

    // Millivolts go in and the 12-bit reading comes back: 1650 of 3300 is 2047.5 of 4095, rounded
    // to 2048. Values outside the range are clamped, so INT_MAX gives full scale and -5 gives 0.
    EXPECT_EQ(QLN(qln_pin_volts)(26, INT_MAX), 4095);
    EXPECT_EQ(QLN(qln_pin_volts)(27, 1650), 2048);
    EXPECT_EQ(QLN(qln_pin_volts)(28, -5), 0);
    // Configuring another analogue pin moves the converter's input, which the next reading must move back.
    EXPECT_EQ(core->Type("PRINT PIN(GP26); : SETPIN GP28, AIN : PRINT PIN(GP26); PIN(GP27)"), " 3.3 3.3 2048\n");
}

TEST_P(Pins, AnInterruptRunsOnceForEachChosenEdge)
{
    // The loop copies GP2 to GP4, which shows the host that the main program is running again
    // after an interrupt.
    core->Launch(R"(SETPIN GP2, INTH, Rose : SETPIN GP3, INTL, Fell, PULLUP : SETPIN GP4, DOUT
        PRINT "ready"
        DO : PIN(GP4) = PIN(GP2) : LOOP
        SUB Rose : INC n : PRINT "rose"; n : END SUB
        SUB Fell : PRINT "fell"; n : END : END SUB)");
    core->WaitFor("ready");
    for (int click = 1; click <= 3; ++click) {
        QLN(qln_pin_drive)(2, 1);
        core->WaitFor("rose " + std::to_string(click));
        // Waiting for the copy keeps the edges apart: GP2 does not change again until the loop has
        // seen its present level.
        AwaitLevel(4, 1);
        QLN(qln_pin_drive)(2, 0);
        AwaitLevel(4, 0);
    }
    QLN(qln_pin_drive)(3, 0);
    // The exact text matters: a further "rose" from a falling edge would stand before "fell 3".
    EXPECT_EQ(core->WaitForPrompt(), "\nfell 3\n");
}

TEST_P(Pins, APulseWithinOneStatementStillInterrupts)
{
    // The short PULSE goes out and back before the statement ends, so only the latched edges tell of it.
    QLN(qln_pin_link)(3, 2, 1);
    // GP4 is low all the time through its pull-down. m stays 0 because a low level without a
    // falling edge is no interrupt.
    EXPECT_EQ(core->Run(R"(SETPIN GP3, DOUT : SETPIN GP2, INTH, Rose : SETPIN GP4, INTL, Fell, PULLDOWN
        PULSE GP3, 0.2 : PAUSE 5
        PRINT n; m
        SUB Rose : INC n : END SUB
        SUB Fell : INC m : END SUB)"),
              " 1 0\n");
}

TEST_P(Pins, ACounterCountsTheEdgesThatItsOptionNames)
{
    // GP2's ten pulses give 10 rising edges, 10 falling ones, or 20 of both, and each SETPIN
    // starts the count afresh. GP7 has no wire, so its count stays 0.
    QLN(qln_pin_link)(2, 6, 1);
    // Each pulse waits for the timer to end it, and each gap for the timer to end another pin's.
    EXPECT_EQ(core->Run(R"(SETPIN GP2, DOUT : SETPIN GP3, DOUT
        FOR kind = 1 TO 3
          SETPIN GP6, CIN, kind
          FOR i = 1 TO 10
            PULSE GP2, 3 : DO : LOOP WHILE PIN(GP2)
            PULSE GP3, 3 : DO : LOOP WHILE PIN(GP3)
          NEXT
          PRINT PIN(GP6);
        NEXT
        PIN(GP6) = 7 : PRINT PIN(GP6)
        SETPIN GP7, CIN, 5 : PAUSE 5 : PRINT PIN(GP7))"),
              " 10 10 20 7\n 0\n");
}

TEST_P(Pins, ASquareWaveIsMeasured)
{
    core->Configure({"SETPIN GP6, FIN, 200 : SETPIN GP7, PIN, 100"});
    // The frequency is in millihertz: 1'000'000 is 1 kHz, which FIN reads as 1000 Hz and PIN as a
    // period of 1 ms. The 2 MHz below, 2'000'000'000, still fits an int.
    QLN(qln_pin_freq)(6, 1'000'000);
    QLN(qln_pin_freq)(7, 1'000'000);
    ExpectReading("PIN(GP6)", 1000, 10);
    ExpectReading("PIN(GP7)", 1, 0.02);

    if (GetParam() != std::string_view("rp2350"))
        return;
    core->Configure({"SETPIN GP1, FFIN, 100"});
    QLN(qln_pin_freq)(1, 2'000'000'000);
    ExpectReading("PIN(GP1)", 2'000'000, 20'000);
    EXPECT_THAT(core->Type("PWM 0, 1000, 50"), HasSubstr("Channel in use for fast frequency"));
}

TEST_P(Pins, PwmAndServoGiveTheirPeriodAndHighTime)
{
    core->Configure({"SETPIN GP2, PWM : SETPIN GP3, PWM"});
    // The order of the cases matters. SERVO with an empty first position keeps the 1 ms set by the
    // case before, and PWM SYNC starts the wave that the case before only prepared. A negative
    // duty inverts the output: -25 is high for 75% of 1 ms, 750'000 ns.
    const struct {
        const char* statement;
        int period_ns, high_a_ns, high_b_ns;
    } kCases[] = {
        {"PWM 1, 1000, 50, -25", 1'000'000, 500'000, 750'000},
        {"PWM 1, 20000, 10, 0, 1", 50'000, 5000, 0},
        {"SERVO 1, 0, 100", 20'000'000, 1'000'000, 2'000'000},
        {"SERVO 1, , 50", 20'000'000, 1'000'000, 1'500'000},
        {"PWM 1, OFF : SETPIN GP2, PWM : SETPIN GP3, PWM : PWM 1, 1000, 50, 50, 0, 1", -1, -1, -1},
        {"PWM SYNC , 25", 1'000'000, 500'000, 500'000},
    };
    for (const auto& [statement, period_ns, high_a_ns, high_b_ns] : kCases) {
        core->Configure({statement});
        // One part in 2000, so 500 ns for a period of 1 ms. For -1 the division gives 0 and the
        // match must be exact.
        const int tolerance = std::max(period_ns / 2000, 0);
        EXPECT_NEAR(PeriodAndHighTime(2).first, period_ns, tolerance) << statement;
        EXPECT_NEAR(PeriodAndHighTime(2).second, high_a_ns, tolerance) << statement;
        EXPECT_NEAR(PeriodAndHighTime(3).second, high_b_ns, tolerance) << statement;
    }
}

TEST_P(Pins, TheBacklightKeepsShiningThroughARun)
{
    core->Configure({"OPTION SYSTEM SPI GP18, GP19, GP16", "OPTION LCDPANEL ILI9341, LANDSCAPE, GP15, GP14, GP13, GP12",
                     "BACKLIGHT 25, 1000", "NEW"});
    EXPECT_NEAR(PeriodAndHighTime(12).second, 250'000, 100);
    // DEFAULT makes the setting outlast the restart, where it returns with a period of 20'000 ns,
    // high for half of it.
    core->Configure({"BACKLIGHT 50, DEFAULT"});
    core->Restart();
    EXPECT_EQ(PeriodAndHighTime(12), std::pair(20'000, 10'000));
}

TEST_P(Pins, AOneShotInvertsItsOutputForATime)
{
    // Counting both edges, GP6 reads 2 after one complete pulse on GP3, once the output has gone
    // out and come back.
    core->Configure({"SETPIN GP6, CIN, 3", "ONESHOT GP2, RISING, GP3, 2000, 5000"});
    QLN(qln_pin_link)(3, 6, 1);
    QLN(qln_pin_drive)(2, 1);
    ExpectReading("PIN(GP6)", 2, 0);

    // The time is so long that the pulse is still going when ONESHOT DISABLE comes, which must
    // then restore the 1 that GP3 had before.
    core->Configure({"ONESHOT DISABLE : PIN(GP3) = 1", "ONESHOT R GP2, FALLING, GP3, 0, 2000000000"});
    QLN(qln_pin_drive)(2, 0);
    AwaitLevel(3, 0);
    core->Configure({"ONESHOT DISABLE"});
    EXPECT_EQ(QLN(qln_pin_level)(3), 1);
}

TEST(LargePackage, HasItsOwnAnalogueInputsAndSlices)
{
    REQUIRE_EDITION("rp2350");
    CoreDriver core("rp2350", {.large_package = true});
    EXPECT_THAT(core.Type("SETPIN GP26, AIN"), HasSubstr("Invalid configuration"));
    core.Configure({"SETPIN GP47, ARAW : SETPIN GP32, PWM : PWM 8, 1000, 50", "SETPIN GP31, DOUT : SETPIN GP33, DOUT"});
    QLN(qln_pin_volts)(47, 3300);
    // The pin named first takes the lowest bit. Writing 1 sets GP33 and clears GP31; reading with
    // GP31 first puts GP33 in bit 1, which gives 2.
    EXPECT_EQ(core.Type("PORT(GP33, 1, GP31, 1) = 1 : PRINT PIN(GP47); CINT(PIN(TEMP)); PORT(GP31, 1, GP33, 1)"),
              " 4095 27 2\n");
    EXPECT_EQ(QLN(qln_pwm_get)(32, nullptr, nullptr), 1);
}

TEST(Psram, IsProbedAtStartUpAndKeepsItsProgramsAcrossAReset)
{
    REQUIRE_EDITION("rp2350");
    CoreDriver core;
    EXPECT_THAT(core.Type("OPTION PSRAM PIN GP8"), HasSubstr("Total of 6 Mbytes PSRAM available"));
    core.Store("PRINT 42");
    // NEW empties the program memory, so the 42 after the reset can come only from the saved slot.
    core.Configure({"RAM SAVE 1", "NEW"});
    QLN(qln_reset)();
    core.WaitForPrompt();
    EXPECT_EQ(core.Type("RAM RUN 1"), " 42\n");
    EXPECT_EQ(core.Type("PRINT KX.INFO(PIN GP8)"), "Boot Reserved : PSRAM CS\n");
}

} // namespace
} // namespace test
