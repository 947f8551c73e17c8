// The devices that the simulated USB bus never presents, on the HDMI-USB core with a scripted bus: pads of every
// kind, the slot limits, touch screens, serial adapters and drives.
#include <gtest/gtest.h>

#include "tests/support/core_driver.h"
#include "tests/support/touch_screen_reports.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
void qln_usbfake_hid(int address, int protocol, int vid, int pid, const uint8_t* descriptor, int length);
void qln_usbfake_unplug(int address);
void qln_usbfake_report(int address, const uint8_t* bytes, int length);
int qln_usbfake_sent(int address, int* id, uint8_t* bytes, int capacity);
void qln_usbfake_cdc(int index, int plugged);
void qln_usbfake_cdc_data(int index, const uint8_t* bytes, int length);
int qln_usbfake_cdc_written(int index, uint8_t* bytes, int capacity, int* baud);
void qln_usbfake_msc(int address, int plugged);
}

namespace test {
namespace {

constexpr int kKeyboard = 1, kMouse = 2, kOther = 0;

class UsbDevices : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION("hdmiusb");
        core.emplace("hdmiusb", CoreOptions{.library = DriverPath("usb_fake_core.so")});
    }

    CoreDriver& Core() { return *core; }

    void Plug(int address, int protocol, int vid, int pid, const std::vector<uint8_t>& descriptor = {})
    {
        QLN(qln_usbfake_hid)(address, protocol, vid, pid, descriptor.data(), int(descriptor.size()));
    }

    void Report(int address, const std::vector<uint8_t>& bytes)
    {
        QLN(qln_usbfake_report)(address, bytes.data(), int(bytes.size()));
    }

    int Value(const std::string& expression) { return std::stoi(Core().Type("PRINT " + expression)); }

    // Waits until the expression has the value, while reports travel.
    void AwaitValue(const std::string& expression, int value)
    {
        Core().Await([&] { return Value(expression) == value; }, expression + " = " + std::to_string(value));
    }

    int Sent(int address, int* id = nullptr, uint8_t* bytes = nullptr, int capacity = 0)
    {
        return QLN(qln_usbfake_sent)(address, id, bytes, capacity);
    }

    std::optional<CoreDriver> core;
};

TEST_F(UsbDevices, ChannelsGoByKindAndAFifthDeviceIsIgnored)
{
    Plug(2, kMouse, 0x046D, 0xC077);
    Core().WaitFor("USB Mouse Connected on channel 2\r\n> ");
    Plug(1, kKeyboard, 0x1209, 1);
    Core().WaitFor("US USB Keyboard Connected on channel 1\r\n> ");
    Plug(3, kOther, 0x054C, 0x09CC);
    Core().WaitFor("PS4 Controller Connected on channel 3\r\n> ");
    Plug(4, kOther, 0x11C0, 0x5500);
    Core().WaitFor("XBox Controller Connected on channel 4 (pid=&H5500, vid=&H11C0)\r\n> ");
    Plug(5, kOther, 0x054C, 0x05C4);
    EXPECT_EQ(Value("KX.INFO(USB 0)"), 4);
    EXPECT_EQ(Core().Read().find("Connected"), std::string::npos);

    EXPECT_NE(Core().Type("GAMEPAD HAPTIC 4, 255, 0").find("PS4 only"), std::string::npos);
    // The PS4 pad gets its rumble and light bar every 50 ms, changed or not.
    EXPECT_EQ(Core().Type("GAMEPAD HAPTIC 3, 10, 20 : GAMEPAD COLOUR 3, &H102030"), "");
    const int before = Sent(3);
    uint8_t output[31] = {};
    int id = 0;
    Core().Await([&] { return Sent(3, &id, output, sizeof output) >= before + 3 && output[3] == 20; }, "PS4 output");
    EXPECT_EQ(id, 5);
    EXPECT_EQ(output[4], 10);
    EXPECT_EQ(output[5], 0x10);
    EXPECT_EQ(output[7], 0x30);

    QLN(qln_usbfake_unplug)(4);
    Core().WaitFor("XBox Controller Disconnected\r\n> ");
    Plug(5, kOther, 0x054C, 0x05C4);
    Core().WaitFor("PS4 Controller Connected on channel 4\r\n> ");
}

