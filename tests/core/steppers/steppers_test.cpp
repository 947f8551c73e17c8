// The STEPPER motion controller on the RP2350 core: G-code lines in, steps counted by the step interrupt out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <tuple>
#include <thread>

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
        QLN(qln_stepper_set)(motor, 0, step, dir, -1, -1);
        QLN(qln_stepper_zero)(motor);
    }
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
    EXPECT_THAT(output, HasSubstr("moves 6"));
    EXPECT_EQ(QLN(qln_stepper_pos)(0), 800);
    EXPECT_EQ(QLN(qln_stepper_pos)(1), 0);
    EXPECT_EQ(QLN(qln_stepper_pos)(2), 800);
}

// A positive R takes the short arc: from the origin to X10 clockwise with R10 the path bulges 1.34 mm up, where the
// long arc would dip 18.66 mm below.
TEST_F(Steppers, PositiveRadiusCutsTheShortArc)
{
    const std::string output = RunOnMachine(std::string("STEPPER RUN\nlow = 0 : high = 0\n"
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
        const std::string output = RunOnMachine(std::string(c.line) + "\nPRINT \"queued\"\n");
        EXPECT_THAT(output, HasSubstr(c.message)) << c.line;
        EXPECT_THAT(output, testing::Not(HasSubstr("queued"))) << c.line;
    }
    EXPECT_EQ(RunOnMachine("STEPPER GC G91 G61\nSTEPPER GC G0 X1\nSTEPPER GC G0 X1\nSTEPPER GC G90\n"
                           "PRINT PEEK(STEPPER BUFFER)\nSTEPPER RUN\n" +
                           std::string(kSettle) + "PRINT PEEK(STEPPER X)\n"),
              " 30\n 2\n")
        << "two relative moves of 1 queued after modal-only lines";
}

TEST_F(Steppers, ReadsSignsCommentsAndRunTogetherWords)
{
    EXPECT_EQ(RunOnMachine("STEPPER RUN\nSTEPPER GC G1 X-10 F600 ; to the left\n" + std::string(kSettle) +
                           "PRINT PEEK(STEPPER X)\nSTEPPER GS \"G1 X-4 (halfway) F600\"\n" + std::string(kSettle) +
                           "PRINT PEEK(STEPPER X)\nSTEPPER GS \"G1 Y0X5\"\n" + std::string(kSettle) +
                           "PRINT PEEK(STEPPER X); PEEK(STEPPER Y)\n"),
              "-10\n-4\n 5 0\n");
}

// The offset is taken against the end of the queued moves, and the other axes keep their planned positions.
TEST_F(Steppers, G92WhileMovesAreQueuedCountsFromThePlan)
{
    EXPECT_EQ(RunOnMachine("STEPPER GC G1 X10 Y4 F600\nSTEPPER GC G92 X0\nSTEPPER GC G1 X5\nSTEPPER RUN\n" +
                           std::string(kSettle) + "PRINT PEEK(STEPPER X); PEEK(STEPPER Y)\nSTEPPER STATUS\n"),
              " 5 4\nStepper: armed, idle, position known\n  X: 5.000 mm (1200 steps)\n"
              "  Y: 4.000 mm (320 steps)\n  Z: 0.000 mm (0 steps)\n  buffer 0 of 32 used, moves 2\n");
}

TEST_F(Steppers, DwellsAndWaitsForTheFullBuffer)
{
    const std::string output = RunOnMachine("STEPPER RUN\nt = TIMER\nSTEPPER GC G4 P250\n" + std::string(kSettle) +
                                            "PRINT INT((TIMER - t) / 10)\n"
                                            "FOR i = 1 TO 40\n"
                                            "  DO WHILE PEEK(STEPPER BUFFER) = 0 : LOOP\n"
                                            "  STEPPER GS \"G1 F3000 X\" + STR$(i / 4)\n"
                                            "NEXT\n" +
                                            std::string(kSettle) + "PRINT PEEK(STEPPER X)\nSTEPPER STATUS\n");
    EXPECT_THAT(output, HasSubstr("25\n"));
    EXPECT_THAT(output, HasSubstr(" 10\n"));
    EXPECT_THAT(output, HasSubstr("moves 41"));
}

TEST_F(Steppers, LifecycleRefusalsAndClose)
{
    EXPECT_THAT(core->Type("STEPPER GC G0 X1"), HasSubstr("Stepper not initialized"));
    EXPECT_EQ(core->Type("PRINT PEEK(STEPPER ACTIVE)"), "-1\n");
    EXPECT_THAT(core->Type("STEPPER INIT 0.01, 0.02"), HasSubstr("Syntax: STEPPER INIT"));
    EXPECT_THAT(core->Type("STEPPER INIT 15"), HasSubstr("Syntax: STEPPER INIT"));
    EXPECT_THAT(core->Type("STEPPER INIT 256, 0.01"), HasSubstr("Stepper initialized"));
    EXPECT_THAT(core->Type("STEPPER INIT"), HasSubstr("Stepper already initialized"));
    EXPECT_EQ(core->Type("PRINT PEEK(STEPPER BUFFER)"), " 256\n");
    EXPECT_THAT(core->Type("STEPPER AXIS X, GP2, GP3, GP8"), testing::Eq(""));
    EXPECT_THAT(core->Type("STEPPER RUN"),
                HasSubstr("Machine position unknown"));
    EXPECT_THAT(core->Type("STEPPER GC G0 X1"),
                HasSubstr("Machine position unknown"));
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
    core->Launch(std::string(kMachine) + std::string(kSwitches) +
                 "STEPPER GC G28 X\nPRINT \"at\"; PEEK(STEPPER X); PEEK(STEPPER STATUS) AND 128\n"
                 "STEPPER RUN\nSTEPPER GC G1 X20 F600\nDO WHILE PEEK(STEPPER X) < 5 : LOOP\nPRINT \"halfway\"\n" +
                 std::string(kSettle) + "PRINT \"stopped\"; PEEK(STEPPER ACTIVE)\nSTEPPER STATUS\n");
    core->WaitFor("Homing axes...");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    QLN(qln_pin_drive)(10, 0);
    core->Await([] { return QLN(qln_pin_level)(3) == 1; }, "the X axis backing off");
    QLN(qln_pin_drive)(10, -1);
    EXPECT_THAT(core->WaitFor("Homing complete"), HasSubstr("X axis homed and zeroed"));
    EXPECT_THAT(core->WaitFor("halfway"), HasSubstr("at 0 128"));
    QLN(qln_pin_drive)(10, 0);
    const std::string report = core->WaitForPrompt();
    EXPECT_THAT(report, HasSubstr("stopped 0"));
    EXPECT_THAT(report, HasSubstr("Hardware limit switch trip - emergency stop\nAsserted: X_MIN\n"));
    EXPECT_THAT(report, HasSubstr("position unknown"));
    EXPECT_EQ(QLN(qln_pin_level)(8), 1) << "the X driver's enable pin is raised";
    EXPECT_THAT(core->Type("STEPPER POSITION HOME : STEPPER RUN"), HasSubstr("Limit switch active"));
}

// A homing that fails under ON ERROR SKIP must not leave the switches ignored.
TEST_F(Steppers, FailedHomingStillWatchesTheSwitches)
{
    QLN(qln_pin_drive)(10, 0);
    core->Launch(std::string(kMachine) + std::string(kSwitches) +
                 "ON ERROR SKIP\nSTEPPER GC G28 X\nPRINT \"known\"; PEEK(STEPPER STATUS) AND 128\n"
                 "STEPPER POSITION HOME\nPRINT \"released\"\nPAUSE 100\nSTEPPER RUN\n"
                 "STEPPER GC G1 X20 F600\nDO WHILE PEEK(STEPPER X) < 5 : LOOP\nPRINT \"halfway\"\n" +
                 std::string(kSettle) + "STEPPER STATUS\n");
    EXPECT_THAT(core->WaitFor("released"), testing::Not(HasSubstr("Homing complete")));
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
    EXPECT_THAT(core->Type("TMC22XX GP9, 2208, 1, 800, 50, 16"), HasSubstr("is invalid (valid is 0 to 0)"));
    EXPECT_THAT(core->Type("TMC22XX SGTHRS 0, 100"), HasSubstr("TMC22xx not initialized"));
    EXPECT_EQ(core->Type("TMC22XX GP9, 2209, 2, 800, 50, 16 : TMC22XX SGTHRS 2, 100 : PRINT \"sent\""), "sent\n");
    EXPECT_EQ(QLN(qln_pin_level)(9), 1) << "the line idles high";
    uint32_t registers[7] = {};
    int seen = 0, gp = -1;
    // The line is decoded as the chip's ticks go by, a little behind the statement.
    core->Await([&] { return QLN(qln_tmc_get)(2, registers, &seen, &gp), registers[4] != 0; }, "the SGTHRS datagram");
    EXPECT_EQ(gp, 9);
    EXPECT_EQ(registers[1] >> 8 & 31, 25u) << "IRUN at 800 mA";
    EXPECT_EQ(registers[1] & 31, 12u) << "IHOLD at half of it";
    EXPECT_EQ(registers[4], 100u) << "SGTHRS";
    core->Type("NEW");
    EXPECT_THAT(core->Type("TMC22XX SGTHRS 0, 100"), HasSubstr("TMC22xx not initialized"));
}

} // namespace
} // namespace test
