// The camera, LED strings and game controllers of the host interpreter, driven as their windows would drive them.

#include "host/devices/models/board_options.h"
#include "host/devices/models/display/pointer.h"
#include "host/devices/models/peripherals/camera.h"
#include "host/devices/models/peripherals/game_controllers.h"
#include "host/devices/models/peripherals/led_strings.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/graphics/picture_files.h"
#include "tests/support/host/headless_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace host {
namespace {

using testing::Contains;
using testing::EndsWith;

constexpr Pixel kGrass = 0x468C3C;
constexpr Pixel kSun = 0xFFDC50;
constexpr Pixel kBox = 0xDC1E1E;

// Draws whatever scene and box g_CameraState holds at the time of the call, so both must be set
// before it.
Picture RenderAt(int width, int height)
{
    Picture picture(width, height);
    RenderCameraScene(picture);
    return picture;
}

TEST(Camera, OpenClaimsTheFreePinsAndCloseGivesThemBack)
{
    test::HeadlessHost host;
    // The six pins end with GP5 as D0, and the other data lines follow it upwards, so D7 falls on
    // GP12. GP7 lies in that range but was set up first, and keeps its mode.
    host.Run(R"(SETPIN GP7, DOUT
        CAMERA OPEN OV2640, GP0, GP1, GP2, GP3, GP4, GP5)");
    EXPECT_EQ(g_PinState[0].role, "CAMERA PWDN");
    EXPECT_EQ(g_PinState[4].role, "CAMERA RET");
    EXPECT_EQ(g_PinState[5].role, "CAMERA D0");
    EXPECT_EQ(g_PinState[12].role, "CAMERA D7");
    EXPECT_EQ(g_PinState[7].mode, PinMode::DigitalOut); // in use already, and left so
    EXPECT_EQ(g_PinState[13].mode, PinMode::Off);
    EXPECT_EQ(g_CameraState.width, 320);
    EXPECT_THAT(host.log, Contains(EndsWith("CAMERA OPEN OV2640 320 x 240: the picture comes from the Camera window")));

    // Closing has to clear both the mode and the role of a pin, or it would still look taken.
    host.Run("CAMERA OPEN GP0, GP1, GP2, GP3, GP4, GP5 : CAMERA CLOSE");
    EXPECT_FALSE(g_CameraState.open);
    EXPECT_EQ(g_PinState[5].mode, PinMode::Off);
    EXPECT_EQ(g_PinState[5].role, "");
}

TEST(Camera, TheSceneIsDrawnInShareOfTheFrameWithTheBoxOnTop)
{
    // The position is a share of the room the box has to move in, so 0, 0 is the top-left corner
    // and 1, 1 the bottom-right.
    g_CameraState.box = {.x = 0, .y = 0};
    const Picture scene = RenderAt(160, 120);
    EXPECT_NE(scene.At(150, 71), kGrass); // the sky covers rows 0 to 71
    EXPECT_EQ(scene.At(150, 72), kGrass);
    // The sun's centre is at 80% of the width and 20% of the height: 128 of 160 and 24 of 120. The
    // next two checks place its edge between 13 and 14 pixels away.
    EXPECT_EQ(scene.At(128, 24), kSun);
    EXPECT_EQ(scene.At(128 + 13, 24), kSun);
    EXPECT_NE(scene.At(128 + 14, 24), kSun);
    // The box, 26 x 24, in the top-left corner.
    EXPECT_EQ(scene.At(25, 23), kBox);
    // The box covers columns 0 to 25 and rows 0 to 23, so column 26 and row 24 are the first
    // outside it.
    EXPECT_NE(scene.At(26, 5), kBox);
    EXPECT_NE(scene.At(5, 24), kBox);

    g_CameraState.scene = kColourBarsScene;
    const Picture bars = RenderAt(160, 120);
    // The scene is a global, so it is put back before the checks, and later tests get the
    // landscape again.
    g_CameraState.scene = 0;
    EXPECT_EQ(bars.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(bars.At(5, 5), 0xFFFFFFu); // no box on the bars
    EXPECT_EQ(bars.At(20, 60), 0xFFFF00u);
    EXPECT_EQ(bars.At(159, 119), 0x000000u);
}

TEST(Camera, TheMovingBoxBouncesAndAPauseMovesItHalfASecondAtMost)
{
    test::FakeClock clock;
    g_CameraState.box = {.x = 0.9, .y = 0.5, .speed_x = 0.35, .speed_y = 0, .moving = true};
    // The first step gives the next one a time to count from. One second then counts as half: 0.9
    // + 0.35 * 0.5 = 1.075, which is held at 1 and turns the speed round. The five-second pause
    // also counts as half a second, so the box ends at 1 - 0.175 = 0.825.
    StepCameraBox();
    clock.Sleep(1000);
    StepCameraBox();
    EXPECT_EQ(g_CameraState.box.x, 1);
    EXPECT_LT(g_CameraState.box.speed_x, 0);
    clock.Sleep(5000);
    StepCameraBox();
    EXPECT_NEAR(g_CameraState.box.x, 1 - 0.35 * 0.5, 1e-3);

    // A drag past the view's corners keeps the box inside the frame.
    DragCameraBox(-50, 400, 320, 240);
    EXPECT_EQ(g_CameraState.box.x, 0);
    EXPECT_EQ(g_CameraState.box.y, 1);
}

TEST(Camera, ChangeIsZeroUntilTheBoxMovesBetweenTwoFrames)
{
    test::HeadlessHost host;
    g_CameraState.box = {};
    int pauses = 0;
    // The camera test comes first in the condition, so turns before CAMERA OPEN are not counted,
    // and the box is dragged just once.
    host.on_events = [&] {
        if (g_CameraState.open && ++pauses == 1)
            DragCameraBox(300, 200, 320, 240);
    };
    // Both of the first calls give 0: one has no earlier frame to compare with, the other sees the
    // same scene again. The drag falls in the PAUSE, so the third call finds a change and the
    // comparison prints 1.
    EXPECT_EQ(host.Run(R"(CAMERA OPEN GP0, GP1, GP2, GP3, GP4, GP5
        DIM f%(2399)
        CAMERA CHANGE f%(), a! : CAMERA CHANGE f%(), b!
        PRINT a!; b!
        PAUSE 20
        CAMERA CHANGE f%(), c!
        PRINT c! > 0)"),
              " 0 0\n 1\n");
}

TEST(Camera, AJpegStillHasTheSizeThatWasAskedFor)
{
    test::HeadlessHost host;
    // A name without an extension gets .jpg, while .jpeg is kept. Size words work in lower case as
    // well, and the quality word leaves the size alone.
    EXPECT_EQ(host.Run(R"(CAMERA OPEN OV5640, GP0, GP1, GP2, GP3, GP4, GP5
        CAMERA CAPTURE JPEG "pic", 5MP
        CAMERA CAPTURE JPEG "small.jpeg", vga, low
        PRINT "done")"),
              "done\n");
    for (const auto& [name, width, height] : {std::tuple{"pic.jpg", 2592, 1944}, std::tuple{"small.jpeg", 640, 480}}) {
        std::ifstream file(host.DriveA() / name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), {});
        // FF D8 are the bytes that open a JPEG file.
        ASSERT_TRUE(bytes.starts_with("\xFF\xD8")) << name;
        const std::optional<Picture> picture = DecodePictureFile(bytes);
        ASSERT_TRUE(picture) << name;
        EXPECT_EQ(picture->Width(), width);
        EXPECT_EQ(picture->Height(), height);
    }
}

TEST(LedStrings, TheStoreListsEachPinsColoursAndAddsWhiteToTypeW)
{
    test::HeadlessHost host;
    // DIM c%(16) makes 17 elements, 0 to 16, one for each LED. The list is in hexadecimal, so the
    // last colour, 16, appears as 10.
    host.Run(R"(SETPIN GP2, DOUT : SETPIN GP3, DOUT
        DIM c%(16)
        FOR i = 0 TO 16 : c%(i) = i : NEXT
        WS2812 B, GP2, 17, c%()
        WS2812 W, GP3, 1, &H80FF0000)");
    const std::string signature = FormatLedStrings();
    EXPECT_TRUE(signature.starts_with("2B:0,1,2,3,4,5,6,7,8,9,A,B,C,D,E,F,10,|3W:80FF0000,|")) << signature;
    // The top byte of a type W colour is its white, here &H80, which lightens all three channels:
    // red stays at FF, and green and blue rise from 00 to 80.
    EXPECT_EQ(ShownLedColour(g_LedStrings[3], 0), 0xFF8080u);

    // A new run forgets the strings, but not their colours.
    host.Run("PRINT 1");
    EXPECT_EQ(FormatLedStrings(), "");
    EXPECT_EQ(g_LedStrings[3].colours[0], 0x80FF0000u);
}

TEST(LedStrings, BitstreamAndSerialOutTellTheLogWhatTheyWouldSend)
{
    test::HeadlessHost host;
    // The times add up to 10 + 20 + 30.04 = 60.04, which the log shows with one decimal.
    host.Run(R"(DIM t%(2) = (10, 20, 30.04)
        SETPIN GP5, DOUT
        BITSTREAM GP5, 3, t%()
        DEVICE SERIALOUT GP1, 9600, "hi")");
    EXPECT_THAT(host.log, Contains(EndsWith("BITSTREAM GP5: 3 changes, 60.0 us")));
    EXPECT_THAT(host.log, Contains(EndsWith("DEVICE SERIALOUT GP1, 9600, \"hi\" (sent nowhere)")));
}

TEST(WiiController, OneControllerAtATimeOnTheSystemBus)
{
    test::HeadlessHost host;
    g_BoardOptions.sys_i2c_sda = 4;
    g_BoardOptions.sys_i2c_scl = 5;
    // ON ERROR SKIP 1 lets the program go on after a failing statement and print its message.
    // Closing the Classic while the Nunchuck is open changes nothing, as the AY reading after it
    // shows. WII OPEN without a kind opens a Classic: the types are &HA4200000 for the Nunchuck
    // and &HA4200101 for this one. The last three errors concern arguments although a controller
    // is already open, so arguments are checked first.
    EXPECT_EQ(host.Run(R"(WII NUNCHUCK OPEN
        PRINT DEVICE(NUNCHUCK AZ); DEVICE(NUNCHUCK JX); DEVICE(NUNCHUCK T); DEVICE(NUNCHUCK JXR); DEVICE(NUNCHUCK C)
        ON ERROR SKIP 1 : PRINT DEVICE(CLASSIC LX) : PRINT KX.ERRMSG$
        ON ERROR SKIP 1 : WII CLASSIC OPEN : PRINT KX.ERRMSG$
        WII CLASSIC CLOSE
        PRINT DEVICE(NUNCHUCK AY)
        WII NUNCHUCK CLOSE
        WII OPEN
        PRINT DEVICE(WII T); DEVICE(WII CLASSIC LX); DEVICE(CLASSIC L); DEVICE(WII B)
        ON ERROR SKIP 1 : WII CLASSIC OPEN nowhere : PRINT KX.ERRMSG$
        ON ERROR SKIP 1 : WII CLASSIC OPEN pressed, 40000 : PRINT KX.ERRMSG$
        ON ERROR SKIP 1 : WII NUNCHUCK OPEN pressed, 3 : PRINT KX.ERRMSG$
        SUB pressed : END SUB)"),
              " 712 128 2753560576 225 0\n"
              "WII CLASSIC OPEN has not been run\n"
              "Only one Wii controller can be open: WII NUNCHUCK CLOSE first\n"
              " 512\n"
              " 2753560833 128 0 0\n"
              "Interrupt routine NOWHERE not found\n"
              "WII CLASSIC OPEN: the button mask is 0 to 32767\n"
              "WII NUNCHUCK OPEN takes no button mask\n");
    // -1 stands for a pin that is not set.
    g_BoardOptions.sys_i2c_sda = g_BoardOptions.sys_i2c_scl = -1;
    EXPECT_EQ(host.Run("ON ERROR SKIP 1 : WII OPEN : PRINT KX.ERRMSG$"), "System I2C not set\n");
}

TEST(WiiController, TheButtonsThatInterruptDependOnTheController)
{
    // A Nunchuck interrupts when a button goes down, so 1, 1 again and 3 count while 0 and 2 only
    // release. A Classic also counts releases, limited to the buttons in its mask.
    struct {
        WiiKind kind;
        uint32_t mask;
        std::vector<uint32_t> presses;
        int interrupts;
    } const kCases[] = {
        {WiiKind::Nunchuck, kWiiAllButtons, {1, 0, 1, 3, 2}, 3}, // C down, up, down; then Z down twice
        {WiiKind::Classic, kWiiAllButtons, {1, 0, 0x100}, 3},    // every change of a button
        {WiiKind::Classic, 0x100, {1, 0, 0x100, 0x101}, 1},      // only those in the mask
    };
    for (const auto& [kind, mask, presses, interrupts] : kCases) {
        // Choosing the kind must also release the buttons of the case before. Otherwise the third
        // case would start with &H100 held, and letting go of it would count as a second
        // interrupt.
        SetWiiKind(kind);
        g_WiiState.routine = "HANDLER";
        g_WiiState.mask = mask;
        int raised = 0;
        for (const uint32_t buttons : presses) {
            // Cleared before each change, so that an interrupt from an earlier one is not counted
            // again.
            g_WiiState.pending = false;
            SetWiiButtons(buttons);
            raised += g_WiiState.pending;
        }
        EXPECT_EQ(raised, interrupts) << int(kind) << " " << mask;
    }
    g_WiiState.routine.clear();
    // Starts from no buttons, so that 3 is a real press; with no routine named, even that raises
    // nothing.
    SetWiiButtons(0);
    SetWiiButtons(3);
    EXPECT_FALSE(g_WiiState.pending);
}

TEST(Gamepads, AnUnpluggedPadReadsNoButtonsAndAMaskedChangeInterrupts)
{
    test::HeadlessHost host("CorvalisRP2350USB");
    ResetUsbGamepadAxes();
    int turns = 0;
    // The button changes on the third turn, while the program waits in its loop. Bit 13 is 8192,
    // the &H2000 of the mask, and it stays held, so there is one interrupt and the reading
    // afterwards still shows it.
    host.on_events = [&] {
        if (++turns == 3)
            SetGamepadButtons(3, 1u << 13);
    };
    EXPECT_EQ(host.Run(R"(GAMEPAD INTERRUPT ENABLE 3, pressed, &H2000
        DO WHILE n = 0 : PAUSE 1 : LOOP
        PRINT n; DEVICE(GAMEPAD 3, B)
        SUB pressed : INC n : END SUB)"),
              " 1 8192\n");

    GamepadChannel& pad = g_GamepadState.channels[3];
    pad.plugged = false;
    SetGamepadButtons(3, 1u << 13);
    EXPECT_EQ(pad.buttons, 0u);
    EXPECT_EQ(host.Run("PRINT DEVICE(GAMEPAD 3, B); DEVICE(GAMEPAD 3, T); KX.INFO(USB 3)"), " 0 0 0\n");
    pad.plugged = true;
    pad.type = GamepadType::Generic;
    // A generic pad reports type 130, and its LX reads 0 even though the model's axis holds 200.
    pad.axes[0] = 200;
    EXPECT_EQ(host.Run("PRINT DEVICE(GAMEPAD 3, LX); DEVICE(GAMEPAD 3, T)"), " 0 130\n");
    EXPECT_TRUE(HasForeignGamepad());
}

TEST(Keyboard, KeydownReportsHeldKeysInOrderAndTheModifiersBySide)
{
    test::HeadlessHost host("CorvalisRP2350USB");
    // Keys are given as Windows key codes: 16 is Shift and 160 the left Shift. Modifiers are not
    // counted among the held keys, and A comes before B although B is first in the list. Shift
    // makes the letters capitals, and the left one gives 8 in KEYDOWN(7).
    host.held_keys = {'B', 'A', 16, 160};
    host.lock_states = 1;
    EXPECT_EQ(host.Run(R"(PRINT KEYDOWN(0); KEYDOWN(1); KEYDOWN(2); KEYDOWN(3); KEYDOWN(7); KEYDOWN(8))"),
              " 2 65 66 0 8 1\n");
    // The right Ctrl, Alt and Windows keys together give 16 + 32 + 64 = 112, and without Shift the
    // A reads as 97, a small letter.
    host.held_keys = {'A', 163, 165, 92};
    EXPECT_EQ(host.Run("PRINT KEYDOWN(1); KEYDOWN(7)"), " 97 112\n");
    host.has_keyboard_focus = false;
    EXPECT_EQ(host.Run("PRINT KEYDOWN(0); KEYDOWN(7)"), " 0 0\n");
}

TEST(Mouse, ADoubleClickIsReadOnceAndAClickIsLatchedUntilRead)
{
    test::HeadlessHost host("CorvalisRP2350USB");
    bool clicked = false;
    host.on_events = [&] {
        // The exchange makes this happen on the first turn alone. Had it been repeated, the second
        // reading of D or L could find a new click instead of 0.
        if (!std::exchange(clicked, true)) {
            g_PointerState.double_clicked = true;
            g_PointerState.clicked_buttons = kLeftMouseButton;
        }
    };
    EXPECT_EQ(host.Run(R"(PAUSE 5
        PRINT DEVICE(MOUSE 2, D); DEVICE(MOUSE 2, D); DEVICE(MOUSE 2, L); DEVICE(MOUSE 2, L); DEVICE(MOUSE 2, T))"),
              " 1 0 1 0 3\n");
}

TEST(Mouse, AClickOverTheDisplayRunsTheInterruptOfChannelTwoOnly)
{
    test::HeadlessHost host("CorvalisRP2350USB");
    int turns = 0;
    host.on_events = [&] {
        // Turns 5, 15 and so on release the button, and turns 10, 20 and so on press it, so each
        // press is a new click and n reaches 2 at turn 20. Channel 1 has a routine too; if it ever
        // ran, its "never" would spoil the expected output.
        if (++turns % 5 == 0)
            UpdateMouse(DisplayPoint{3, 4}, turns % 10 == 0 ? kLeftMouseButton : 0);
    };
    EXPECT_EQ(host.Run(R"(MOUSE INTERRUPT ENABLE 1, never
        MOUSE INTERRUPT ENABLE 2, clicked
        DO WHILE n < 2 : PAUSE 1 : LOOP
        MOUSE INTERRUPT DISABLE 2
        PRINT n; DEVICE(MOUSE 2, X); DEVICE(MOUSE 2, Y)
        SUB clicked : INC n : END SUB
        SUB never : PRINT "never" : END SUB)"),
              " 2 3 4\n");
}

} // namespace
} // namespace host
