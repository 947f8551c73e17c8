// The remote control, keypad and character LCD of a board, as the host's windows drive and show them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/core_driver.h"
#include "tests/support/process_holder.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace test {
namespace {

using testing::HasSubstr;

class PanelDevices : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION(GetParam());
        core.emplace(GetParam());
    }

    std::vector<int> LcdEvents()
    {
        std::vector<int16_t> events(4096);
        events.resize(QLN(qln_charlcd_read)(events.data(), static_cast<int>(events.size())));
        return {events.begin(), events.end()};
    }

    std::optional<CoreDriver> core;
};

INSTANTIATE_TEST_SUITE_P(Chips, PanelDevices, testing::Values("rp2350", "zedu"), [](const auto& info) { return info.param; });

TEST_P(PanelDevices, RemoteCodesReachTheProgramAndItsOwnSendsLoopBack)
{
    EXPECT_EQ(QLN(qln_ir_key)(0x17E8, 0x45), 0) << "no receiver yet";
    core->Launch(R"(SETPIN GP15, IR
IR dev, key, OnIr
PRINT "listening"
DO : LOOP UNTIL INKEY$ = "s"
PAUSE 200 ' frames closer than 150 ms count as one key held down
DO
  ' The PC times the carrier as the firmware toggles it, so a send broken up by a busy PC goes again.
  IR SEND GP16, 1, 5
  PAUSE 300
LOOP UNTIL INKEY$ = "q"
SUB OnIr
  PRINT "got"; dev; key
END SUB)");
    core->WaitFor("listening\r\n");
    EXPECT_EQ(QLN(qln_ir_key)(0x17E8, 0x45), 1);
    EXPECT_EQ(QLN(qln_ir_key)(0x17E8, 0x46), -1) << "the first code is still playing";
    EXPECT_EQ(core->WaitFor("\n"), "got 23 69\r\n");

    QLN(qln_ir_loop)(1);
    core->Send("s");
    EXPECT_EQ(core->WaitFor("\n"), "got 1 5\r\n");
    int codes[4] = {};
    const int sent = QLN(qln_ir_sent)(codes, 4);
    EXPECT_THAT(std::vector<int>(codes, codes + sent), testing::Contains(16 << 16 | 1 << 8 | 5));
    core->Send("q");
    core->WaitForPrompt();

    EXPECT_EQ(core->Type("IR CLOSE : SETPIN GP15, IR : IR a, b"), "Error : Invalid syntax\n") << "exactly three arguments";
    EXPECT_EQ(core->Type("IR a"), "Error : Invalid syntax\n");
    EXPECT_EQ(core->Type("IR CLOSE : IR CLOSE"), "Error : Not Open\n");
    EXPECT_THAT(core->Type("IR SEND GP16, 32, 0"), HasSubstr("32 is invalid (valid is 0 to 31)"));
}

// A late tick is made up for round by round; the frame's edges must still reach the receiver before the decoder asks
// how long the pin has been quiet, or it gives the frame up half way.
TEST_P(PanelDevices, ARemoteCodeSurvivesTheCoreBeingHeldUpHalfWayThroughItsFrame)
{
    core->Launch(R"(SETPIN GP15, IR
IR dev, key, OnIr
PRINT "listening"
DO : LOOP UNTIL INKEY$ = "q"
SUB OnIr
  PRINT "got"; dev; key
END SUB)");
    core->WaitFor("listening\r\n");
    // A loaded PC may hold the process up further, past what a tick makes up, and such a frame is rightly lost; the
    // fault lost every frame held up for the test's own 30 ms, so one of three must arrive.
    core->SetPatience(std::chrono::seconds(3));
    bool arrived = false;
    for (int attempt = 0; attempt < 3 && !arrived; ++attempt) {
        // For fewer milliseconds than the most rounds that a tick makes up.
        ProcessHolder holder(std::chrono::milliseconds(30));
        core->Await([] { return QLN(qln_ir_key)(0x17E8, 0x45) == 1; }, "the remote to take the key");
        std::this_thread::sleep_for(std::chrono::milliseconds(4)); // into the long lead mark
        holder.Hold();
        try {
            arrived = core->WaitFor("\n") == "got 23 69\r\n";
        } catch (const std::runtime_error&) {
        }
    }
    EXPECT_TRUE(arrived) << "no frame held up for 30 ms reached the program";
    core->SetPatience(kPatience);
    core->Send("q");
    core->WaitForPrompt();
}

