// The STEPPER motion controller on the RP2350 core: G-code lines in, steps counted by the step interrupt out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>
#include <tuple>

#include "tests/support/core_driver.h"

namespace test {
namespace {

using testing::HasSubstr;

// X and Y at 80 steps/mm, Z at 400; all at 3000 mm/min and 500 mm/s².
constexpr std::string_view kMachine = "STEPPER INIT\n"
                                      "STEPPER AXIS X, GP2, GP3, GP8, 0, 80, 3000, 500\n"
                                      "STEPPER AXIS Y, GP4, GP5, , 0, 80, 3000, 500\n"
                                      "STEPPER AXIS Z, GP6, GP7, , 0, 400, 3000, 500\n"
                                      "STEPPER POSITION HOME\n";

// ACTIVE is 1 while the motion runs and 0 once it has stopped, so this holds the program until the
// queued moves are done. Unlike a fixed pause it does not depend on the speed of the PC.
constexpr std::string_view kSettle = "DO WHILE PEEK(STEPPER ACTIVE) = 1 : LOOP\n";

class Steppers : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION("rp2350");
        core.emplace("rp2350");
    }

    // Runs the lines on the machine above, with the report lines of INIT and RUN left out.
    std::string RunOnMachine(std::string_view lines)
    {
        // Every call is a complete program with its own INIT, so one test can call this many
        // times. An error in the added lines ends the program there, and its message closes the
        // output.
        std::string output = core->Run(std::string(kMachine) + std::string(lines));
        for (const char* noise : {"Stepper initialized - 100KHz timer active\n",
                                  "Warning: Soft limits not configured. Use STEPPER LIMITS to set working area.\n",
                                  "Stepper armed - executing buffered commands\n"}) {
            if (const size_t at = output.find(noise); at != std::string::npos)
                output.erase(at, std::string_view(noise).size());
        }
        return output;
    }

    std::optional<CoreDriver> core;
};

TEST_F(Steppers, SquareCircleAndHelixEndOnTheProgrammedSteps)
{
    // The pins are watched as a step/direction driver would see them.
    for (const auto& [motor, step, dir] : {std::tuple{0, 2, 3}, std::tuple{1, 4, 5}, std::tuple{2, 6, 7}}) {
        // The pins match those of the machine above, X on GP2 and GP3 and so on. This count comes
        // from the pins, so it can contradict the position that the controller itself reports.
        QLN(qln_stepper_set)(motor, 0, step, dir, -1, -1);
        QLN(qln_stepper_zero)(motor);
    }
    // A timed straight move, the other three sides of the square, a full circle around (5, 0) and
    // half a turn to X10 that climbs to Z2. Feed rates stay in force until a new F. The 10 mm at
    // 10 mm/s take 1 s plus about 0.02 s of ramps, which INT cuts to 10 tenths.
    const std::string output = RunOnMachine(std::string("STEPPER SCURVE 1\nSTEPPER RUN\n"
                                                        "t = TIMER\nSTEPPER GC G1 X10 F600\n") +
                                            std::string(kSettle) +
                                            "PRINT INT((TIMER - t) / 100)\n"
                                            "STEPPER GC G1 Y10\nSTEPPER GC G1 X0\nSTEPPER GC G1 Y0\n"
                                            "STEPPER GC G3 X0 Y0 I5 J0 F1200\n"
                                            "STEPPER GC G2 X10 Y0 Z2 I5 J0\n" +
                                            std::string(kSettle) +
                                            "PRINT PEEK(STEPPER X); PEEK(STEPPER Y); PEEK(STEPPER Z)\n"
                                            "STEPPER STATUS\n");
    EXPECT_THAT(output, HasSubstr("10\n")) << "10 mm at F600 takes about a second, with the ramps";
    EXPECT_THAT(output, HasSubstr(" 10 0 2\n"));
    EXPECT_THAT(output, HasSubstr("X: 10.000 mm (800 steps)"));
    EXPECT_THAT(output, HasSubstr("Y: 0.000 mm (0 steps)"));
    EXPECT_THAT(output, HasSubstr("Z: 2.000 mm (800 steps)"));
    // Four lines and two arcs: an arc counts as one block, however many segments it has.
    EXPECT_THAT(output, HasSubstr("Buffer: 0/32 blocks, executed: 6"));
    EXPECT_EQ(QLN(qln_stepper_pos)(0), 800);
    EXPECT_EQ(QLN(qln_stepper_pos)(1), 0);
    EXPECT_EQ(QLN(qln_stepper_pos)(2), 800);
}

