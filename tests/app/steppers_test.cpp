// The Stepper Motors window: its dials follow the steps on the pins and its list the drivers, on either engine.
#include "host/bridge/run/core_run.h"
#include "host/devices/models/core_link.h"
#include "host/devices/models/steppers.h"
#include "tests/app/support/app_test.h"

#include <cmath>
#include <numbers>

namespace {

using testing::HasSubstr;
using testing::IsEmpty;

// Each motor has five gadgets whose ids run on from the one before: 420 to 424 for motor 1, 425 to
// 429 for motor 2. A test reaches another motor by adding 5 per motor to these constants, so the
// ids must keep this spacing; the fourth motor ends at 439, just below the dials at 440.
constexpr ui::Window kWindow{ui::HostWindowId::Steppers};
constexpr ui::Combo kKindChoice{kWindow, 420};
constexpr ui::TextField kPinsField{kWindow, 421};
constexpr ui::TextField kStepsField{kWindow, 422};
constexpr ui::Button kZero{kWindow, 423};
constexpr ui::Label kHint{kWindow, 424};
constexpr ui::Canvas kDials{kWindow, 440};
constexpr ui::Button kUse{kWindow, 441};
constexpr ui::List kDriverList{kWindow, 442};

constexpr std::string_view kSettings =
    "[Main]\nHardware = CorvalisRP2350\n[Options]\nModulesTicked = 00000000000010000\n";

class Steppers : public test::AppTest {
protected:
    // Motor 1 as a STEP / DIR motor on GP2 and GP3.
    void WireMotorOne()
    {
        // The settings must be on disk before Start, as the program reads them while it starts.
        WriteSettings(kSettings);
        Start();
        Choose(ui::Command::WindowSteppers);
        // An ASSERT in a helper leaves only the helper, so the test that called it goes on after
        // this failure.
        ASSERT_TRUE(kWindow.IsShown());
        Select(kKindChoice, 1);
        // The mixed case is deliberate: the first test checks afterwards that the hint is empty,
        // so "gp2" has to be accepted as well as "GP3".
        Type(kPinsField, "gp2,GP3");
        // With the old number selected, the typed one replaces it rather than joining it.
        kStepsField.SelectAll();
        Type(kStepsField, "200\n");
        Settle();
    }

    // Whether motor 1's pointer crosses the point halfway out along that many degrees clockwise from the top.
    static bool PointerAt(double degrees)
    {
        // This repeats the window's own layout: four dials side by side, the pointer's length
        // limited by either the width or the height. A canvas of 800 by 268 gives r = min(88, 100)
        // = 88 and a centre at (100, 112). If the drawing's margins change, these numbers must
        // change with it.
        const ui::Rect bounds = kDials.Bounds();
        const double r = std::min(bounds.width / 8.0 - 12, (bounds.height - 68) / 2.0);
        const double cx = bounds.width * 0.5 / 4, cy = r + 24;
        // Turns a clockwise angle from the top into the anticlockwise angle from the right that
        // cos and sin expect. In the 800 by 268 example 90 degrees looks at (144, 112) and 0
        // degrees at (100, 68); the sine is subtracted below because y grows downwards.
        const double radians = (90 - degrees) * std::numbers::pi / 180;
        const ui::Point at{int(std::lround(cx + r / 2 * std::cos(radians))),
                           int(std::lround(cy - r / 2 * std::sin(radians)))};
        const ui::Colour pixel = PixelAt(kDials, at);
        return pixel.red > 150 && pixel.green < 120 && pixel.blue < 120; // the pointer's red, smoothed at its edges
    }

    // The dials are redrawn by a timer.
    [[nodiscard]] bool TurnsTo(double degrees)
    {
        // A single look could come before the redraw, so this turns the main loop until the
        // pointer arrives or the patience of RunUntil ends.
        return RunUntil([degrees] { return PointerAt(degrees); });
    }