TEST_P(PanelDevices, AKeypadStoresTheValueOfTheKeyThatJoinsItsRowAndColumn)
{
    core->Launch(R"(KEYPAD k, OnKey, GP0, GP1, GP2, GP3, GP4, GP5, GP6, GP7
DO : LOOP UNTIL INKEY$ = "q"
KEYPAD CLOSE
SUB OnKey
  PRINT "key"; k
END SUB)");
    int pins[8] = {};
    int rows = 0, cols = 0;
    core->Await([&] { return QLN(qln_keypad_get)(pins, 8, &rows, &cols) == 1; }, "the keypad to open");
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(cols, 4);
    EXPECT_EQ(pins[7], 7);
    QLN(qln_pin_link)(0, 7, 1); // key A: row 1, column 4
    EXPECT_EQ(core->WaitFor("\n"), "key 20\r\n");
    QLN(qln_pin_link)(0, 7, 0);
    core->Send("q");
    core->WaitForPrompt();
    EXPECT_EQ(QLN(qln_keypad_get)(pins, 8, &rows, &cols), 0);

    // The general form; a second open is refused, and a close forgets the pins.
    EXPECT_EQ(core->Run(R"(DIM v(1, 2) = (1, 2, 3, 4, 5, 6)
KEYPAD v(), k, OnKey, GP0, 2, GP4, 3
KEYPAD v(), k, OnKey, GP0, 2, GP4, 3
SUB OnKey
END SUB)"),
              "[3] Keypad v(), k, OnKey, GP0, 2, GP4, 3\nError : Already open\n");
    EXPECT_EQ(core->Type("KEYPAD CLOSE : SETPIN GP0, DOUT : PIN(GP0) = 1 : KEYPAD CLOSE : PRINT PIN(GP0)"), " 1\n");
    EXPECT_THAT(core->Run("DIM v(2, 2)\nKEYPAD v(), k, OnKey, GP0, 2, GP4, 3\nSUB OnKey\nEND SUB\n"),
                HasSubstr("Array row count mismatch"));
    EXPECT_EQ(QLN(qln_keypad_get)(pins, 8, &rows, &cols), 0) << "a failed open leaves the keypad closed";
}

TEST_P(PanelDevices, TheCharacterLcdShowsACentredLine)
{
    EXPECT_EQ(core->Type("LCD 1, 1, \"x\""), "Error : Not open\n");
    EXPECT_EQ(core->Type("LCD INIT GP8, GP9, GP10, GP11, GP12, GP13"), "");
    int pins[6] = {};
    EXPECT_EQ(QLN(qln_lcd_pins)(pins), 1);
    EXPECT_EQ(pins[5], 13);
    EXPECT_EQ(LcdEvents(), (std::vector<int>{-1, 0x02C, 0x00C, 0x006}));

    EXPECT_EQ(core->Type("LCD 2, C16, \"Hi\""), "");
    std::vector<int> expected = {0x0C0};
    for (const char c : std::string("       Hi       "))
        expected.push_back(0x100 | c);
    EXPECT_EQ(LcdEvents(), expected);
    EXPECT_EQ(core->Type("LCD INIT GP8, GP9, GP10, GP11, GP12, GP13"), "Error : Already open\n");
    EXPECT_EQ(core->Type("LCD CLOSE"), "");
    EXPECT_EQ(LcdEvents(), (std::vector<int>{-2}));
    EXPECT_EQ(core->Type("I2CLCD INIT &H40"), "Error : SYSTEM I2C not configured\n");
}

} // namespace
} // namespace test