// A positive R takes the short arc: from the origin to X10 clockwise with R10 the path bulges 1.34 mm up, where the
// long arc would dip 18.66 mm below.
TEST_F(Steppers, PositiveRadiusCutsTheShortArc)
{
    // The loop samples Y during the move to catch its extremes. The bulge is 10 - sqrt(100 - 25) =
    // 1.34 mm, which rounds to 13 tenths; a long arc would push low below 0.
    const std::string output =
        RunOnMachine(std::string("STEPPER RUN\nlow = 0 : high = 0\n"
                                 "STEPPER GC G2 X10 Y0 R10 F1200\n"
                                 "DO WHILE PEEK(STEPPER ACTIVE) = 1\n"
                                 "  y = PEEK(STEPPER Y) : low = MIN(low, y) : high = MAX(high, y)\n"
                                 "LOOP\n"
                                 "PRINT INT(low * 10); INT(high * 10 + 0.5); PEEK(STEPPER X)\n"
                                 "STEPPER GC G3 X0 Y0 R-10\n") +
                     std::string(kSettle) + "PRINT PEEK(STEPPER X); PEEK(STEPPER Y)\n");
    EXPECT_THAT(output, HasSubstr(" 0 13 10\n"));
    EXPECT_THAT(output, HasSubstr(" 0 0\n")) << "a negative R takes the long way back to the start";
}

// Disarmed, nothing drains the buffer, so an arc must find a free block for each of the segments that the arc
// settings cut it into; armed, the same arc waits for room.
TEST_F(Steppers, DisarmedArcMustFitTheFreeBlocks)
{
    // A full circle, as the end equals the start, around (10, 0) with a radius of 10 mm. The PRINT
    // is reached if the arc was accepted.
    constexpr std::string_view kCircle = "STEPPER GC G3 X0 Y0 I10 J0 F1200\nPRINT \"queued\"; PEEK(STEPPER BUFFER)\n";
    EXPECT_THAT(RunOnMachine(std::string(kCircle)),
                HasSubstr("Error : Arc needs 128 segments; buffer has 32 free (size 32). Not armed\n"))
        << "62.8 mm at 0.5 mm and 1.15 degrees a segment is 314 segments, capped at 128; the message ends where an "
           "error message must";
    // The cap of 16 segments fits into 32 free blocks. Once accepted, the circle takes a single
    // block, hence 31 free.
    EXPECT_THAT(RunOnMachine("STEPPER ARC 0.5, 90, 16\n" + std::string(kCircle)), HasSubstr("queued 31\n"));
    EXPECT_THAT(RunOnMachine("STEPPER ARC 0.5, 90, 16\n"
                             "FOR i = 1 TO 20 : STEPPER GCODE \"G1\", X, i / 10, F, 600 : NEXT\n" +
                             std::string(kCircle)),
                HasSubstr("Arc needs 16 segments; buffer has 12 free (size 32)"));
    EXPECT_THAT(RunOnMachine("STEPPER RUN\n" + std::string(kCircle) + std::string(kSettle) +
                             "PRINT PEEK(STEPPER X); PEEK(STEPPER Y)\n"),
                HasSubstr(" 0 0\n"));
}