    // Checks the rows that the TMC22XX line of kTurnOnce produces, so that program must have run
    // first. Row 0 is the driver at address 0; row 1 was never addressed and must say so.
    void ExpectDriverZeroAt800mA()
    {
        // The list fills in later than the run ends, so the first row's count is awaited before
        // its other cells are read.
        ASSERT_TRUE(RunUntil([] { return kDriverList.RowCount() == 4 && kDriverList.Cell(0, 2) != "0"; }));
        EXPECT_EQ(kDriverList.Cell(0, 1), "GP5");
        EXPECT_THAT(kDriverList.Cell(0, 3), HasSubstr("(CS 25)"));
        // A TMC driver's current goes with CS + 1, so 12 against 25 is 13 to 26: the half that the
        // 50 in the program asks for.
        EXPECT_THAT(kDriverList.Cell(0, 4), HasSubstr("(CS 12)"));
        EXPECT_EQ(kDriverList.Cell(0, 5), "16");
        EXPECT_EQ(kDriverList.Cell(0, 6), "StealthChop");
        EXPECT_EQ(kDriverList.Cell(1, 3), "not set up");
    }
};

// At 200 steps a turn, 50 steps are 50 / 200 * 360 = 90 degrees. GP3 is set before the first pulse
// because it gives the direction of each step.
constexpr std::string_view kFiftySteps = R"(SETPIN GP2, DOUT : SETPIN GP3, DOUT : PIN(GP3) = 1
FOR i = 1 TO 50 : PIN(GP2) = 1 : PIN(GP2) = 0 : NEXT
)";
// A whole turn brings the pointer back to the top, where it also stands with no steps at all, so
// the host test checks the count as well. The pauses stretch the pulses over at least 400 ms.
constexpr std::string_view kTurnOnce = R"(SETPIN GP2, DOUT : SETPIN GP3, DOUT : PIN(GP3) = 1
FOR i = 1 TO 200 : PIN(GP2) = 1 : PAUSE 1 : PIN(GP2) = 0 : PAUSE 1 : NEXT
TMC22XX GP5, 2209, 0, 800, 50, 16
)";

TEST_F(Steppers, ADialFollowsThePinsOnTheHostAndTheDriverListTheTmcSetUp)
{
    WireMotorOne();
    // No gadget's text may be cut off in the window as laid out.
    EXPECT_THAT(ui::robot::FindClippedGadgets(kWindow), IsEmpty());
    EXPECT_EQ(kHint.Text(), "");

    RunOnHost(kFiftySteps);
    ASSERT_TRUE(RunUntil([] { return host::g_StepperMotors[0].counted == 50; }));
    EXPECT_TRUE(TurnsTo(90)) << "a quarter turn points to the right";

    RunOnHost(kTurnOnce);
    // A count carried over from the run before would be 250 here.
    EXPECT_EQ(host::g_StepperMotors[0].counted, 200) << "the run starts from zero";
    EXPECT_TRUE(TurnsTo(0));
    // One look is enough, as the pointer has already been seen at the top; this shows that it has
    // left its old place and that the red is not simply everywhere.
    EXPECT_FALSE(PointerAt(90));
    ExpectDriverZeroAt800mA();
    // The picture is written only when the variable names a folder; an ordinary run leaves nothing
    // behind.
    if (const char* folder = std::getenv("QUILLON_SCREENSHOTS"))
        SaveScreenshot(kWindow, std::filesystem::path(folder) / "stepper_motors.png");

    // STEPPER's own axis on that step pin gives the position.
    RunOnHost(R"(STEPPER INIT : STEPPER AXIS X, GP2, GP3, , , 5
        STEPPER POSITION HOME : STEPPER RUN : STEPPER GC G1 X10 F6000
        DO WHILE PEEK(STEPPER ACTIVE) : LOOP)");
    // The axis has 5 steps per unit, so the move to X10 makes 10 * 5 = 50 steps, again a quarter
    // turn.
    EXPECT_TRUE(TurnsTo(90)) << "50 steps";
    // Zero takes the present position as the new top; the motor itself has not moved.
    Click(kZero);
    EXPECT_TRUE(TurnsTo(0));
}