TEST_F(UsbDevices, AKeyboardsLockKeysLightAndItsHeldKeysRepeat)
{
    Plug(1, kKeyboard, 0x1209, 1);
    Core().WaitFor("US USB Keyboard Connected on channel 1\r\n> ");
    // Num Lock starts on, as the options say, and its light goes out to the keyboard; the key switches it.
    uint8_t lights = 0;
    Core().Await([&] { return Sent(1, nullptr, &lights, 1) > 0 && lights == 1; }, "the Num Lock light");
    EXPECT_EQ(Value("KEYDOWN(8)"), 2);
    const int sent = Sent(1);
    Report(1, {0, 0, 0x53, 0, 0, 0, 0, 0});
    Report(1, {0, 0, 0, 0, 0, 0, 0, 0});
    Core().Await([&] { return Sent(1, nullptr, &lights, 1) > sent && lights == 0; }, "the light off");
    EXPECT_EQ(Value("KEYDOWN(8)"), 0);
    // A roll-over report changes nothing.
    Report(1, {0, 0, 0x04, 0x01, 0, 0, 0, 0});
    EXPECT_EQ(Value("KEYDOWN(0)"), 0);

    // A held letter repeats after the repeat delay, then at the repeat rate.
    Core().Configure({"OPTION KEYBOARD REPEAT 200, 50"});
    Report(1, {0, 0, 0x04, 0, 0, 0, 0, 0});
    Core().WaitFor("aaaa");
    Report(1, {0, 0, 0, 0, 0, 0, 0, 0});
    Report(1, {0, 0, 0x28, 0, 0, 0, 0, 0}); // Enter
    Report(1, {0, 0, 0, 0, 0, 0, 0, 0});
    Core().WaitFor("> ");
}

TEST_F(UsbDevices, GenericPadsNeedTheirButtonsConfigured)
{
    // A known pad mounts, but the table knows none of its buttons.
    Plug(3, kOther, 0x0810, 0xE501);
    Core().WaitFor("Generic Gamepad Connected on channel 3\r\n> ");
    EXPECT_EQ(Value("KX.INFO(USB 3)"), 130);
    Report(3, {0x01, 0x80});
    Core().Await([&] { return Value("DEVICE(GAMEPAD 3, T)") == 130; }, "the pad's first report");
    EXPECT_EQ(Value("DEVICE(GAMEPAD 3, B)"), 0);

    // R is bit 0 of byte 0, and X is byte 1 above 192.
    std::string configure = "GAMEPAD CONFIGURE &H0810, &HE501, 0, 0";
    for (int button = 1; button < 16; ++button)
        configure += button == 10 ? ", 1, &HC0" : ", 255, 0";
    EXPECT_EQ(Core().Type(configure), "");
    Report(3, {0x01, 0xC8});
    AwaitValue("DEVICE(GAMEPAD 3, B)", 1 | 1 << 10);

    // A pad that no list names is refused without a word, unless the monitor is on.
    Plug(4, kOther, 0x1234, 0x5678);
    EXPECT_EQ(Value("KX.INFO(USB 4)"), 0);
    EXPECT_EQ(Core().Type("GAMEPAD MONITOR"), "");
    QLN(qln_usbfake_unplug)(4);
    Plug(4, kOther, 0x1234, 0x5678);
    Core().WaitFor("Generic Gamepad Connected on channel 4\r\n> ");
    Report(4, {0xAB, 0xCD});
    const std::string monitored = PlainText(Core().WaitFor("AB,CD\r\n"));
    EXPECT_NE(monitored.find("1234,5678\n\nAB,CD"), std::string::npos) << monitored;
}

