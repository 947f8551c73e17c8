// What the user does to the host interpreter's pins on the board picture: clicks on inputs and slides voltages.

#include "host/devices/models/pins.h"
#include "host/interpreter/hardware/pins/pin_inputs.h"
#include "host/interpreter/storage/slots.h"
#include "tests/support/host/headless_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace host {
namespace {

// Clicks the pin's LED at every turn once the program has set it up, as often as asked.
void ClickWhenReady(test::HeadlessHost& host, int gp, int clicks)
{
    // The count lives in the lambda's own `done`, hence mutable, and the captures are copies
    // because the lambda outlives this call.
    host.on_events = [gp, clicks, done = 0]() mutable {
        if (done < clicks && g_PinState[gp].mode == PinMode::DigitalIn)
            ++done, TogglePinInput(gp);
    };
}

// Five clicks from a low pin go up, down, up, down, up: three rises, two falls, five edges. That
// gives the three counts below and leaves the pin at 1.
TEST(Pins, EachClickOnAnInputRaisesItsInterruptForTheEdgesChosen)
{
    const struct {
        const char* mode;
        int interrupts;
    } kCases[] = {{"INTH", 3}, {"INTL", 2}, {"INTB", 5}};
    for (const auto& [mode, interrupts] : kCases) {
        test::HeadlessHost host;
        ClickWhenReady(host, 2, 5);
        // The loop ends as soon as the count is reached, so PAUSE 50 gives a surplus interrupt
        // time to show in n. With INTL the count is complete at the fourth click, and the pause
        // also lets the fifth bring the pin back to 1.
        EXPECT_EQ(host.Run("SETPIN GP2, " + std::string(mode) + R"(, Changed
            DO WHILE n < )" +
                           std::to_string(interrupts) + R"( : PAUSE 1 : LOOP
            PAUSE 50 : PRINT n; PIN(GP2)
            SUB Changed : INC n : END SUB)"),
                  " " + std::to_string(interrupts) + " 1\n")
            << mode;
    }
}

// A pulse from the rise at 5 ms alone would end at 35 ms; the rise at 20 ms moves its end to 50
// ms. High at 45 ms and low at 55 ms can therefore tell the two apart.
TEST(Pins, AClickTriggersTheOneShotWhichARetriggerStretches)
{
    test::FakeClock clock;
    test::HeadlessHost host;
    // Relative to the arming: clicks up at 5 ms, down at 15 ms, up again at 20 ms while the 30 ms pulse runs.
    std::optional<int64_t> armed;
    std::vector<int> clicks_at = {5, 15, 20};
    std::map<int64_t, bool> output;
    host.on_events = [&] {
        if (!armed && g_PinState[7].mode == PinMode::DigitalOut)
            armed = platform::ElapsedMilliseconds();
        if (!armed)
            return;
        const int64_t now = platform::ElapsedMilliseconds() - *armed;
        if (!clicks_at.empty() && now >= clicks_at.front())
            clicks_at.erase(clicks_at.begin()), TogglePinInput(5);
        // Recorded after the click, and a later turn in the same millisecond overwrites the
        // earlier one.
        output[now] = g_PinState[7].level;
    };
    EXPECT_EQ(host.Run("ONESHOT R GP5, RISING, GP7, 0, 30000 : PAUSE 100 : ONESHOT DISABLE : PRINT PIN(GP7)"), " 0\n");
    // Gives the last level recorded at or before `ms`. It needs such a record to exist, since
    // std::prev of the map's beginning is undefined.
    const auto level_at = [&](int64_t ms) { return std::prev(output.upper_bound(ms))->second; };
    EXPECT_FALSE(level_at(4));
    EXPECT_TRUE(level_at(6));
    EXPECT_TRUE(level_at(45)) << "the second rise starts the width again";
    EXPECT_FALSE(level_at(55));
}

TEST(Pins, SlidersSetTheVoltageOfAnalogueAndCountingInputs)
{
    test::HeadlessHost host;
    host.on_events = [] {
        g_PinState[26].volts = 1.65;
        g_PinState[6].volts = 2.64; // 10 kHz
    };
    // The same 1.65 V reads as a voltage under AIN and as 2048, half of 4096 steps, under ARAW.
    EXPECT_EQ(host.Run(R"(SETPIN GP26, AIN : SETPIN GP27, ARAW : SETPIN GP6, FIN, 10 : PAUSE 1
        PRINT PIN(GP26); PIN(GP6)
        SETPIN GP26, ARAW : PRINT PIN(GP26))"),
              " 1.65 10000\n 2048\n");
}

TEST(Pins, ACountingInputCountsItsSignalWhileTheProgramRuns)
{
    test::FakeClock clock;
    test::HeadlessHost host;
    // 100 ms should give about 100 counts on GP7 and twice that on GP8 with its option 5. The
    // bounds leave room for a count or two at either end of the pause.
    EXPECT_EQ(host.Run(R"(SETPIN GP7, CIN : SETPIN GP8, CIN, 5
        PAUSE 100 : PRINT PIN(GP7) >= 99; PIN(GP7) <= 101; PIN(GP8) >= 199; PIN(GP8) <= 202)"),
              " 1 1 1 1\n");
}

} // namespace
} // namespace host

namespace host {
namespace {

// Five pauses of 60 ms make 300 ms, three times the timeout, so the program gets to "renewed"
// through its renewals. The PAUSE 5000 then runs past the timeout.
TEST(Watchdog, ARenewedWatchdogHoldsAndAForgottenOneRestartsTheBoard)
{
    test::FakeClock clock;
    test::HeadlessHost host;
    bool renewed = false;
    // The restart replaces the output, so the flag has to catch the word while it is still there
    // and keep it.
    host.on_events = [&] { renewed |= host.Output().find("renewed") != std::string::npos; };
    host.Run(R"(WATCHDOG HW 100
        FOR i = 1 TO 5 : PAUSE 60 : WATCHDOG HW 100 : NEXT
        PRINT "renewed" : PAUSE 5000 : PRINT "not restarted")");
    EXPECT_TRUE(renewed);
    EXPECT_EQ(host.Output(), "Corvalis Kestrel V7.00.00  (simulated by Quillon)\n"
                             "Watchdog timeout: the Zedu restarted (KX.WATCHDOG = 1)\n");
    EXPECT_EQ(g_BootReason, "H/W Watchdog");
}

} // namespace
} // namespace host

namespace host {
namespace {

// 1E13 seconds are 1E19 microseconds, more than a signed 64-bit integer holds, and must not be
// taken for a period that is too short.
TEST(Sync, KeepsAPeriodOfAnyLengthAndALateLoopCatchesUpAtOnce)
{
    test::FakeClock clock;
    test::HeadlessHost host;
    EXPECT_EQ(host.Run("SYNC 1E13, S : PRINT \"set\""), "set\n");
    EXPECT_THAT(host.log, testing::Not(testing::Contains(testing::HasSubstr("shorter than Quillon can time"))));

    clock.microseconds_per_reading = 86'400'000'000; // a day between two readings of the clock
    // A day holds 86.4 thousand million periods of 1 µs, so catching up one period at a time would
    // not end in reasonable time.
    EXPECT_EQ(host.Run("SYNC 1, U : SYNC : SYNC : PRINT \"caught up\""), "caught up\n");
}

} // namespace
} // namespace host