// Bad lines are refused and queue nothing; lines of modal words only change the mode and succeed.
TEST_F(Steppers, RefusedLinesQueueNothing)
{
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"STEPPER GC G1 X10", "Feedrate not set"},
        {"STEPPER GC G1 X10 F0", "Feedrate not set"},
        {"STEPPER GC G1 X10 F-5", "Feedrate not set"},
        {"STEPPER GC G1 X10 M3", "M-code must be alone"},
        {"STEPPER GC G4 X1 P10", "G4 only supports P"},
        {"STEPPER GC G5 X1", "Unsupported G-code"},
        {"STEPPER GC Q5", "Unknown parameter"},
        {"STEPPER GC G1 X1e3 F100", "Unknown parameter"},
        {"STEPPER GC G2 X5 F100", "Arc requires I,J or R parameter"},
        {"STEPPER GC G1 X5 P2 F100", "P only valid with G4"},
        {"STEPPER GC G1 F", "Missing value"},
        {"STEPPER GC G1 A5 F100", "A axis not configured"},
        {"STEPPER GS \"M3\"", "Spindle pin not configured (use STEPPER SPINDLE)"},
        {"STEPPER BOGUS", "Unknown STEPPER subcommand"},
    };
    for (const Case& c : cases) {
        // An error stops the program, so a missing "queued" proves that the line was refused and
        // not merely reported.
        const std::string output = RunOnMachine(std::string(c.line) + "\nPRINT \"queued\"\n");
        EXPECT_THAT(output, HasSubstr(c.message)) << c.line;
        EXPECT_THAT(output, testing::Not(HasSubstr("queued"))) << c.line;
    }
    // G91 makes the moves relative and G61 stops at each block; neither takes a block itself, nor
    // does G90 after the moves. 32 less 2 leaves 30 free, and the axis ends at 1 + 1 = 2. G0 needs
    // no feed rate, unlike the G1 refused above.
    EXPECT_EQ(RunOnMachine("STEPPER GC G91 G61\nSTEPPER GC G0 X1\nSTEPPER GC G0 X1\nSTEPPER GC G90\n"
                           "PRINT PEEK(STEPPER BUFFER)\nSTEPPER RUN\n" +
                           std::string(kSettle) + "PRINT PEEK(STEPPER X)\n"),
              " 30\n 2\n")
        << "two relative moves of 1 queued after modal-only lines";
}

TEST_F(Steppers, ReadsSignsCommentsAndRunTogetherWords)
{
    // Covers a semicolon comment, a comment in brackets and words without a space between them.
    // The last line has no F and runs at the 600 set before. Absolute mode makes -4 a place and
    // not a distance.
    EXPECT_EQ(RunOnMachine("STEPPER RUN\nSTEPPER GC G1 X-10 F600 ; to the left\n" + std::string(kSettle) +
                           "PRINT PEEK(STEPPER X)\nSTEPPER GS \"G1 X-4 (halfway) F600\"\n" + std::string(kSettle) +
                           "PRINT PEEK(STEPPER X)\nSTEPPER GS \"G1 Y0X5\"\n" + std::string(kSettle) +
                           "PRINT PEEK(STEPPER X); PEEK(STEPPER Y)\n"),
              "-10\n-4\n 5 0\n");
}

// The offset is taken against the end of the queued moves, and the other axes keep their planned positions.
TEST_F(Steppers, G92WhileMovesAreQueuedCountsFromThePlan)
{
    // The plan stands at X10 when G92 calls it 0, an offset of -10, so X5 becomes 15 mm or 1200
    // steps. Y is not named and keeps its 4. The full report also fixes the defaults: 255 stands
    // for a pin that was not given, and vmax is 3000 mm/min over 60.
    EXPECT_EQ(RunOnMachine("STEPPER GC G1 X10 Y4 F600\nSTEPPER GC G92 X0\nSTEPPER GC G1 X5\nSTEPPER RUN\n" +
                           std::string(kSettle) + "PRINT PEEK(STEPPER X); PEEK(STEPPER Y)\nSTEPPER STATUS\n"),
              " 5 4\nArmed: YES, Motion: IDLE\nAuto-disable on idle: OFF\nS-curve: OFF, Jerk: 125000.0 mm/s^3\n"
              "Buffer: 0/32 blocks, executed: 2\nPosition known: YES\nPlanner: X=5.000 Y=4.000 Z=0.000 A=0.000\n"
              "G92 offsets: X=-10.000 Y=0.000 Z=0.000 A=0.000\n"
              "HW limits: OFF, mask=0x0000000000000000, active_high=0x0000000000000000\n"
              "HW limit pins: Xmin=255 Xmax=255 Ymin=255 Ymax=255 Zmin=255 Zmax=255\n"
              "X: 15.000 mm (1200 steps)\n"
              "X cfg: step=2 dir=3 en=8 inv=0 spmm=80.000 vmax=50.000(mm/s) amax=500.000 hback=3.000(mm)\n"
              "Y: 4.000 mm (320 steps)\n"
              "Y cfg: step=4 dir=5 en=255 inv=0 spmm=80.000 vmax=50.000(mm/s) amax=500.000 hback=3.000(mm)\n"
              "Z: 0.000 mm (0 steps)\n"
              "Z cfg: step=6 dir=7 en=255 inv=0 spmm=400.000 vmax=50.000(mm/s) amax=500.000 hback=3.000(mm)\n")
        << "the machine stands at 15 mm, which the offset makes 5";
}