TEST_F(UsbDevices, ASwitchProControllerGetsSixStartUpReports)
{
    Plug(3, kOther, 0x057E, 0x2009);
    Core().WaitFor("Switch Pro Controller Connected on channel 3\r\n> ");
    uint8_t last[11] = {};
    int id = 0;
    Core().Await([&] { return Sent(3, &id, last, sizeof last) == 6; }, "six start-up reports");
    EXPECT_EQ(id, 1);
    EXPECT_EQ(last[9], 0x30);
    EXPECT_EQ(last[10], 0x01);
    EXPECT_EQ(Core().Type("PAUSE 300"), "");
    EXPECT_EQ(Sent(3), 6);

    // The full report: A and ZR, the left stick from 12 bits.
    Report(3, {0x30, 0, 0, 0x88, 0, 0, 0x00, 0x08, 0x40, 0, 0, 0});
    AwaitValue("DEVICE(GAMEPAD 3, B)", 1 << 11 | 1 << 9);
    EXPECT_EQ(Value("DEVICE(GAMEPAD 3, LX)"), 128);
    EXPECT_EQ(Value("DEVICE(GAMEPAD 3, R)"), 255);
    EXPECT_EQ(Value("DEVICE(GAMEPAD 3, T)"), 135);
}

TEST_F(UsbDevices, ATouchScreenMovesTheTouchPointer)
{
    Plug(3, kOther, 0x0EEF, 0xC000, TouchScreen(2));
    Core().WaitFor("Multi-touch Connected on channel 4 (2 contacts, 4095x4095)\r\n> ");
    EXPECT_EQ(Value("KX.INFO(USB 4)"), 133);

    Report(3, TouchReport(2, 2, {{5, 4095, 100}, {6, 2048, 4095}}));
    AwaitValue("TOUCH(X)", 639);
    EXPECT_EQ(Value("TOUCH(Y)"), 11);
    EXPECT_EQ(Value("TOUCH(XN 0)"), 2);
    // The second finger keeps its place when the screen lists it first.
    Report(3, TouchReport(2, 2, {{6, 2048, 4000}, {5, 4000, 100}}));
    AwaitValue("TOUCH(X)", 625);
    EXPECT_EQ(Value("TOUCH(X2)"), 320);

    Report(3, TouchReport(2, 0, {}));
    AwaitValue("TOUCH(X)", -1);
    QLN(qln_usbfake_unplug)(3);
    Core().WaitFor("Multi-touch Disconnected\r\n> ");
}

// Taps on the on-screen keyboard through a USB touch screen type at the prompt; Sh lasts one key.
TEST_F(UsbDevices, TheScreenKeyboardTypesWhatIsTapped)
{
    Core().Configure({"OPTION SCREEN KEYBOARD 40"});
    Plug(3, kOther, 0x0EEF, 0xC000, TouchScreen(2));
    Core().WaitFor("Multi-touch Connected on channel 4 (2 contacts, 4095x4095)\r\n> ");
    // Keys of column 0 on the 640 x 480 screen: rows 3 (q), 2 (a) and 1 (Sh), 47 pixels apart from y 289.
    // The caption of the q key, whose layer Sh changes.
    const auto q_caption = [&] {
        const Frame frame = Core().FetchFrame();
        std::vector<uint32_t> pixels;
        for (int y = 300; y < 322; ++y)
            for (int x = 16; x < 36; ++x)
                pixels.push_back(frame.width == 640 ? frame.At(x, y) : 0);
        return pixels;
    };
    const auto tap = [&](int row, std::string_view echo) {
        const auto caption = q_caption();
        const int top = 477 - (row + 1) * 47;
        const int x = 26, y = top + 22;
        Report(3, TouchReport(2, 1, {{1, x * 4095 / 639, y * 4095 / 479}}));
        Core().Await(
            [&] {
                const Frame frame = Core().FetchFrame();
                return frame.width == 640 && frame.At(8, top + 4) == 0xFFFFFF;
            },
            "the key shown pressed");
        Report(3, TouchReport(2, 0, {}));
        if (echo.empty()) {
            Core().Await([&] { return q_caption() != caption; }, "the captions of the other layer");
            return;
        }
        Core().WaitFor(echo);
        Core().Await([&] { return Core().FetchFrame().At(8, top + 4) == 0; }, "the key shown released");
    };
    tap(3, "q");
    tap(1, ""); // Sh
    tap(2, "A");
    tap(2, "a");
}

