// The USB-host editions as the host drives them: the simulated keyboard, mouse and pads reach the firmware's console
// and device records through qln_usb_key, qln_usb_mouse and qln_usb_pad, as real devices' reports would.
#include <gtest/gtest.h>

#include "firmware/sim/core_api.h"
#include "tests/support/core_driver.h"

#include <optional>
#include <string>
#include <string_view>

namespace test {
namespace {

// Types a text on the simulated keyboard, a character at a time.
void TypeOnKeyboard(std::string_view text)
{
    for (const char c : text)
        ASSERT_EQ(QLN(qln_usb_key)(static_cast<unsigned char>(c)), 1) << "character " << int(c);
}

class UsbHost : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION("hdmiusb");
        driver.emplace("hdmiusb");
    }

    // The keyboard mounts about two seconds after every boot and says so at the prompt.
    void AwaitKeyboard() { core().WaitFor("US USB Keyboard Connected on channel 1\r\n> "); }

    int Value(std::string_view expression) { return std::stoi(core().Type("PRINT " + std::string(expression))); }

    std::optional<CoreDriver> driver;
    CoreDriver& core() { return *driver; }
};

TEST_F(UsbHost, TheKeyboardTypesALineThatRuns)
{
    AwaitKeyboard();
    // Doubled letters come through: a press and its release travel together, so the repeat filter sees two presses.
    TypeOnKeyboard("PRINT \"HELLO\", 3*11\r");
    const std::string output = PlainText(core().WaitFor("> "));
    EXPECT_NE(output.find("HELLO\t 33"), std::string::npos) << output;

    // Ctrl-C on the keyboard breaks a running program.
    TypeOnKeyboard("DO : LOOP\r");
    core().Await([&] { return QLN(qln_usb_key)(3) == 1; }, "the key ring");
    core().WaitFor("> ");
    EXPECT_EQ(core().Type("PRINT 6*7"), " 42\n");
}

TEST_F(UsbHost, TheKeyRingRefusesWhatItCannotHoldWhole)
{
    // Before the keyboard mounts nothing is read, so the ring fills: 511 entries hold 255 whole presses.
    int accepted = 0;
    while (QLN(qln_usb_key)('a') == 1 && accepted < 1000)
        ++accepted;
    EXPECT_EQ(accepted, 255);
    EXPECT_EQ(QLN(qln_usb_key)(0x7F7F), 0) << "no key types this";
}

TEST_F(UsbHost, TheMouseFollowsTheHostsPointer)
{
    AwaitKeyboard();
    QLN(qln_usb_mouse)(1, 0, 0, 0, 0);
    core().WaitFor("USB Mouse Connected on channel 2\r\n> ");
    EXPECT_EQ(Value("KX.INFO(USB 2)"), 2);
    // A jump of 300 pixels arrives in steps of 63, and ends on the host's pointer.
    QLN(qln_usb_mouse)(1, 300, 200, 0, 0);
    core().Await([&] { return Value("DEVICE(MOUSE 2, X)") == 300; }, "the pointer at x 300");
    EXPECT_EQ(Value("DEVICE(MOUSE 2, Y)"), 200);

    QLN(qln_usb_mouse)(1, 300, 200, 1, 3);
    core().Await([&] { return Value("DEVICE(MOUSE 2, L)") == 1; }, "the left button");
    EXPECT_EQ(Value("DEVICE(MOUSE 2, W)"), 3);
    EXPECT_EQ(Value("DEVICE(MOUSE 2, B)"), 1);

    EXPECT_NE(core().Type("MOUSE SET 1, 10, 10").find("1 is invalid (valid is 2 to 2)"), std::string::npos);
    EXPECT_NE(core().Type("MOUSE SET 2, KX.HRES, 0").find("is invalid"), std::string::npos);
    EXPECT_EQ(core().Type("MOUSE SET 2, 10, 20 : PRINT DEVICE(MOUSE 2, X); DEVICE(MOUSE 2, Y)"), " 10 20\n");

    QLN(qln_usb_mouse)(0, 300, 200, 0, 0);
    core().WaitFor("USB Mouse Disconnected\r\n> ");
    EXPECT_EQ(Value("KX.INFO(USB 2)"), 0);
}

