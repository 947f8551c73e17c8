// The camera statement on the simulated OV7670, whose pixel bus the firmware reads by polling pins.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/core/devices/scripted_i2c.h"
#include "tests/support/core_driver.h"

#include <optional>
#include <vector>

namespace test {
namespace {

using testing::HasSubstr;

// Runs each test once per edition: the parameter names the core to start, and IsRp2040 picks the
// expectations that differ. I2C is configured in SetUp because OPEN looks for the sensor there and
// fails if nothing answers.
class Camera : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION(GetParam());
        core.emplace(GetParam());
        core->Configure({"OPTION SYSTEM I2C GP4, GP5"});
        QLN(qln_camera)(1);
    }

    bool IsRp2040() const { return std::string_view(GetParam()) == "zedu"; }

    std::optional<CoreDriver> core;
};

INSTANTIATE_TEST_SUITE_P(Chips, Camera, testing::Values("rp2350", "zedu"), [](const auto& info) { return info.param; });

// The last pin is the first of eight data pins in a row, here GP10 to GP17, which is why a claim
// on GP12 makes this line fail.
constexpr const char* kOpen = "CAMERA OPEN GP2, GP3, GP6, GP7, GP8, GP10";

TEST_P(Camera, OpensTheSensorAndMeasuresChange)
{
    core->Configure({kOpen});
    int state[7] = {};
    ASSERT_EQ(QLN(qln_camera_info)(state), 1);
    EXPECT_EQ(std::vector<int>(state, state + 7), (std::vector<int>{3, 6, 7, 10, 160, 120, 0}));
    // Writing &H30 over &H30 changes nothing; the reply serves to read what OPEN has set.
    EXPECT_EQ(core->Type("CAMERA REGISTER &H1E, &H30"), "Register &H1E was &H30 now &H30\n") << "upright";

    // Eight bars of known brightness; the last row of a capture stays black.
    core->Configure({"CAMERA TEST 2", "DIM img%(160 * 120 / 8 - 1)"});
    // The array holds 2400 integers of 8 bytes, 19200 in all, one byte for each of the 160 x 120
    // pixels. It starts at zero, so the first CHANGE measures the scene against black. It also
    // leaves the scene in the array, which is why the second one gives 0.
    EXPECT_EQ(core->Type("CAMERA CHANGE img%(), c! : PRINT STR$(c!, 2, 2)"), "49.44\n");
    EXPECT_EQ(core->Type("CAMERA CHANGE img%(), c! : PRINT c!"), " 0\n") << "a still scene";
    core->Configure({"CAMERA TEST 0"});
    EXPECT_EQ(core->Type("CAMERA CHANGE img%(), c! : PRINT c! > 0"), " 1\n") << "grey without a picture";

    const std::pair<const char*, const char*> refused[] = {
        {kOpen, "Camera already open"},
        {"CAMERA CAPTURE", "CAMERA CAPTURE needs a display with at least RGB565 colour"},
        {"CAMERA CAPTURE JPEG \"a\"", IsRp2040() ? "Invalid syntax" : "JPEG capture requires the OV2640 or OV5640"},
        {"DIM small%(10) : CAMERA CHANGE small%(), c!", "Array too small"},
        {"CAMERA CHANGE img%(), d%", "Invalid variable"},
        {"CAMERA TEST 4", "4 is invalid (valid is 0 to 3)"},
    };
    for (const auto& [line, message] : refused)
        EXPECT_THAT(core->Type(line), HasSubstr(message)) << line;
    EXPECT_EQ(core->Type("CAMERA CLOSE : PRINT PIN(GP10)"), "Error : Pin 14/GP10 is not an input\n")
        << "the data pins are off again";
}

TEST_P(Camera, RefusesPinsAndSizesItCannotUse)
{
    const std::pair<const char*, const char*> refused[] = {
        {"CAMERA OPEN GP2, GP3, GP6, GP7, GP8", "Invalid syntax"},
        {"CAMERA OPEN GP2, GP3, GP6, GP7, GP8, GP10, VGA", "Invalid resolution"},
        {"SETPIN GP12, DIN : CAMERA OPEN GP2, GP3, GP6, GP7, GP8, GP10", "Pin 16/GP12 is in use"},
        {"CAMERA CAPTURE", "Camera not open"},
    };
    // The order matters: SETPIN keeps GP12 claimed until the last check of this test frees it, and
    // the final CAPTURE shows that no failed OPEN left the camera open.
    for (const auto& [line, message] : refused)
        EXPECT_THAT(core->Type(line), HasSubstr(message)) << line;
    if (IsRp2040()) {
        EXPECT_THAT(core->Type(std::string(kOpen) + ", QVGA"), HasSubstr("QVGA (320x240) is only supported on RP2350"));
        EXPECT_THAT(core->Type("CAMERA OPEN OV2640, GP2, GP3, GP6, GP7, GP8, GP10"),
                    HasSubstr("The OV2640 and OV5640 are only supported on RP2350"));
    }
    QLN(qln_camera)(0);
    EXPECT_THAT(core->Type("SETPIN GP12, OFF : " + std::string(kOpen)), HasSubstr("I2C failure"))
        << "no sensor answers";
}