TEST_F(UsbDevices, ASerialAdapterIsCom3)
{
    QLN(qln_usbfake_cdc)(0, 1);
    Core().WaitFor("USB CDC Device Connected on channel 5 (COM3)\r\n> ");
    EXPECT_EQ(Core().Type("OPEN \"COM3:19200\" AS #1 : PRINT #1, \"hi\";"), "");
    uint8_t written[16] = {};
    int baud = 0;
    EXPECT_EQ(QLN(qln_usbfake_cdc_written)(0, written, sizeof written, &baud), 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(written), 2), "hi");
    EXPECT_EQ(baud, 19200);

    const uint8_t answer[] = {'o', 'k'};
    QLN(qln_usbfake_cdc_data)(0, answer, sizeof answer);
    AwaitValue("LOC(#1)", 2);
    EXPECT_EQ(Core().Type("PRINT INPUT$(2, #1) : CLOSE #1"), "ok\n");
    EXPECT_NE(Core().Type("OPEN \"COM4:9600\" AS #2").find("No USB CDC device on channel 6 for COM4"),
              std::string::npos);
    QLN(qln_usbfake_cdc)(0, 0);
    Core().WaitFor("USB CDC Device Disconnected on channel 5 (COM3)\r\n> ");
}

// A GPS on a serial adapter hands its sentences to the GPS parser.
TEST_F(UsbDevices, AGpsOnASerialAdapter)
{
    QLN(qln_usbfake_cdc)(1, 1);
    Core().WaitFor("USB CDC Device Connected on channel 6 (COM4)\r\n> ");
    EXPECT_EQ(Core().Type("OPEN \"COM4:4800\" AS GPS"), "");
    const char body[] = "GPRMC,233000.00,A,4807.0380,N,01131.0000,E,10.50,90.00,311226,,,A";
    unsigned sum = 0;
    for (const char c : std::string_view(body))
        sum ^= static_cast<unsigned char>(c);
    char sentence[96];
    std::snprintf(sentence, sizeof sentence, "$%s*%02X\r\n", body, sum);
    QLN(qln_usbfake_cdc_data)(1, reinterpret_cast<const uint8_t*>(sentence), int(std::strlen(sentence)));
    AwaitValue("GPS(VALID)", 1);
    EXPECT_EQ(Core().Type("PRINT GPS(LATITUDE)"), " 48.1173\n");
}

TEST_F(UsbDevices, ADriveIsAnnouncedAndCannotBeItsOwnSource)
{
    QLN(qln_usbfake_msc)(6, 1);
    Core().WaitFor("USB Flash Drive Connected (addr 6)\r\n> ");
    EXPECT_NE(Core().Type("FLASH UF2 \"C:/firmware.uf2\"").find("Source cannot be the USB (C:) drive"),
              std::string::npos);
    QLN(qln_usbfake_msc)(6, 0);
    Core().WaitFor("USB Flash Drive Disconnected\r\n> ");
}

// FLASH UF2 opens the file (".uf2" by default) before it asks the drive for its sectors, and says nothing of
// flashing until both are ready. This drive has no blocks of 512 bytes, so the board cannot be reached.
TEST_F(UsbDevices, FlashingNeedsTheFileAndTheDrivesSectors)
{
    QLN(qln_usbfake_msc)(6, 1);
    Core().WaitFor("USB Flash Drive Connected (addr 6)\r\n> ");
    const std::string missing = Core().Type("FLASH UF2 \"A:/fw\"");
    EXPECT_NE(missing.find("Error : Could not find the file"), std::string::npos) << missing;
    Core().Type("OPEN \"A:/fw.uf2\" FOR OUTPUT AS #1 : PRINT #1, \"UF2\" : CLOSE #1");
    const std::string unserved = Core().Type("FLASH UF2 \"A:/fw\"");
    EXPECT_NE(unserved.find("Error : Cannot initialise boot Zedu USB drive"), std::string::npos) << unserved;
    EXPECT_EQ(missing.find("Flashing"), std::string::npos);
    EXPECT_EQ(unserved.find("Flashing"), std::string::npos);
}

} // namespace
} // namespace test