TEST_F(Steppers, DwellsAndWaitsForTheFullBuffer)
{
    // A dwell of 250 ms is 25 hundredths. The loop then sends 40 moves of 0.25 mm into 32 blocks
    // and waits whenever none is free, ending at 10 mm. The dwell is a block too, which makes 41.
    const std::string output = RunOnMachine("STEPPER RUN\nt = TIMER\nSTEPPER GC G4 P250\n" + std::string(kSettle) +
                                            "PRINT INT((TIMER - t) / 10)\n"
                                            "FOR i = 1 TO 40\n"
                                            "  DO WHILE PEEK(STEPPER BUFFER) = 0 : LOOP\n"
                                            "  STEPPER GS \"G1 F3000 X\" + STR$(i / 4)\n"
                                            "NEXT\n" +
                                            std::string(kSettle) + "PRINT PEEK(STEPPER X)\nSTEPPER STATUS\n");
    // The dwell counts the motion service's ticks, which a loaded PC can let drift some milliseconds from TIMER,
    // and mostly behind it.
    EXPECT_THAT(output, testing::ContainsRegex("^ 2[4-9]\n"));
    EXPECT_THAT(output, HasSubstr(" 10\n"));
    EXPECT_THAT(output, HasSubstr("executed: 41"));
}

// In G64 a corner is passed at the speed that keeps the path within 0.05 mm of it; a straight line not at all. G61
// stops at every block.
TEST_F(Steppers, BlendingPassesCornersWithoutStopping)
{
    // Two moves of 10 mm in a line, timed in hundredths of a second. The way back to 0 is not
    // timed; it gives the next round the same start.
    const std::string timing = "t = TIMER\nSTEPPER GC G1 X10 F3000\nSTEPPER GC G1 X20\n" + std::string(kSettle) +
                               "PRINT INT((TIMER - t) / 10)\nSTEPPER GC G0 X0\n" + std::string(kSettle);
    // The first round sets no mode, so it shows that blending is the default. The numbers can be
    // read straight from the stream because RunOnMachine takes the report lines out.
    std::istringstream times(RunOnMachine("STEPPER RUN\n" + timing + "STEPPER GCODE G61\n" + timing +
                                          "STEPPER GCODE G64\nSTEPPER SCURVE 1\n" + timing));
    int blended = 0, stopping = 0, scurve = 0;
    times >> blended >> stopping >> scurve;
    // A busy PC can hold the chip's ticks back, so the times are judged loosely and against each other.
    EXPECT_NEAR(blended, 50, 8) << "one 20 mm move: 0.2 s of ramps and 15 mm at 50 mm/s";
    EXPECT_NEAR(stopping, 60, 8) << "two 10 mm moves of 0.3 s";
    EXPECT_LT(blended * 11, stopping * 10);
    EXPECT_LT(scurve * 11, stopping * 10) << "the S-curve's rounded ramps take only a little longer";

    // A reversal stops; the report shows the move in hand.
    const std::string report = RunOnMachine("STEPPER GCODE G1, X, 10, F, 600\nSTEPPER GC G1 X0\nSTEPPER BUFFER\n"
                                            "STEPPER RUN\nPAUSE 100\nSTEPPER BUFFER\n");
    EXPECT_THAT(report, HasSubstr("Buffer: 2/32 blocks, executed: 0\nTicks: "));
    EXPECT_THAT(report, HasSubstr("Move: phase=0 step_rate=0 cruise=0 exit=0 rem=0/0\nBuffer idx: head=2 tail=0\n"));
    EXPECT_THAT(report, HasSubstr("Buffer: 1/32 blocks, executed: 1\n"));
    EXPECT_THAT(report, testing::ContainsRegex("Move: phase=[1-9]0? step_rate=[0-9]+ cruise=800000 exit=0 rem="));
}