// The host's picture arrives upright on a colour panel: the flip bits of the sensor's set-up undo the lens.
TEST_P(Camera, ACaptureShowsTheSceneUprightOnAPanel)
{
    // The panel takes GP16 and GP18 to GP22, and I2C has GP4 and GP5, so this test opens the
    // camera on other pins, with its data on GP6 to GP13.
    core->Configure({"OPTION SYSTEM SPI GP18, GP19, GP16", "OPTION LCDPANEL ILI9341, LANDSCAPE, GP20, GP21, GP22"});
    QLN(qln_camera)(1);
    // Four quadrants, with the bright "sun" at the top right.
    std::vector<uint16_t> scene(320 * 240);
    // Red, yellow, blue and green in RGB565: with four different corners, a mirrored or turned
    // picture would put a wrong colour at a checked point.
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x)
            scene[y * 320 + x] = y < 120 ? (x < 160 ? 0xF800 : 0xFFE0) : (x < 160 ? 0x001F : 0x07E0);
    }
    EXPECT_EQ(QLN(qln_camera_frame)(scene.data(), 320, 240), 1);
    EXPECT_EQ(QLN(qln_camera_frame)(scene.data(), 321, 240), 320) << "too wide: ignored";
    // Scale 2 turns the 160 x 120 picture into 320 x 240, so each quadrant covers 160 x 120 on the
    // panel.
    core->Configure({"CAMERA OPEN GP0, GP1, GP2, GP3, GP14, GP6", "CLS", "CAMERA CAPTURE 2"});
    const Frame frame = core->FetchFrame();
    ASSERT_EQ(frame.width, 320);
    // The mask keeps the top five bits of each colour, as the lower ones depend on how RGB565 is
    // widened.
    EXPECT_EQ(frame.At(60, 60) & 0xF8F8F8, 0xF80000u) << "red at the top left";
    EXPECT_EQ(frame.At(260, 60) & 0xF8F8F8, 0xF8F800u) << "the yellow sun at the top right";
    EXPECT_EQ(frame.At(60, 180) & 0xF8F8F8, 0x0000F8u) << "blue at the bottom left";
    EXPECT_EQ(frame.At(260, 180) & 0xF8F8F8, 0x00F800u) << "green at the bottom right";
}

// The OV2640 has no model here, so its picture never comes: the capture must then leave an earlier picture as it was.
TEST_P(Camera, AFailedJpegCaptureKeepsTheOldPicture)
{
    if (IsRp2040())
        GTEST_SKIP() << "the RP2040 editions have no JPEG capture";
    // The scripted device answers just enough for OPEN to reach the wait for the pixel clock.
    // Though OPEN reports a timeout, the camera counts as open: the capture below fails for want
    // of a frame, not with "Camera not open".
    ScriptedI2c bus;
    bus.Attach(0x30);
    bus.Poke(0x30, 0x0A, {0x26});
    EXPECT_THAT(core->Type("CAMERA OPEN OV2640, GP2, GP3, GP6, GP7, GP8, GP10"),
                HasSubstr("Timeout on camera PCLK signal"));
    core->Configure({"OPEN \"pic.jpg\" FOR OUTPUT AS #1 : PRINT #1, \"old picture\"; : CLOSE #1"});
    EXPECT_THAT(core->Type("CAMERA CAPTURE JPEG \"pic\", XGA, HIGH"), HasSubstr("No JPEG frame captured"));
    EXPECT_EQ(core->Type("OPEN \"pic.jpg\" FOR INPUT AS #1 : LINE INPUT #1, a$ : CLOSE #1 : PRINT a$"),
              "old picture\n");
    EXPECT_THAT(core->Type("CAMERA CAPTURE JPEG \"pic\", QXGA"), HasSubstr("Resolution must be VGA, SVGA, XGA"));
    // The value is left from the XGA capture; the refused QXGA line has not replaced it.
    EXPECT_EQ(bus.Peek(0x30, 0x44), 4) << "the quality that XGA at HIGH asks for";
}

} // namespace
} // namespace test