TEST_F(UsbHost, APadButtonOutsideTheMaskChangesTheRecordWithoutTheRoutine)
{
    AwaitKeyboard();
    QLN(qln_usb_pad)(3, 1, 128, 128, 128, 128, 0, 0, 0);
    core().WaitFor("PS4 Controller Connected on channel 3\r\n> ");
    EXPECT_EQ(Value("KX.INFO(USB 3)"), 128);
    EXPECT_EQ(Value("KX.INFO(USB VID 3)"), 0x054C);
    EXPECT_EQ(Value("KX.INFO(USB 0)"), 2);

    // Only R (bit 0) interrupts; A (bit 11) is outside the mask.
    core().Launch("GAMEPAD INTERRUPT ENABLE 3, pressed, &H0001\n"
                "n = 0\n"
                "DO : b = DEVICE(GAMEPAD 3, B) : LOOP UNTIL b <> 0\n"
                "PAUSE 100 : PRINT \"buttons\"; b; \" calls\"; n\n"
                "DO : LOOP UNTIL n > 0\n"
                "PRINT \"calls\"; n; DEVICE(GAMEPAD 3, B); DEVICE(GAMEPAD 3, LX); DEVICE(GAMEPAD 3, T)\n"
                "SUB pressed : n = n + 1 : END SUB\n");
    QLN(qln_usb_pad)(3, 1, 200, 128, 128, 128, 0, 0, 1 << 11);
    EXPECT_NE(PlainText(core().WaitFor("calls 0\r\n")).find("buttons 2048"), std::string::npos);
    QLN(qln_usb_pad)(3, 1, 200, 128, 128, 128, 0, 0, 1 << 11 | 1);
    EXPECT_NE(PlainText(core().WaitFor("128\r\n")).find("calls 1 2049 200"), std::string::npos);
    core().WaitForPrompt();

    EXPECT_NE(core().Type("GAMEPAD HAPTIC 2, 255, 0").find("PS4 only"), std::string::npos);
    EXPECT_EQ(core().Type("GAMEPAD HAPTIC 3, 255, 0 : GAMEPAD COLOUR 3, &HFF8000"), "");
    QLN(qln_usb_pad)(3, 0, 0, 0, 0, 0, 0, 0, 0);
    core().WaitFor("PS4 Controller Disconnected\r\n> ");
    EXPECT_EQ(Value("DEVICE(GAMEPAD 3, B)"), 0);
}

// With an audio output a device's arrival plays a rising chirp, once nothing else plays.
TEST_F(UsbHost, ADeviceThatArrivesIsHeard)
{
    AwaitKeyboard();
    core().Configure({"OPTION AUDIO GP0, GP1"});
    core().Restart();
    AwaitKeyboard();
    core().Await([&] { return core().Type("PRINT KX.INFO(SOUND)") == "OFF\n"; }, "the keyboard's sound ended");
    QLN(qln_usb_pad)(3, 1, 0, 0, 0, 0, 0, 0, 0);
    core().Await([&] { return core().Type("PRINT KX.INFO(SOUND)") == "WAV\n"; }, "the pad's sound");
}

TEST_F(UsbHost, ThePadStatementsCheckTheirArguments)
{
    struct Case {
        const char* line;
        const char* error;
    };
    std::string other_buttons_absent;
    for (int button = 1; button < 16; ++button)
        other_buttons_absent += ", 255, 0";
    const Case cases[] = {
        {"GAMEPAD INTERRUPT ENABLE 5, x", "5 is invalid (valid is 1 to 4)"},
        {"GAMEPAD CONFIGURE 1, 2, 3", "Invalid syntax"},
        {"GAMEPAD FLY", "Invalid syntax"},
        {"MOUSE INTERRUPT ENABLE 2", "Invalid syntax"},
    };
    for (const Case& c : cases)
        EXPECT_NE(core().Type(c.line).find(c.error), std::string::npos) << c.line;
    // A present button must have a known test; an absent one may have any.
    EXPECT_NE(core().Type("GAMEPAD CONFIGURE &H1234, 1, 5, &H41" + other_buttons_absent).find("Invalid button code 65"),
              std::string::npos);
    EXPECT_EQ(core().Type("GAMEPAD CONFIGURE &H1234, 1, 255, &H41" + other_buttons_absent), "");
}

TEST_F(UsbHost, ThereIsNoSerialAdapterNorDrive)
{
    EXPECT_NE(core().Type("OPEN \"COM3:9600\" AS #1").find("No USB CDC device on channel 5 for COM3"), std::string::npos);
    EXPECT_NE(core().Type("DRIVE \"C:\"").find("USB drive not found"), std::string::npos);
    EXPECT_EQ(core().Type("PRINT KX.INFO(DRIVE)"), "A:\n");
    EXPECT_EQ(core().Type("PRINT KX.INFO(USBDRIVE)"), "Not present\n");
    EXPECT_NE(core().Type("FLASH UF2 \"x.uf2\"").find("No Zedu in boot mode on USB"), std::string::npos);
}

