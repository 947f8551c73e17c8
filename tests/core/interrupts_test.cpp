// BASIC interrupt routines as a program meets them: while it pauses, one at a time, in their order, and the watchdog.

#include "tests/support/core_driver.h"

#include <gmock/gmock.h>

namespace test {
namespace {

using testing::HasSubstr;

TEST(Interrupts, RoutinesRunDuringAPauseInTheirOrderAndOneAtATime)
{
    REQUIRE_EDITION("rp2350");
    CoreDriver core;
    // The first tick holds its routine until a key has been typed, so that the key and both ticks are due together; it
    // holds for a second, so that its next period is over even where a loaded PC keeps the tick well behind TIMER.
    core.Launch(R"(ON ERROR SKIP : ERROR "in the program"
        SETTICK 300, First, 1 : SETTICK 310, Second, 2 : ON KEY Pressed
        start = TIMER : PAUSE 2000 : took = TIMER - start
        PRINT "order "; LEFT$(order$, 4); " nested"; nested; " whole"; took >= 2000 AND took < 2400
        PRINT KX.ERRMSG$
        SUB First
          Enter "1"
          IF LEN(order$) = 1 THEN PRINT "holding" : t = TIMER : DO WHILE TIMER - t < 1000 : LOOP
          ON ERROR SKIP : ERROR "in a routine"
          busy = 0
        END SUB
        SUB Second : Enter "2" : busy = 0 : END SUB
        SUB Pressed : Enter "K" : k$ = INKEY$ : busy = 0 : END SUB
        SUB Enter what$
          IF busy THEN nested = 1
          busy = 1 : order$ = order$ + what$
        END SUB)");
    core.WaitFor("holding");
    core.Send("x");
    EXPECT_EQ(core.WaitForPrompt(), "\norder 1K12 nested 0 whole 1\nin the program\n");
}

TEST(Interrupts, AnUnfedWatchdogRestartsTheBoard)
{
    REQUIRE_EDITION("rp2350");
    CoreDriver core;
    EXPECT_EQ(core.Type("PRINT KX.WATCHDOG"), " 0\n");
    core.Launch("WATCHDOG 300 : DO : LOOP");
    EXPECT_THAT(core.WaitForPrompt(), HasSubstr("Kestrel Watchdog timeout"));
    EXPECT_EQ(core.Type("PRINT KX.WATCHDOG; \" \"; KX.INFO(BOOT)"), " 1 S/W Watchdog\n");

    core.Launch("WATCHDOG HW 200 : DO : LOOP");
    EXPECT_THAT(core.WaitForPrompt(), HasSubstr("HW Watchdog timeout"));
    EXPECT_EQ(core.Type("PRINT KX.WATCHDOG; \" \"; KX.INFO(BOOT)"), " 1 H/W Watchdog\n");
    QLN(qln_reset)();
    core.WaitForPrompt();
    EXPECT_EQ(core.Type("PRINT KX.WATCHDOG; \" \"; KX.INFO(BOOT)"), " 0 Power On\n");
}

} // namespace
} // namespace test