// With RUN 1 the drivers are switched off once the buffer has run dry, and on again for the next block.
TEST_F(Steppers, AutoDisableOnIdleRaisesTheEnablePins)
{
    // The drivers go off once the buffer has run dry, so the pause gives them a few milliseconds
    // for it.
    const std::string idle = "STEPPER GC G1 X1 F600\n" + std::string(kSettle) + "PAUSE 5\n";
    RunOnMachine("STEPPER RUN 1\n" + idle);
    EXPECT_EQ(QLN(qln_pin_level)(8), 1);
    // The second move starts with the drivers off. After 20 ms X must have left 1, which shows
    // that it runs and is not merely queued.
    EXPECT_THAT(RunOnMachine("STEPPER RUN 1\n" + idle + "STEPPER GC G1 X0\nPAUSE 20\nPRINT PEEK(STEPPER X) < 1\n" +
                             std::string(kSettle) + "STEPPER STATUS\n"),
                HasSubstr(" 1\nArmed: YES, Motion: IDLE\nAuto-disable on idle: ON\n"))
        << "the next block still runs";
    RunOnMachine("STEPPER RUN\n" + idle);
    EXPECT_EQ(QLN(qln_pin_level)(8), 0);
}

TEST_F(Steppers, SettingsOfTheAxesArcsAndJerk)
{
    struct Case {
        const char* lines;
        const char* answer;
    };
    // Each case starts from a fresh machine, so none depends on the one before. Worked values:
    // 100.5 mm at 80 steps/mm are 8040 steps; an empty argument of TUNE keeps the old setting, as
    // in "X, , , 6000"; ARC cuts 200 degrees to 180; an empty G-code string repeats the G1 before
    // it, which takes Y to 1.
    const Case cases[] = {
        {"STEPPER LIMITS X, 0, 100.5", "X axis limits: 0.000 to 100.500 mm (0 to 8040 steps)"},
        {"STEPPER LIMITS X, 5, 5", "Min must be less than max"},
        {"STEPPER LIMITS A, 0, 5", "Axis must be X, Y, or Z"},
        {"STEPPER LIMITS X, 5", "Syntax: STEPPER LIMITS axis, min_mm, max_mm"},
        {"STEPPER AXIS Q, GP20, GP21", "Axis must be X, Y, Z, or A"},
        {"STEPPER AXIS A, GP2, GP21", "Pin 4/GP2 is in use"},
        {"STEPPER AXIS A, GP20, GP20", "Axis dir pin conflicts with step pin"},
        {"STEPPER AXIS A, GP20, GP21, GP20", "Axis enable pin conflicts with step/dir pin"},
        {"STEPPER AXIS A, GP20, GP21, 0, 0, -1", "Steps per mm must be > 0"},
        {"STEPPER AXIS A, GP20, GP21, 0, 0, 300, 12000", "A axis max speed limited to 10000.0 deg/min"},
        {"STEPPER TUNE", "Syntax: STEPPER TUNE axis"},
        {"STEPPER TUNE A", "Axis not configured - use STEPPER AXIS first"},
        {"STEPPER TUNE X", "Nothing to tune"},
        {"STEPPER TUNE X, , , 6000", "X axis tuned: 80.000 steps/mm, 6000.0 mm/min max, 500.0 mm/s^2 accel\n"},
        {"STEPPER LIMITS X, 0, 10 : STEPPER TUNE X, 1, 160 : STEPPER STATUS : STEPPER RUN",
         "X axis tuned: 160.000 steps/mm, 3000.0 mm/min max, 500.0 mm/s^2 accel, inverted\n"
         "steps/mm changed - machine position invalidated. Re-home (G28) or use STEPPER POSITION.\n"},
        {"STEPPER JERK 10", "Jerk too low for configured steps/mm"},
        {"STEPPER JERK 1E9", "Jerk too high for configured steps/mm"},
        {"STEPPER JERK 0", "Jerk must be > 0"},
        {"STEPPER JERK 50000 : STEPPER STATUS", "S-curve: OFF, Jerk: 50000.0 mm/s^3"},
        {"STEPPER SCURVE 1, 2", "Syntax"},
        {"STEPPER ARC", "Arc tolerance 0.500 mm, angular step 1.15 deg, max segments 128"},
        {"STEPPER ARC 0.1, 200", "Arc settings: 0.100 mm tol, 180.00 deg max step, 128 seg cap"},
        {"STEPPER ARC 0.1, 200, 2", "2 is invalid (valid is 4 to 512)"},
        {"STEPPER ARC -1", "Arc tolerance must be > 0"},
        {"STEPPER ENABLE Y", "Enable pin not configured for this axis"},
        {"STEPPER ENABLE B", "Axis must be X, Y, Z, A, or ALL"},
        {"STEPPER POSITION HOME X", "Syntax"},
        {"STEPPER POSITION X, 10 : PRINT PEEK(STEPPER X)", " 10\n"},
        {"STEPPER RESET : STEPPER STATUS : STEPPER GC G0 X1", "Position known: YES\nPlanner: X=0.000"},
        {"STEPPER GCODE G1, X, 10", "Feedrate not set"},
        {"STEPPER GCODE G92, Q, 1", "G92 unknown parameter"},
        {"STEPPER GCODE G28, X, 0", "G28 requires at least one axis specified (X, Y, or Z with non-z"},
        {"STEPPER GCODE G4, X, 1", "G4 only supports P"},
        {"STEPPER GCODE \"G7\"", "Unsupported G-code"},
        {"STEPPER GCODE G7", "Expected a string"},
        {"STEPPER GCODE \"G1\", X, 2, F, 600 : STEPPER GCODE \"\", Y, 1 : STEPPER RUN : "
         "DO WHILE PEEK(STEPPER ACTIVE) : LOOP : PRINT PEEK(STEPPER X); PEEK(STEPPER Y)",
         " 2 1\n"},
    };
    for (const Case& c : cases)
        EXPECT_THAT(RunOnMachine(std::string(c.lines) + "\n"), HasSubstr(c.answer)) << c.lines;
    // One of the cases again, now for its end: new steps/mm make the known position worthless, so
    // RUN is refused.
    EXPECT_THAT(RunOnMachine("STEPPER LIMITS X, 0, 10 : STEPPER TUNE X, 1, 160 : STEPPER STATUS : STEPPER RUN\n"),
                HasSubstr("Machine position unknown"));
    EXPECT_THAT(RunOnMachine("STEPPER RESET : STEPPER GC G0 X1\n"), HasSubstr("X axis not configured"));
}