TEST_F(UsbHost, TheOptionsAreListed)
{
    core().Configure({"OPTION KEYBOARD REPEAT 500, 50", "OPTION MOUSE SENSITIVITY 0.5", "OPTION SCREEN KEYBOARD 40, M"});
    const std::string listing = core().Type("OPTION LIST");
    EXPECT_NE(listing.find("OPTION KEYBOARD REPEAT 500, 50"), std::string::npos) << listing;
    EXPECT_NE(listing.find("OPTION MOUSE SENSITIVITY 0.50"), std::string::npos) << listing;
    EXPECT_NE(listing.find("OPTION Screen Keyboard 40, M"), std::string::npos) << listing;
    core().Type("OPTION KEYBOARD UK");
    core().Restart();
    EXPECT_EQ(core().Type("PRINT KX.INFO(OPTION KEYBOARD)"), "UK\n");
}

// IT has no table of its own: its keyboard types through the US one instead of through none.
TEST_F(UsbHost, AnItKeyboardTypesThroughTheUsTable)
{
    core().Type("OPTION KEYBOARD IT");
    core().Restart();
    core().WaitFor("IT USB Keyboard Connected on channel 1\r\n> ");
    TypeOnKeyboard("PRINT 2@\r");
    EXPECT_NE(PlainText(core().WaitFor("> ")).find("PRINT 2@"), std::string::npos);
}

// In MODE 1 the editor shows the mouse's cell red on white, and a left click puts the cursor there.
TEST_F(UsbHost, TheEditorFollowsTheMouse)
{
    AwaitKeyboard();
    core().Store("PRINT 1\nPRINT 2\n");
    const int width = Value("KX.INFO(FONTWIDTH)");
    const int height = Value("KX.INFO(FONTHEIGHT)");
    QLN(qln_usb_mouse)(1, 0, 0, 0, 0);
    core().WaitFor("USB Mouse Connected on channel 2\r\n> ");
    QLN(qln_usb_mouse)(1, 3 * width + 1, height + 1, 0, 0);
    core().Await([&] { return Value("DEVICE(MOUSE 2, X)") == 3 * width + 1; }, "the pointer in place");
    core().Send("EDIT\r");
    core().Await(
        [&] {
            const Frame frame = core().FetchFrame();
            return frame.width > 0 && frame.At(3 * width, height) == 0xFFFFFF &&
                   frame.At(2 * width, height) != 0xFFFFFF;
        },
        "the mouse's cell in white");

    QLN(qln_usb_mouse)(1, 3 * width + 1, height + 1, 1, 0);
    core().WaitFor("L:2 C:4"); // the status line: the cursor is on the clicked cell
    QLN(qln_usb_mouse)(1, 3 * width + 1, height + 1, 0, 0);
    core().Send("'");
    core().Send("\x11"); // Ctrl-Q saves and leaves
    core().WaitForPrompt();
    EXPECT_EQ(core().Type("LIST"), "Print 1\nPri'nt 2\n");
}

// The on-screen keyboard: 4 rows of 12 keys in the bottom 40 % of a 640 x 480 screen, the bottom-left key "Sym"
// spanning x 1 to 51 and y 430 to 474.
TEST_F(UsbHost, TheScreenKeyboardShowsAtThePromptAndForAProgram)
{
    const auto key_zero_outlined = [&] {
        const Frame frame = core().FetchFrame();
        return frame.width == 640 && frame.At(1, 452) == 0xFFFFFF && frame.At(5, 452) == 0;
    };
    EXPECT_NE(core().Type("KEYBOARD ON").find("Set OPTION SCREEN KEYBOARD first"), std::string::npos);
    EXPECT_NE(core().Type("KEYBOARD UP").find("Syntax"), std::string::npos);
    core().Configure({"OPTION SCREEN KEYBOARD 40"});
    core().Type("PRINT 1");
    core().Await(key_zero_outlined, "the prompt's keyboard");
    // At the prompt KEYBOARD ON leaves the prompt's keyboard; a program's own is "On" until its CLS.
    EXPECT_EQ(core().Type("KEYBOARD ON : PRINT KX.INFO(KEYBOARD)"), "Off\n");
    EXPECT_EQ(core().Run("KEYBOARD ON : PRINT KX.INFO(KEYBOARD) : CLS : PRINT KX.INFO(KEYBOARD)"), "On\nOff\n");

    EXPECT_EQ(core().Type("KEYBOARD OFF"), "");
    core().Await([&] { return !key_zero_outlined(); }, "the keyboard gone");
    core().Type("PRINT 2");
    EXPECT_FALSE(key_zero_outlined()) << "switched off at the prompt, it stays off";
}

// The keyboard of the USB editions without a video output is the same; its console runs over UART1.
TEST(UsbHostRp2040, TheKeyboardTypesOnTheSmallerRing)
{
    REQUIRE_EDITION("picousb");
    CoreDriver core("picousb");
    core.WaitFor("US USB Keyboard Connected on channel 1\r\n> ");
    TypeOnKeyboard("PRINT 6*7\r");
    const std::string output = PlainText(core.WaitFor("> "));
    EXPECT_NE(output.find(" 42"), std::string::npos) << output;
}

} // namespace
} // namespace test
