// The host interpreter's stepper controller in time, the drivers that the Stepper Motors window follows, and the
// TMC22XX image of the drivers.

#include "common/text/encoding.h"
#include "host/devices/models/number_text.h"
#include "host/devices/models/pins.h"
#include "host/devices/models/steppers.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/statements/dispatcher.h"
#include "host/interpreter/hardware/steppers/stepper_controller.h"
#include "host/interpreter/text/module_usage.h"
#include "tests/support/host/headless_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace host {
namespace {

// What the line reports: empty when it succeeds.
std::string Typed(std::string_view line)
{
    // std::exchange keeps the caller's prompt flag, so that the line runs as if it were typed at
    // the prompt and the flag is put back afterwards. The error is a global: it is cleared first
    // so that an old one is not reported, copied into a string, then cleared again for the next
    // call.
    const bool was_at_prompt = std::exchange(g_AtCommandPrompt, true);
    ClearInterpreterError();
    ExecuteStatement(common::ToUtf16(line));
    g_AtCommandPrompt = was_at_prompt;
    const std::string message = ErrorPending() ? g_InterpError.message : "";
    ClearInterpreterError();
    return message;
}

TEST(Steppers, AProgramWaitsOnTheFullBufferAndNoLineIsQueuedTwiceOrLost)
{
    test::FakeClock clock;
    test::HeadlessHost host;
    // F 600 is 10 units a second, and G91 makes each X 10 relative, so ten moves end at X=100.
    // Each takes 1.02 s: two ramps of 0.02 s over 0.1 each, and 9.8 at full speed.
    const std::string output = host.Run(R"(STEPPER INIT , 2
        STEPPER AXIS X, GP2, GP3
        STEPPER POSITION HOME
        STEPPER RUN
        STEPPER GC G91
        t = TIMER
        FOR i = 1 TO 10
          STEPPER GCODE G1, X, 10, F, 600
          IF i = 1 THEN PAUSE 500 : PRINT PEEK(STEPPER X)
          IF i = 4 THEN PRINT TIMER - t > 1000
        NEXT
        DO WHILE PEEK(STEPPER ACTIVE) : PAUSE 5 : LOOP
        PRINT TIMER - t
        STEPPER STATUS)");
    std::istringstream lines(output);
    double half_way = 0, fourth_queued = 0, all_done = 0;
    std::string status;
    lines >> half_way >> fourth_queued >> all_done;
    // The std::ws skips the line end that the last number leaves behind; without it getline would
    // return an empty status.
    std::getline(lines >> std::ws, status);
    // At 500 ms the ramp has covered 0.1 in 20 ms and the other 480 ms at 10 a second add 4.8,
    // which makes 4.9.
    EXPECT_NEAR(half_way, 4.9, 0.05) << output;
    EXPECT_EQ(fourth_queued, 1) << "with two moves queued behind the first, the fourth line waited for it to end";
    EXPECT_NEAR(all_done, 10 * 1020, 60);
    EXPECT_EQ(status, "STEPPER: X=100.000 Y=0.000 Z=0.000 A=0.000  idle  buffer 0/2  spindle 0  feed 600.0  moves 10");
}

TEST(Steppers, TheStepAndDirectionPinsFollowThePositionInSteps)
{
    test::FakeClock clock;
    test::HeadlessHost host;
    // X 0.1 is 8 steps and Y 0.0875 is 7, which is 80 steps a unit. The STEP level changes with
    // each step, so an even count ends low and an odd one high. Both axes move forwards, yet GP3
    // is high and GP5 low because Y is set up inverted.
    EXPECT_EQ(host.Run(R"(STEPPER INIT
        STEPPER AXIS X, GP2, GP3
        STEPPER AXIS Y, GP4, GP5, , 1
        STEPPER POSITION HOME : STEPPER RUN
        STEPPER GC G1 X0.1 Y0.0875 F600
        DO WHILE PEEK(STEPPER ACTIVE) : PAUSE 1 : LOOP
        PAUSE 60
        PRINT PIN(GP2); PIN(GP3); PIN(GP4); PIN(GP5))"),
              " 0 1 1 0\n")
        << "8 steps leave X's STEP pin low, 7 leave Y's high, and Y's direction is inverted";
    EXPECT_EQ(g_StepperController.axes[0].step_count, 8);
    EXPECT_EQ(g_StepperController.axes[1].step_count, 7);
}

TEST(Steppers, MovesAreTimedByTheFeedAndTheSlowestAxis)
{
    test::HeadlessHost host;
    StepperController& sc = g_StepperController;
    // Plans one move from a fresh controller, standing at 0, and returns a copy of its profile.
    // The segment queue is a global of its own, so resetting the controller does not empty it. The
    // target goes into the planned positions, which the appended segment takes as its end.
    const auto profile_of = [&](std::array<double, 4> target, double feed, bool rapid) {
        sc = StepperController{};
        g_StepperSegments.clear();
        sc.initialised = true;
        sc.axes[3].max_velocity = 600;
        sc.feed = feed;
        for (int axis = 0; axis < 4; ++axis)
            sc.axes[axis].planned = target[axis];
        AppendStepperSegment(SegmentKind::Move, rapid, 0);
        EXPECT_TRUE(StartNextStepperMove(0));
        return sc.profile;
    };
    // The acceleration is 500, so reaching 10 takes 10 * 10 / (2 * 500) = 0.1 of distance and 0.02
    // s. The time is 2 * 0.02 + 9.8 / 10 = 1.02 s.
    const MotionProfile cruise = profile_of({10, 0, 0, 0}, 600, false);
    EXPECT_DOUBLE_EQ(cruise.speed, 10);
    EXPECT_DOUBLE_EQ(cruise.accel_distance, 0.1);
    EXPECT_DOUBLE_EQ(cruise.total_time, 1.02);

    // Two ramps of 0.1 do not fit into a distance of 0.1, so the move never reaches 10. It peaks
    // halfway at sqrt(500 * 0.1), about 7.07, and takes about 28 ms.
    const MotionProfile triangle = profile_of({0.1, 0, 0, 0}, 600, false);
    EXPECT_DOUBLE_EQ(triangle.speed, std::sqrt(50));
    EXPECT_DOUBLE_EQ(triangle.total_time, 2 * std::sqrt(50) / 500);

    // A rapid move ignores the feed of 100 and takes the lowest maximum velocity of the axes that
    // move, here 600 / 60 = 10 a second.
    const MotionProfile rapid = profile_of({10, 0, 0, 90}, 100, true);
    EXPECT_DOUBLE_EQ(rapid.speed, 10) << "A's 600 per minute";
    EXPECT_DOUBLE_EQ(rapid.distance, 10) << "only X counts";

    // Starting a move of no length still returns true, as the lambda checks, but leaves the
    // controller idle.
    profile_of({0, 0, 0, 0}, 600, false);
    EXPECT_EQ(sc.motion, MotionState::Idle);
    sc.run = true;
    ServiceStepperMotion(0);
    EXPECT_EQ(sc.moves_done, 0) << "a move to where the axes stand is no move";

    sc.feed = 600;
    // The dwell counts from the service call that takes it off the queue, here at 1000 ms, so 1499
    // is still inside its 500 ms and 1500 ends it.
    AppendStepperSegment(SegmentKind::Dwell, false, 500);
    ServiceStepperMotion(1000);
    ServiceStepperMotion(1499);
    EXPECT_EQ(sc.motion, MotionState::Dwelling);
    ServiceStepperMotion(1500);
    EXPECT_EQ(sc.motion, MotionState::Idle);
}

TEST(Steppers, TheWindowsDriversCountStepsAndCoilPhasesFromThePins)
{
    test::HeadlessHost host;
    ResetPinStates();
    // Bars separate the motors and semicolons their fields. Kind 1 takes a STEP pin and an
    // optional direction pin, kind 2 four coil pins, so GP6 alone is a motor without direction.
    LoadStepperMotorsText("1;GP2,GP3;200|2;GP10,GP11,GP12,GP13;2048|1;GP6;200|");
    ASSERT_TRUE(g_AnyStepperMotor);
    // Counting works on the change between two calls of TrackStepperDriverPins, so the pins are
    // tracked after every single change; a pulse that rose and fell between calls would go unseen.
    const auto set = [](int gp, bool level) {
        g_PinState[gp].mode = PinMode::DigitalOut;
        g_PinState[gp].level = level;
        TrackStepperDriverPins();
    };
    set(3, false);
    for (int step = 0; step < 3; ++step)
        set(2, true), set(2, false), set(6, true), set(6, false);
    EXPECT_EQ(g_StepperMotors[0].counted, -3) << "the direction pin is low";
    EXPECT_EQ(g_StepperMotors[2].counted, 3) << "without a direction pin a motor turns forwards";

    // Bit 0 of the pattern is GP10. All four levels are written before the one tracking call in
    // set, so that no half-changed pattern is counted as a phase.
    const auto coils = [&](int pattern) {
        for (int coil = 0; coil < 4; ++coil)
            g_PinState[10 + coil].level = (pattern >> coil & 1) != 0;
        set(10, g_PinState[10].level);
    };
    // The eight phases run 1, 3, 2, 6, 4, 12, 8, 9. The first pattern only gives the starting
    // phase, so four patterns count three steps.
    for (const int pattern : {1, 3, 2, 6})
        coils(pattern);
    EXPECT_EQ(g_StepperMotors[1].counted, 3);
    coils(0);  // no phase: ignored
    coils(12); // coils 3 and 4, two phases on
    // The pattern of 0 left the last phase as it was, so 12 counts two on from 6: 3 + 2 = 5.
    EXPECT_EQ(g_StepperMotors[1].counted, 5);
    coils(2); // coil 2, three phases back
    EXPECT_EQ(g_StepperMotors[1].counted, 2);
    coils(8); // coil 4 from coil 2: four phases either way, so not counted
    EXPECT_EQ(g_StepperMotors[1].counted, 2);
}

TEST(Steppers, AProgramShowsTheWindowWhenItSetsUpADriverOrDrivesAWiredMotor)
{
    test::HeadlessHost host;
    const auto used = [&](const char* program, bool wired) {
        host.editor_text = program;
        g_AnyStepperMotor = wired;
        DetectUsedModules();
        return g_ModuleUsed[Module::Steppers];
    };
    // STEPPER statements count only when a motor is wired, a TMC22XX set-up counts either way, and
    // words inside strings and comments count for nothing.
    EXPECT_FALSE(used("STEPPER INIT", false));
    EXPECT_TRUE(used("STEPPER INIT", true));
    EXPECT_TRUE(used("TMC22XX GP5, 2209, 0, 800, 50, 16", false));
    EXPECT_FALSE(used("PRINT \"STEPPER\" ' STEPPER", true));
}

TEST(Steppers, PinFieldsNameGpiosOfTheBoard)
{
    test::HeadlessHost host; // 30 GPIOs
    // Fields are numbered from 1. GP29 is the last pin of this board, the GP prefix is optional
    // and may be in lower case, and a leading zero, a fraction or a missing field gives -1.
    const struct {
        const char* pins;
        int field;
        int gp;
    } kCases[] = {{"GP2,GP3", 1, 2}, {"gp2, GP3", 2, 3}, {"2", 1, 2},    {"GP02", 1, -1}, {"GP2.5", 1, -1},
                  {"GP29", 1, 29},   {"GP30", 1, -1},    {"GP2", 2, -1}, {"", 1, -1},     {"GP-1", 1, -1}};
    for (const auto& [pins, field, gp] : kCases)
        EXPECT_EQ(ParseStepperPinField(pins, field), gp) << pins << " field " << field;
    EXPECT_EQ(ParseTypedNumber("&H10"), 16);
    EXPECT_EQ(ParseTypedNumber("0x10"), 16);
    EXPECT_EQ(ParseTypedNumber("&B101"), 5);
    EXPECT_EQ(ParseTypedNumber("$FF"), 255);
    EXPECT_EQ(ParseTypedNumber(" 2048 "), 2048);
    EXPECT_EQ(ParseTypedNumber("0.110"), 0.11);
    // The whole text has to be a number apart from spaces around it, so a valid start as in 12x is
    // not enough.
    EXPECT_EQ(ParseTypedNumber("none"), std::nullopt);
    EXPECT_EQ(ParseTypedNumber("12x"), std::nullopt);
}

TEST(Steppers, Tmc22xxFillsTheDriverImageOnlyWhenTheSetUpIsSound)
{
    test::HeadlessHost host;
    ResetPinStates();
    // The driver images and the sense resistor are globals that other tests may have changed, and
    // the first set-up below leaves the resistor out and so uses this one.
    g_TmcDrivers = {};
    g_TmcSenseResistor = 0.11;
    EXPECT_EQ(Typed("TMC22XX GP5, 2209, 0, 800, 50, 16"), "");
    const TmcDriverImage& first = g_TmcDrivers[0];
    // The run current is in bits 8 to 12 and the hold current in bits 0 to 4. 800 mA falls between
    // two scale values and takes the lower one, 25, which gives 795 mA.
    EXPECT_EQ(first.registers[kSlotIholdIrun] >> 8 & 31, 25u);
    EXPECT_EQ(first.registers[kSlotIholdIrun] & 31, 12u);
    EXPECT_EQ(first.registers[kSlotChopconf] >> 17 & 1, 1u) << "the low range";
    EXPECT_EQ(first.seen, 0x67u);
    EXPECT_EQ(TmcDriverRow(0), (std::vector<std::string>{"0", "GP5", "5", "795 mA (CS 25)", "398 mA (CS 12)", "16",
                                                         "StealthChop", "-", "-"}));
    EXPECT_EQ(g_PinState[5].role, "TMC22xx");

    // Further drivers on the same line, each once the line is let go, and thresholds.
    EXPECT_EQ(Typed("TMC22XX GP5, 2209, 1, 1000, 0, 256, 0.11, 0"), "Pin GP5 is in use");
    // The busy pin is refused before any register of address 1 is written.
    EXPECT_EQ(g_TmcDrivers[1].writes, 0);
    EXPECT_EQ(Typed("TMC22XX CLOSE"), "");
    EXPECT_EQ(Typed("TMC22XX GP5, 2209, 1, 1000, 0, 256, 0.11, 0"), "");
    // A hold of 0 percent leaves the low five bits clear. 1000 mA lies above the low range, and in
    // the high range it comes to 17.
    EXPECT_EQ(g_TmcDrivers[1].registers[kSlotIholdIrun], 0x80000u | 17u << 8);
    EXPECT_EQ(TmcDriverRow(1)[5], "256");
    EXPECT_EQ(TmcDriverRow(1)[6], "SpreadCycle");
    EXPECT_EQ(Typed("TMC22XX CLOSE"), "");
    EXPECT_EQ(Typed("TMC22XX GP5, 2209, 2, 2000, 100, 1"), "");
    // 2000 mA is more than the scale can give, so it stops at the top value of 31.
    EXPECT_EQ(g_TmcDrivers[2].registers[kSlotIholdIrun] >> 8 & 31, 31u);
    // The microstep field counts halvings from 256, so 256 is 0, 16 is 4 and a single step is 8.
    EXPECT_EQ(g_TmcDrivers[2].registers[kSlotChopconf] >> 24 & 15, 8u);
    // Address 3 was never set up, so its row shows this one write and dashes for what is not
    // known.
    EXPECT_EQ(Typed("TMC22XX SGTHRS 3, 100"), "");
    EXPECT_EQ(TmcDriverRow(3), (std::vector<std::string>{"3", "GP5", "1", "-", "-", "-", "-", "100", "-"}));

    // A current of 0 writes nothing, but the set-up is taken and logged.
    host.log.clear();
    EXPECT_EQ(Typed("TMC22XX CLOSE"), "");
    EXPECT_EQ(Typed("TMC22XX GP5, 2208, 0, 0, 50, 16"), "");
    // The image of address 0 still has the 5 writes of the first set-up.
    EXPECT_EQ(g_TmcDrivers[0].writes, 5);
    ASSERT_FALSE(host.log.empty());
    EXPECT_NE(host.log.back().find("TMC2208 on GP5, address 0: 0 mA, hold 50%, 16 microsteps, Rsense 0.11 ohm, "
                                   "StealthChop"),
              std::string::npos);

    // A refused set-up on another pin leaves the line, and that pin, as they were.
    EXPECT_EQ(Typed("TMC22XX GP7, 2209, 0, 800, 50, 48"),
              "Microsteps must be one of: 1, 2, 4, 8, 16, 32, 64, 128, or 256");
    // The microsteps are checked before the pin is claimed, so GP7 stays off and GP5 remains the
    // set-up pin until CLOSE.
    EXPECT_EQ(g_TmcSetupPin, 5);
    EXPECT_EQ(g_PinState[7].mode, PinMode::Off);
    EXPECT_EQ(Typed("TMC22XX CLOSE"), "");
    EXPECT_EQ(g_PinState[5].mode, PinMode::Off);
    EXPECT_EQ(g_TmcSetupPin, -1);
}

} // namespace
} // namespace host
