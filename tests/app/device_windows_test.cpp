// The windows of the simulated sensors, servos, keypad and remote, worked as a user works them, on either engine.
#include "host/devices/models/frontend.h"
#include "host/devices/models/pins.h"
#include "host/devices/models/sensors.h"
#include "host/devices/windows/device_window.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/frontend.h"
#include "host/toolkit/window.h"
#include "tests/app/support/app_test.h"

#include <chrono>
#include <sstream>

namespace {

namespace robot = ui::robot;
using testing::HasSubstr;
using testing::IsEmpty;
using ui::Command;

// Opens the simulated device windows, works their gadgets and checks that BASIC programs see the
// result, on the host interpreter, on the firmware core or on both. Data also flows the other way:
// a program's SERVO, KEYPAD or IR command changes what a window draws or says. Programs that must
// stay alive end in an endless loop, so those tests stop them and wait for the stop before going
// on. Labels and canvases may catch up a little later than the program, which is why many checks
// wait for a text or a size instead of reading it once.
class DeviceWindows : public test::AppTest {
protected:
    // As the Modules window would, after which the Window menu lists it.
    void Show(host::Module module)
    {
        host::ShowModuleWindow(module, true);
        Settle();
    }
};

constexpr ui::Window kPulseWindow{ui::HostWindowId::PulseDistance};
constexpr ui::Slider kDistanceSlider{kPulseWindow, 102};
constexpr ui::NumberBox kDistanceBox{kPulseWindow, 103};
constexpr ui::CheckBox kNoEcho{kPulseWindow, 104};
constexpr ui::Label kPulseLastRead{kPulseWindow, 109};

constexpr ui::Window kSensorWindow{ui::HostWindowId::Sensors};
constexpr ui::Slider kTemperatureSlider{kSensorWindow, 218};
constexpr ui::Label kTemperatureText{kSensorWindow, 219};
constexpr ui::Label kSensorLastRead{kSensorWindow, 221};

constexpr ui::Window kServosWindow{ui::HostWindowId::Servos};
constexpr ui::Canvas kServoCanvas{kServosWindow, 73};

constexpr ui::Window kKeypadWindow{ui::HostWindowId::Keypad};
constexpr ui::Label kKeypadStatus{kKeypadWindow, 83};
// Adding n gives the gadget n places on. The keys run row by row, four to a row, so 3 is A, 13 is
// 0 and 14 is the key with code 11.
constexpr ui::Button kFirstKey{kKeypadWindow, 84};

constexpr ui::Window kIrWindow{ui::HostWindowId::IrRemote};
constexpr ui::TextField kDeviceCode{kIrWindow, 227};
constexpr ui::Button kFirstIrKey{kIrWindow, 228};
constexpr ui::CheckBox kLoopBack{kIrWindow, 249};
constexpr ui::Label kIrStatus{kIrWindow, 250};

// What the program printed, without the host's own notes.
std::string Printed(const std::string& console)
{
    std::string printed;
    std::istringstream rows(console);
    for (std::string row; std::getline(rows, row);) {
        // Whole rows are dropped, so "[Quillon] note" followed by " 250" leaves " 250\n". Each row
        // kept ends in a line feed, even if the last one had none.
        if (!row.starts_with("[Quillon]"))
            printed += row + '\n';
    }
    return printed;
}

// The orange of a servo's arm, give or take the smoothing of its edges.
bool IsArm(ui::Colour colour)
{
    // All three limits must hold. A colour such as (230, 120, 30) passes, while white fails on its
    // green and blue.
    return colour.red > 180 && colour.green < 140 && colour.blue < 60;
}

void Screenshot(ui::Window window, const char* name)
{
    // Without the variable no picture is written and the test goes on as usual.
    if (const char* folder = std::getenv("QUILLON_SCREENSHOTS"))
        test::AppTest::SaveScreenshot(window, std::filesystem::path(folder) / name);
}

// Each window numbers its gadgets in a block of its own, so that opening one never takes a gadget of another: the
// USB Gamepad's help text and the Stepper Motors' Always On Top box once had the same number.
TEST_F(DeviceWindows, EveryWindowKeepsItsGadgetsWhileTheOthersOpen)
{
    Start();
    // Both gadgets have the number 444 within their own window, so the window id is what tells
    // them apart.
    constexpr ui::Label kGamepadHelp{ui::HostWindowId::UsbGamepad, 444};
    constexpr ui::CheckBox kSteppersOnTop{ui::HostWindowId::Steppers, 444};
    Show(host::Module::UsbGamepad);
    // Read before the other windows open, to have something to compare with afterwards.
    const std::string help = kGamepadHelp.Text();
    // Modules count from 1, so the last one is kModuleCount itself.
    for (int module = 1; module <= host::kModuleCount; ++module)
        Show(host::Module(module));
    for (const Command tool : {Command::ColourPicker, Command::CharacterMap, Command::TonePicker,
                               Command::CodeAppearance, Command::FindReplace})
        Choose(tool);
    // Shows that the text read at first was the real help. Otherwise two empty texts would pass
    // the next check as equal.
    EXPECT_THAT(help, HasSubstr("button"));
    EXPECT_EQ(kGamepadHelp.Text(), help);
    EXPECT_EQ(kGamepadHelp.OwnerWindow(), ui::HostWindowId::UsbGamepad);
    EXPECT_EQ(kSteppersOnTop.Text(), "Always On Top");
    EXPECT_THAT(robot::FindGadgetsOutsideTheirWindow(), IsEmpty());
}

TEST_F(DeviceWindows, DistanceFollowsItsSliderAndGivesMinusOneWithNoEcho)
{
    SKIP_WITHOUT_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    Show(host::Module::PulseDistance);
    ASSERT_TRUE(kPulseWindow.IsShown());
    EXPECT_THAT(robot::FindClippedGadgets(kPulseWindow), IsEmpty());
    EXPECT_EQ(kPulseLastRead.Text(), "Not read by the program yet");
    Slide(kDistanceSlider, 250);
    EXPECT_EQ(kDistanceBox.Value(), 250);
    const std::string program = "PRINT DISTANCE(GP2, GP3)\n";
    // PRINT puts a blank where the sign of a positive number would stand, hence " 250" here but
    // "-1" without one further down.
    EXPECT_EQ(RunOnHost(program), " 250\n");
    ASSERT_TRUE(RunUntil([] { return kPulseLastRead.Text() == "Last read: DISTANCE on GP2 / GP3"; }));
    // The core's console also carries the host's notes, which Printed takes out before the
    // comparison.
    EXPECT_EQ(Printed(RunOnCore(program)), " 250\n");
    Click(kNoEcho);
    EXPECT_EQ(RunOnHost(program), "-1\n");
    EXPECT_EQ(Printed(RunOnCore(program)), "-1\n");
    Screenshot(kPulseWindow, "pulse_distance.png");
}

TEST_F(DeviceWindows, TheDistanceBoxTakesHexadecimalAndIgnoresADistanceOutOfRange)
{
    Start();
    Show(host::Module::PulseDistance);
    // Over what the box shows, as a user selects it first.
    const auto type_over = [this](std::string_view text) {
        kDistanceBox.Focus();
        // Selecting everything first makes the typed text replace the old number instead of
        // joining it.
        Press(kPulseWindow, ui::Ctrl('A'));
        Type(kDistanceBox, text);
    };
    // &H80 is 8 * 16 = 128. The line feed is the Enter key that ends the entry.
    type_over("&H80\n");
    EXPECT_EQ(kDistanceSlider.Value(), 128);
    // 500 is out of range, so the slider keeps the 128 from the entry before. The 399 that follows
    // shows that the box still takes a good value after a refused one.
    type_over("500\n");
    EXPECT_EQ(kDistanceSlider.Value(), 128);
    type_over("399\n");
    EXPECT_EQ(kDistanceSlider.Value(), 399);
    EXPECT_EQ(host::g_SensorState.distance_cm, 399);
}

TEST_F(DeviceWindows, TheTemperatureSliderMovesInQuarterDegrees)
{
    Start();
    Show(host::Module::Sensors);
    EXPECT_THAT(robot::FindClippedGadgets(kSensorWindow), IsEmpty());
    // Each step is a quarter of a degree: 101 * 0.25 = 25.25.
    Slide(kTemperatureSlider, 101);
    ASSERT_TRUE(RunUntil([] { return kTemperatureText.Text() == "25.25 °C"; }));
    EXPECT_EQ(RunOnHost("PRINT TEMPR(GP4)\n"), " 25.25\n");
    EXPECT_TRUE(RunUntil([] { return kSensorLastRead.Text() == "Last: TEMPR(GP4)"; })) << kSensorLastRead.Text();
    Screenshot(kSensorWindow, "temperature_humidity.png");
}

TEST_F(DeviceWindows, AServoIsDrawnAtNinetyDegreesAndTheWindowGrowsForFive)
{
    Start();
    Show(host::Module::Servos);
    // Position 50 is the middle of the travel, drawn as 90 degrees. The loop keeps the program
    // running while the window is looked at.
    StartOnHost("SETPIN GP4, PWM : SETPIN GP5, PWM\nSERVO 2, 50\nDO : LOOP\n");
    ASSERT_TRUE(RunUntil([] { return kServoCanvas.Bounds().width == 300 && kServoCanvas.Bounds().height == 190; }));
    EXPECT_THAT(robot::FindClippedGadgets(kServosWindow), IsEmpty());
    Screenshot(kServosWindow, "servos.png");
    // The arm points straight up from the hub at (150, 118).
    ASSERT_TRUE(RunUntil([] { return IsArm(PixelAt(kServoCanvas, {150, 60})); }));
    EXPECT_FALSE(IsArm(PixelAt(kServoCanvas, {100, 60})));
    Choose(Command::Stop);
    ASSERT_TRUE(RunUntilStopped());

    // The pins are two apart so that each falls on a PWM channel of its own, 0 to 4, and five
    // servos appear.
    StartOnHost("SETPIN GP0, PWM : SETPIN GP2, PWM : SETPIN GP4, PWM : SETPIN GP6, PWM : SETPIN GP8, PWM\n"
                "FOR s = 0 TO 4 : SERVO s, s * 25 : NEXT\nDO : LOOP\n");
    // One servo takes 300 x 190, so four across and two down make 1200 x 380.
    EXPECT_TRUE(RunUntil([] { return kServoCanvas.Bounds().width == 1200 && kServoCanvas.Bounds().height == 380; }))
        << "two rows of four";
    Screenshot(kServosWindow, "five_servos.png");
    Choose(Command::Stop);
    ASSERT_TRUE(RunUntilStopped());
}

TEST_F(DeviceWindows, AKeypadClickRunsTheSubWithTheKeysCode)
{
    Start();
    Show(host::Module::Keypad);
    EXPECT_THAT(robot::FindClippedGadgets(kKeypadWindow), IsEmpty());
    EXPECT_EQ(kKeypadStatus.Text(), "Waiting for a KEYPAD command");
    // No program has set up a keypad yet, so the click may only change the status text.
    Click(kFirstKey + 14);
    EXPECT_EQ(kKeypadStatus.Text(), "Run a program that uses KEYPAD first");

    // Seven pins make four rows and three columns.
    StartOnHost("KEYPAD k, Pressed, GP0, GP1, GP2, GP3, GP4, GP5, GP6\nDO : LOOP\n"
                "SUB Pressed : PRINT \"key\"; k : END SUB\n");
    // The A key being disabled is the sign that the KEYPAD command has run. A click before that
    // would find no keypad to report to.
    ASSERT_TRUE(RunUntil([] { return !(kFirstKey + 3).IsEnabled(); })) << "a 4 x 3 keypad has no A";
    EXPECT_EQ(kKeypadStatus.Text(), "4 x 3 keypad: key code goes in K, then PRESSED runs");
    Click(kFirstKey + 14);
    ASSERT_TRUE(RunUntilConsoleShows("key 11"));
    Screenshot(kKeypadWindow, "keypad.png");
    Choose(Command::Stop);
    ASSERT_TRUE(RunUntilStopped());
}

TEST_F(DeviceWindows, OnTheCoreAKeypadClickJoinsTheRowAndColumnPins)
{
    SKIP_WITHOUT_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    Show(host::Module::Keypad);
    // "ready" is printed after the KEYPAD command, so once it shows the pins are set up and a
    // click can be noticed.
    StartOnCore("KEYPAD k, Pressed, GP0, GP1, GP2, GP3, GP4, GP5, GP6\nPRINT \"ready\"\nDO : LOOP\n"
                "SUB Pressed : PRINT \"key\"; k : END SUB\n");
    ASSERT_TRUE(RunUntilConsoleShows("ready"));
    // The classic form reports a fourth column whose pin is -1, so A does nothing.
    Click(kFirstKey + 3);
    EXPECT_EQ(kKeypadStatus.Text(), "Waiting for a KEYPAD command");
    // Key 13 is in row 13 / 4 = 3 and column 13 % 4 = 1, counted from 0. The rows are GP0 to GP3
    // and the columns start at GP4, so the click joins GP3 and GP5.
    Click(kFirstKey + 13);
    EXPECT_EQ(kKeypadStatus.Text(), "Pressed 0  (GP3 to GP5)");
    EXPECT_TRUE(RunUntilConsoleShows("key 0")) << Console();
    Choose(Command::Stop);
    ASSERT_TRUE(RunUntilStopped());
}

// The window speaks to whichever engine runs the program, run after run.
TEST_F(DeviceWindows, AKeypadClickReachesTheEngineThatRunsTheProgram)
{
    SKIP_WITHOUT_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    Show(host::Module::Keypad);
    const std::string program = "KEYPAD k, Pressed, GP0, GP1, GP2, GP3, GP4, GP5, GP6\nPRINT \"ready\"\nDO : LOOP\n"
                                "SUB Pressed : PRINT \"key\"; k : END SUB\n";
    // The status tells which engine got the key: the host is given a key code, while on the core
    // two pins are joined. The console must then show the same "key 0" from either.
    const auto press_zero = [&](const std::string& status) {
        ASSERT_TRUE(RunUntilConsoleShows("ready"));
        Click(kFirstKey + 13);
        EXPECT_EQ(kKeypadStatus.Text(), status);
        EXPECT_TRUE(RunUntilConsoleShows("key 0")) << Console();
        Choose(Command::Stop);
        ASSERT_TRUE(RunUntilStopped());
        host::ClearConsole(); // so that the next run's lines are its own
    };
    StartOnHost(program);
    press_zero("Pressed 0  (code 0)");
    StartOnCore(program);
    press_zero("Pressed 0  (GP3 to GP5)");
    // Going back to the host shows that the window does not stay with the engine it last spoke to.
    StartOnHost(program);
    press_zero("Pressed 0  (code 0)");
}

TEST_F(DeviceWindows, AnIrKeyReachesTheProgramWithTheDeviceCode)
{
    Start();
    Show(host::Module::IrRemote);
    EXPECT_THAT(robot::FindClippedGadgets(kIrWindow), IsEmpty());
    // One past the limit would do; 70000 is well above 65535, and the click must be refused with a
    // message.
    Type(kDeviceCode, "70000");
    Click(kFirstIrKey + 9);
    EXPECT_EQ(kIrStatus.Text(), "The device code must be 0 to 65535");

    StartOnHost("SETPIN GP3, IR : IR d, k, Got\nDO : LOOP\nSUB Got : PRINT \"code\"; d; k : END SUB\n");
    // Waits until the program has set up its receiver, since a key pressed earlier would have
    // nowhere to go.
    ASSERT_TRUE(RunUntil([] { return kIrStatus.Text().starts_with("Receiver on GP3"); }));
    // &H1F is 31, the first number that the program prints. The second is the key's own code, 22
    // for the button at place 9, so a code need not equal the place.
    kDeviceCode.SetText("&H1F");
    Click(kFirstIrKey + 9);
    ASSERT_TRUE(RunUntilConsoleShows("code 31 22"));
    Screenshot(kIrWindow, "ir_remote.png");
    Choose(Command::Stop);
    ASSERT_TRUE(RunUntilStopped());
}

TEST_F(DeviceWindows, OnTheCoreAnIrKeyIsPlayedIntoTheReceiverAndWhatItSendsIsLogged)
{
    SKIP_WITHOUT_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    Show(host::Module::IrRemote);
    Click(kLoopBack); // so that the program's own IR SEND does not reach its receiver
    // The program sends every half second, so that a frame broken up by a busy PC is followed by a whole one.
    StartOnCore("SETPIN GP3, IR : IR d, k, Got\nPRINT \"ready\"\n"
                "DO : IF TIMER > t THEN IR SEND GP5, 4, 18 : t = TIMER + 500\nLOOP\n"
                "SUB Got : PRINT \"code\"; d; k : END SUB\n");
    ASSERT_TRUE(RunUntilConsoleShows("ready"));
    kDeviceCode.SetText("300");
    // A busy PC can break up the played frame, which a real receiver then drops too: press the key again, as a user
    // would.
    bool received = false;
    for (int press = 0; press < 5 && !received; ++press) {
        Click(kFirstIrKey + 12);
        EXPECT_EQ(kIrStatus.Text(), "Firmware core: the key goes into the receiver pin as an NEC remote sends it");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        // The wait ends on success or after three seconds, so a lost frame leads to another press
        // and not to a failed assertion. Only after five presses without a result does the test
        // fail.
        ASSERT_TRUE(RunUntil([&] {
            received = Console().find("code 300 12") != std::string::npos;
            return received || std::chrono::steady_clock::now() > deadline;
        }));
    }
    EXPECT_TRUE(received) << Console();
    // The program's own sends are logged by the window although they do not reach its receiver,
    // which the check for "code 4 18" confirms.
    EXPECT_TRUE(RunUntil([] { return host::kIrLog.Text().find("IR SEND on GP5: dev 4, key 18") != std::string::npos; }))
        << host::kIrLog.Text();
    EXPECT_THAT(host::kIrLog.Text(), HasSubstr("Sent: dev 300, key 12  ("));
    EXPECT_THAT(Console(), testing::Not(HasSubstr("code 4 18")));
    Choose(Command::Stop);
    ASSERT_TRUE(RunUntilStopped());
}

} // namespace