TEST_F(Steppers, LifecycleRefusalsAndClose)
{
    // Typed line by line into one core, so each answer depends on the lines before it. ACTIVE is
    // -1 without a controller, before INIT and again after CLOSE.
    EXPECT_THAT(core->Type("STEPPER GC G0 X1"), HasSubstr("Stepper not initialized"));
    EXPECT_EQ(core->Type("PRINT PEEK(STEPPER ACTIVE)"), "-1\n");
    EXPECT_THAT(core->Type("STEPPER INIT 0.01, 0.02"), HasSubstr("Syntax: STEPPER INIT"));
    EXPECT_THAT(core->Type("STEPPER INIT 15"), HasSubstr("Syntax: STEPPER INIT"));
    EXPECT_THAT(core->Type("STEPPER INIT 256, 0.01"), HasSubstr("Stepper initialized"));
    EXPECT_THAT(core->Type("STEPPER INIT"), HasSubstr("Stepper already initialized"));
    EXPECT_EQ(core->Type("PRINT PEEK(STEPPER BUFFER)"), " 256\n");
    EXPECT_THAT(core->Type("STEPPER AXIS X, GP2, GP3, GP8"), testing::Eq(""));
    // A configured axis is not enough: until a position is given, neither RUN nor a move is
    // accepted. With X as the sole axis, its position is all that is needed.
    EXPECT_THAT(core->Type("STEPPER RUN"), HasSubstr("Machine position unknown"));
    EXPECT_THAT(core->Type("STEPPER GC G0 X1"), HasSubstr("Machine position unknown"));
    core->Type("STEPPER POSITION X, 0");
    EXPECT_THAT(core->Type("STEPPER RUN"), HasSubstr("Stepper armed"));
    EXPECT_THAT(core->Type("STEPPER RUN"), HasSubstr("Already armed"));
    EXPECT_EQ(QLN(qln_pin_level)(8), 0) << "RUN enables the drivers";
    core->Type("STEPPER ENABLE X, 0");
    EXPECT_EQ(QLN(qln_pin_level)(8), 1);
    core->Type("STEPPER CLOSE");
    EXPECT_EQ(core->Type("PRINT PEEK(STEPPER ACTIVE)"), "-1\n");
    EXPECT_EQ(core->Type("SETPIN GP2, DOUT : SETPIN GP3, DOUT : PRINT \"free\""), "free\n");
}

