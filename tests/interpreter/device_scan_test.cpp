// What the host finds in a program's text before it runs.

#include "host/devices/models/pins.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/text/device_scan.h"
#include "tests/support/host/headless_host.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(DeviceScan, SensorPinsMustBeWrittenOutAndCommentsAndStringsDoNotCount)
{
    test::HeadlessHost host;
    // An empty warning means that the program passes. The first two rows hide a variable pin in a
    // comment or after REM, and PULSIN may take its pin from a variable. In the last row HUMID has
    // a variable pin as well, but the warning names TEMPR.
    const struct {
        const char* program;
        const char* warning;
    } kCases[] = {
        {"' TEMPR(GP4)\nREM DISTANCE(trig)\nPRINT \"HUMID h\"\nREMOTE = 1", ""},
        {"X = 1 : REM DISTANCE(trig)\nt = TEMPR(GP4) : d = DISTANCE(GP2, GP3)", ""},
        {"PRINT PULSIN(p, 1)", ""},
        {"d = DISTANCE(trig)", "uses DISTANCE with a pin in a variable (the core's sensors need GPn written out)"},
        {"HUMID sensor, t, h : t = TEMPR(pin)",
         "uses TEMPR with a pin in a variable (the core's sensors need GPn written out)"},
    };
    for (const auto& [program, warning] : kCases)
        EXPECT_EQ(ScanProgramForSensors(program, false), warning) << program;
}

TEST(DeviceScan, ALineLongerThanAnyBoardTakesIsPassedOver)
{
    test::HeadlessHost host;
    const std::string blanks(100'000, ' ');
    // The first line has a variable pin too, and at ordinary length TEMPR(pin) is reported. Here
    // the warning is for DISTANCE, so the scan has skipped the long line and gone on to the next.
    EXPECT_EQ(ScanProgramForSensors("t = TEMPR(" + blanks + "pin)\nd = DISTANCE(trig)", false),
              "uses DISTANCE with a pin in a variable (the core's sensors need GPn written out)");
    EXPECT_FALSE(ProgramUsesCamera("CAMERA" + blanks + "OPEN"));
    EXPECT_TRUE(ProgramUsesCamera("PRINT 1\nCAMERA OPEN OV7670"));
}

TEST(DeviceScan, ACameraProgramNeedsACoreWithACameraOfItsModel)
{
    test::HeadlessHost host;
    // A missing camera is reported before a wrong model: OV2640 on a core without one gets the "no
    // camera" reason. A CAMERA OPEN that names no model passes on any core that has a camera.
    const struct {
        const char* program;
        bool core_has_camera;
        const char* reason;
    } kCases[] = {
        {"PRINT 1", false, ""},
        {"' CAMERA OPEN OV2640", false, ""},
        {"CAMERA OPEN", false, "uses CAMERA (this core has no camera)"},
        {"CAMERA OPEN", true, ""},
        {"camera open ov7670", true, ""},
        {"CAMERA OPEN OV5640", true, "uses an OV2640 or OV5640 camera (the core's camera is an OV7670)"},
        {"CAMERA OPEN OV2640", false, "uses CAMERA (this core has no camera)"},
    };
    for (const auto& [program, core_has_camera, reason] : kCases)
        EXPECT_EQ(ScanProgramForCameraModel(program, core_has_camera), reason) << program << " " << core_has_camera;
}

TEST(DeviceScan, AProgramNamesAPinOnlyByItsWholeNumber)
{
    test::HeadlessHost host;
    EXPECT_TRUE(ProgramNamesGpPin("SETPIN GP15,DOUT", 15));
    // GP15 begins with the letters of GP1, so the match must also look at the digit that follows.
    // The next check does the same for the letter in front, as in XGP1.
    EXPECT_FALSE(ProgramNamesGpPin("SETPIN GP15,DOUT", 1));
    EXPECT_FALSE(ProgramNamesGpPin("XGP1=2", 1));
    EXPECT_TRUE(ProgramNamesGpPin("setpin gp1, din", 1));
}

TEST(DeviceScan, ServoSlicesAreMarkedWithoutRunningTheProgramsFunctions)
{
    test::HeadlessHost host;
    // The program is scanned and not run, so the pin states checked below come from the scan
    // alone.
    host.editor_text = R"(SETPIN GP4, PWM : SETPIN GP5, PWM : SETPIN GP6, PWM
        SERVO 2, 50
        SERVO Slice(3), 50
        OPEN "COM" + STR$(Port()) AS #1
        FUNCTION Slice(n) : PRINT "ran" : Slice = n : END FUNCTION
        FUNCTION Port() : PRINT "ran" : Port = 1 : END FUNCTION)";
    RescanProgram();
    // Slice 2 drives GP4 and GP5, and the scan marks both, though the statement gives a single
    // position.
    EXPECT_TRUE(g_PinState[4].is_servo);
    EXPECT_TRUE(g_PinState[5].is_servo);
    // Position 50 is the middle of the travel: a pulse of 1.5 ms in the 20 ms period of 50 Hz,
    // which is 7.5 percent.
    EXPECT_EQ(g_PinState[4].pwm_duty, 7.5);
    EXPECT_EQ(g_PwmSliceFrequency[2], 50);
    EXPECT_FALSE(g_PinState[6].is_servo) << "its slice comes from a FUNCTION, which a scan must not call";
    // Both FUNCTIONs print when called, so empty output shows that neither Slice nor the Port
    // inside OPEN's file name was run.
    EXPECT_EQ(host.Output(), "");
}

} // namespace
} // namespace host