TEST_F(Steppers, BadPinsShowTheHintAndStepsATurnFallBackTo200)
{
    // Motor 1 comes from the settings with a STEP pin alone and 0 steps a turn, motor 2 is typed
    // in below, so both ways in are checked for the fallback to 200.
    WriteSettings(std::string(kSettings) + "[WiFiSim]\nStepperMotors = 1;GP2;0|\n");
    Start();
    Choose(ui::Command::WindowSteppers);
    Select(kKindChoice + 5, 2);
    // Kind 2 needs four pins, so two must bring up the hint in motor 2's row while motor 1's stays
    // empty.
    Type(kPinsField + 5, "GP10,GP11");
    (kStepsField + 5).SelectAll();
    Type(kStepsField + 5, "none");
    Click(kUse);
    EXPECT_EQ(kPinsField.Text(), "GP2");
    EXPECT_EQ(kHint.Text(), "");
    EXPECT_EQ((kHint + 5).Text(), "Pins: IN1,IN2,IN3,IN4  e.g. GP10,GP11,GP12,GP13");
    EXPECT_EQ((kStepsField + 5).Text(), "200");
    // Motor 2's bad pins must not switch off motor 1, which can still be followed.
    EXPECT_TRUE(host::g_AnyStepperMotor);
    const std::string settings = Quit();
    // Each motor is saved as kind;pins;steps with a bar after it. The incomplete pins are kept as
    // typed, so the user can finish them later, while both unusable step counts are saved as 200.
    EXPECT_THAT(settings, HasSubstr("StepperMotors = 1;GP2;200|2;GP10,GP11;200|0;;200|0;;200|"))
        << "a STEP pin alone is enough";
}

TEST_F(Steppers, ADialFollowsThePinsOnTheCore)
{
    // The macro returns from the function it stands in, so it belongs in the test body itself, and
    // before the program is started.
    SKIP_WITHOUT_EDITION("rp2350");
    WireMotorOne();
    RunOnCore(kFiftySteps);
    EXPECT_TRUE(TurnsTo(90)) << Console();
    RunOnCore(kTurnOnce);
    EXPECT_TRUE(TurnsTo(0));
    EXPECT_FALSE(PointerAt(90));
    ExpectDriverZeroAt800mA();
}

// The dials follow whichever engine counts the steps, run after run.
TEST_F(Steppers, ADialFollowsTheEngineThatRanTheProgramLast)
{
    SKIP_WITHOUT_EDITION("rp2350");
    WireMotorOne();
    RunOnHost(kFiftySteps);
    EXPECT_TRUE(TurnsTo(90));
    // The order matters: a dial that stayed with the host's count would still show 90 here, and
    // one that stayed with the core's would show 0 after the last run.
    RunOnCore(kTurnOnce);
    EXPECT_TRUE(TurnsTo(0)) << Console();
    RunOnHost(kFiftySteps);
    EXPECT_TRUE(TurnsTo(90)) << "the host interpreter's count, not the core's";
}

// The example's header tells how to wire its two motors; done so, both turn on the core as the program drives them.
TEST_F(Steppers, TheGcodeExampleTurnsBothMotorsWiredAsItsHeaderSays)
{
    SKIP_WITHOUT_EDITION("rp2350");
    WriteSettings("[Main]\nHardware = CorvalisRP2350\n");
    // The example is opened through the start path and run below with the Run command, because
    // RunOnCore would replace the editor's text.
    Start((test::SourceFolder() / "examples" / "gcode.bas").string());
    Choose(ui::Command::WindowSteppers);
    ASSERT_TRUE(kWindow.IsShown());
    for (const auto& [motor, pins] : {std::pair{0, "GP2,GP3"}, std::pair{1, "GP4,GP5"}}) {
        Select(kKindChoice + 5 * motor, 1);
        Type(kPinsField + 5 * motor, pins);
    }
    Click(kUse);
    EXPECT_EQ(kHint.Text(), "");

    ui::RunCommand(ui::Command::Run);
    ASSERT_TRUE(host::g_CoreRunActive) << Status();
    ASSERT_TRUE(RunUntilStopped());
    EXPECT_THAT(Console(), HasSubstr("At X")) << Status();
    EXPECT_THAT(Status(), HasSubstr("Program finished"));
    // The square ends where it began, and the diagonal goes as far along each axis.
    const auto shown = [](int motor) {
        // The core's position runs on from its own origin, so the dial's zero has to be taken off
        // to get what the window shows.
        return host::g_StepperMotors[motor].core_position - host::g_StepperMotors[motor].zero_offset;
    };
    // Two motors that have not moved are equal too, hence the test for a position other than 0.
    EXPECT_TRUE(RunUntil([&] { return shown(0) != 0 && shown(1) == shown(0); })) << shown(0) << " " << shown(1);
}

} // namespace