// The X minimum switch on GP10 closes to ground while the test holds it low.
constexpr std::string_view kSwitches = "STEPPER HWLIMITS GP10, GP11, GP12\n";

TEST_F(Steppers, HomesAgainstTheSwitchAndTripsOnIt)
{
    // The X minimum switch sits 5 mm (400 steps) below where the machine stands, as the pins count it.
    QLN(qln_stepper_set)(0, 0, 2, 3, -1, -1);
    QLN(qln_stepper_zero)(0);
    std::atomic<bool> switch_fitted = true;
    // Plays the switch: it pulls GP10 low while the pins' own count is 400 steps or more below the
    // start, and lets go above that. A joinable thread that is destroyed ends the process, so the
    // checks before the join use EXPECT, which does not leave the test as ASSERT would.
    std::thread switch_thread([&] {
        while (switch_fitted) {
            QLN(qln_pin_drive)(10, QLN(qln_stepper_pos)(0) <= -400 ? 0 : -1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // Launch returns while the program runs, so the test can follow its output and work the switch
    // in the middle of a move.
    core->Launch(std::string(kMachine) + std::string(kSwitches) +
                 "STEPPER GC G28 X\nPRINT \"at\"; PEEK(STEPPER X); PEEK(STEPPER STATUS) AND 128\n"
                 "STEPPER RUN\nSTEPPER GC G1 X20 F600\nDO WHILE PEEK(STEPPER X) < 5 : LOOP\nPRINT \"halfway\"\n" +
                 std::string(kSettle) + "PRINT \"stopped\"; PEEK(STEPPER ACTIVE)\nSTEPPER STATUS\n");
    EXPECT_THAT(core->WaitFor("Homing complete"), HasSubstr("X axis homed and zeroed"));
    const std::string homed = core->WaitFor("halfway");
    // The thread has to end before the test drives GP10 itself, or it would let go of the pin
    // again at once.
    switch_fitted = false;
    switch_thread.join();
    EXPECT_THAT(homed, HasSubstr("at 0 128"));
    EXPECT_GT(QLN(qln_stepper_pos)(0), -400) << "backed off the switch";
    // Closes the switch in the middle of the move to X20. The program sees ACTIVE fall to 0, the
    // position is no longer known and the driver is off.
    QLN(qln_pin_drive)(10, 0);
    const std::string report = core->WaitForPrompt();
    EXPECT_THAT(report, HasSubstr("stopped 0"));
    EXPECT_THAT(report, HasSubstr("Hardware limit switch trip - emergency stop\nAsserted: X_MIN\n"));
    EXPECT_THAT(report, HasSubstr("Position known: NO"));
    EXPECT_EQ(QLN(qln_pin_level)(8), 1) << "the X driver's enable pin is raised";
    EXPECT_THAT(core->Type("STEPPER POSITION HOME : STEPPER RUN"), HasSubstr("Limit switch active"));
}

// A homing that fails under ON ERROR SKIP must not leave the switches ignored.
TEST_F(Steppers, FailedHomingStillWatchesTheSwitches)
{
    // Closed from the start and not released during the homing, so that cannot succeed. ON ERROR
    // SKIP takes the program past the error, and POSITION HOME then sets the position by hand.
    QLN(qln_pin_drive)(10, 0);
    core->Launch(std::string(kMachine) + std::string(kSwitches) +
                 "ON ERROR SKIP\nSTEPPER GC G28 X\nPRINT \"known\"; PEEK(STEPPER STATUS) AND 128\n"
                 "STEPPER POSITION HOME\nPRINT \"released\"\nPAUSE 100\nSTEPPER RUN\n"
                 "STEPPER GC G1 X20 F600\nDO WHILE PEEK(STEPPER X) < 5 : LOOP\nPRINT \"halfway\"\n" +
                 std::string(kSettle) + "STEPPER STATUS\n");
    EXPECT_THAT(core->WaitFor("released"), testing::Not(HasSubstr("Homing complete")));
    // RUN refuses a closed switch, so this has to fall into the program's PAUSE 100, which follows
    // "released".
    QLN(qln_pin_drive)(10, -1);
    core->WaitFor("halfway");
    QLN(qln_pin_drive)(10, 0);
    EXPECT_THAT(core->WaitForPrompt(), HasSubstr("Hardware limit switch trip"));
}

// The UART line is the driver's only after a set-up that passed, and only until the next RUN or NEW.
TEST_F(Steppers, DriverSetUpKeepsItsLineOnlyOnSuccess)
{
    EXPECT_THAT(core->Type("TMC22XX GP9, 2209, 0, 800, 50, 12"),
                HasSubstr("Microsteps must be one of: 1, 2, 4, 8, 16, 32, 64, 128, or 256"));
    // A 2208 takes address 0 alone, and the 12 above is not a power of two. Neither failed set-up
    // leaves a driver behind, so SGTHRS finds none.
    EXPECT_THAT(core->Type("TMC22XX GP9, 2208, 1, 800, 50, 16"), HasSubstr("is invalid (valid is 0 to 0)"));
    EXPECT_THAT(core->Type("TMC22XX SGTHRS 0, 100"), HasSubstr("TMC22xx not initialized"));
    EXPECT_EQ(core->Type("TMC22XX GP9, 2209, 2, 800, 50, 16 : TMC22XX SGTHRS 2, 100 : PRINT \"sent\""), "sent\n");
    EXPECT_EQ(QLN(qln_pin_level)(9), 1) << "the line idles high";
    // Zeroed, so that the wait below can tell when SGTHRS, the last value sent, has arrived; the
    // currents went out before it and are in by then.
    uint32_t registers[7] = {};
    int seen = 0, gp = -1;
    // The line is decoded as the chip's ticks go by, a little behind the statement.
    core->Await([&] { return QLN(qln_tmc_get)(2, registers, &seen, &gp), registers[4] != 0; }, "the SGTHRS datagram");
    EXPECT_EQ(gp, 9);
    // IRUN is in bits 8 to 12 and IHOLD in bits 0 to 4. The holding current is 50 %: half of 25,
    // rounded down, is 12.
    EXPECT_EQ(registers[1] >> 8 & 31, 25u) << "IRUN at 800 mA";
    EXPECT_EQ(registers[1] & 31, 12u) << "IHOLD at half of it";
    EXPECT_EQ(registers[4], 100u) << "SGTHRS";

    // A second driver on the same line, at its own address, once the first set-up has let go of the line.
    EXPECT_THAT(core->Type("TMC22XX GP9, 2209, 1, 1000, 50, 256, 0.11, 0"), HasSubstr("GP9 is in use"));
    EXPECT_EQ(core->Type("TMC22XX CLOSE : TMC22XX GP9, 2209, 1, 1000, 50, 256, 0.11, 0 : PRINT \"sent\""), "sent\n");
    core->Await([&] { return QLN(qln_tmc_get)(1, registers, &seen, &gp) == 5; }, "the second driver's set-up");
    // Below the 25 for 800 mA, since the larger current needs the wider sense range: 32 * 1.41 *
    // 1.0 A * 0.13 ohm / 0.325 V - 1 is about 17, while 0.8 A with 0.18 V gives 25.
    EXPECT_EQ(registers[1] >> 8 & 31, 17u) << "IRUN at 1000 mA";
    EXPECT_EQ(registers[0], 0x1C4u) << "SpreadCycle";
    core->Type("NEW");
    EXPECT_THAT(core->Type("TMC22XX SGTHRS 0, 100"), HasSubstr("TMC22xx not initialized"));
}

} // namespace
} // namespace test
