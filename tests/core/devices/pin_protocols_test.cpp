// Protocols that the firmware bit-bangs on pins, decoded by the devices of the simulated board.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/core_driver.h"

#include <optional>
#include <vector>

namespace test {
namespace {

using Bytes = std::vector<uint8_t>;

// Runs BASIC statements through a CoreDriver and compares their console replies with what the qln_
// calls report about the pins. Traffic goes both ways: LED, stepper and datagram tests read back
// what the statements put on the pins, while the serial test feeds a pin that a statement then
// reads. The fixture builds a new driver for each test and chip, but within a test the pins,
// queues and counters carry over, so the order of statements matters. Results that can trail their
// statement are polled with Await.
class PinProtocols : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION(GetParam());
        core.emplace(GetParam());
    }

    struct Strip {
        Bytes bytes;
        int latches = 0;
        int one_ns = 0;
    };
    Strip LatchedOn(int gp)
    {
        Strip strip;
        strip.bytes.resize(64);
        // The buffer is first sized to the 64 bytes offered to the call, then cut to the count it
        // returns, so comparing the vector also checks the length.
        strip.bytes.resize(QLN(qln_ws2812_get)(gp, strip.bytes.data(), 64, &strip.latches, &strip.one_ns));
        return strip;
    }

    // Optional because the driver needs the test's parameter, so it can only be built in SetUp,
    // after the edition check.
    std::optional<CoreDriver> core;
};

INSTANTIATE_TEST_SUITE_P(Chips, PinProtocols, testing::Values("rp2350", "zedu"),
                         [](const auto& info) { return info.param; });

TEST_P(PinProtocols, LedStringsLatchTheirColoursGreenFirst)
{
    core->Configure({"DIM c%(2) = (&HFF0000, &H00FF00, &H123456)"});
    EXPECT_EQ(core->Type("WS2812 O, GP7, 3, c%()"), "");
    core->Await([&] { return LatchedOn(7).latches == 1; }, "the strip to latch");
    // Reading does not consume the latched data, so the strip can be fetched again after the
    // polling has seen it.
    const Strip strip = LatchedOn(7);
    // Each colour &HRRGGBB goes out as green, red, blue: &H123456 arrives as 34 12 56.
    EXPECT_EQ(strip.bytes, (Bytes{0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x34, 0x12, 0x56}));
    EXPECT_NEAR(strip.one_ns, 700, 60);

    EXPECT_EQ(core->Type("WS2812 W, GP8, 1, &HAA00FF00"), "");
    core->Await([&] { return LatchedOn(8).latches == 1; }, "the RGBW strip to latch");
    // White, the top byte of the colour, is sent last: &HAA00FF00 arrives as FF 00 00 AA.
    EXPECT_EQ(LatchedOn(8).bytes, (Bytes{0xFF, 0x00, 0x00, 0xAA}));
    EXPECT_NEAR(LatchedOn(8).one_ns, 600, 60);

    EXPECT_EQ(core->Type("WS2812 X, GP7, 1, 0"), "Error : Invalid syntax\n");
    EXPECT_EQ(core->Type("WS2812 O, GP7, 4, c%()"), "Error : Array too small\n");
    EXPECT_EQ(core->Type("SETPIN GP9, DIN : WS2812 O, GP9, 1, 0"), "Error : Pin 12/GP9 is not off or an output\n");
}

TEST_P(PinProtocols, SerialRxDecodesWhatTheHostPlaysIntoThePin)
{
    QLN(qln_serialrx_pin)(10, 9600);
    EXPECT_EQ(QLN(qln_serialrx_send)("Hello! there", 12), 12);
    // These three reads share the 12 queued characters. The first stops at "!" and keeps it, the
    // second takes two more, and the third gets the remaining "here" before its 50 ms run out.
    EXPECT_EQ(core->Type("DEVICE SERIALRX GP10, 9600, a$, 1000, st, 20, \"!?\" : PRINT a$; st"), "Hello! 3\n");
    EXPECT_EQ(core->Type("DEVICE SERIALRX GP10, 9600, a$, 1000, st, 2 : PRINT a$; st"), " t 2\n");
    EXPECT_EQ(core->Type("DEVICE SERIALRX GP10, 9600, a$, 50, st : PRINT a$; st"), "here-1\n") << "the time-out";

    // The string's declared length holds, whatever limit is given.
    QLN(qln_serialrx_send)("abcdef", 6);
    EXPECT_EQ(core->Type("DIM s$ LENGTH 3 : DEVICE SERIALRX GP10, 9600, s$, 1000, st, 255 : PRINT s$; st"), "abc 2\n");

    QLN(qln_serialrx_pin)(48, 0);
    // A line held low looks like a start bit but never gives the high stop bit, hence the framing
    // error.
    QLN(qln_pin_drive)(11, 0);
    EXPECT_EQ(core->Type("DEVICE SERIALRX GP11, 9600, a$, 100, st"), "Error : Framing error\n");
    EXPECT_EQ(core->Type("DEVICE SERIALRX GP11, 9600, a$, 100"), "Error : Argument count\n");
}

TEST_P(PinProtocols, BitstreamChecksItsFormsAndToggles)
{
    core->Configure({"DIM d%(2) = (100, 200, 300)"});
    EXPECT_EQ(core->Type("BITSTREAM GP14, 3, d%(), 0 : PRINT PIN(GP14)"), " 1\n") << "three toggles";
    // The fourth message is matched by its tail only, which is why the loop looks for a substring.
    const std::pair<const char*, const char*> cases[] = {
        {"BITSTREAM GP14, 3, d%(), 1", "Open-collector mode requires even number of transitions"},
        {"BITSTREAM GP14, 4, d%()", "Array too small"},
        {"BITSTREAM GP14, 3, d%(), 0, GP15", "Argument count"},
        {"BITSTREAM GP14, 2, d%(), 0, GP15, 3, d%(), 1", "requires even number of transitions"},
        {"BITSTREAM GP14, 2, d%(), 0, GP15, 2, d%(), 0, 1", "Logic parameter only valid when both pins are the same"},
    };
    for (const auto& [line, message] : cases)
        EXPECT_THAT(core->Type(line), testing::HasSubstr(message)) << line;
    EXPECT_EQ(core->Type("BITSTREAM GP14, 2, d%(), 0, GP14, 2, d%(), 0, 0 : PRINT PIN(GP14)"), " 1\n");
}

TEST_P(PinProtocols, SteppersCountStepsAndCoilPatterns)
{
    EXPECT_EQ(QLN(qln_stepper_set)(0, 1, 0, 1, 2, 3), 1);
    EXPECT_EQ(QLN(qln_stepper_set)(1, 0, 4, 5, -1, -1), 0);
    EXPECT_EQ(QLN(qln_stepper_set)(7, 1, 0, 1, 2, 3), 1) << "no such slot";
    core->Configure({"FOR g = 0 TO 5 : SETPIN \"GP\" + STR$(g), DOUT : NEXT"});
    // The first pattern only sets the starting point; the two changes after it are one half-step
    // each, giving 2.
    core->Configure({"PORT(GP0, 4) = &B0001 : PORT(GP0, 4) = &B0011 : PORT(GP0, 4) = &B0010"});
    EXPECT_EQ(QLN(qln_stepper_pos)(0), 2);
    core->Configure({"PORT(GP0, 4) = &B0011 : PORT(GP0, 4) = &B1100"});
    EXPECT_EQ(QLN(qln_stepper_pos)(0), 1) << "back one half-step, then 4 either way counts nothing";
    core->Configure({"FOR i = 1 TO 5 : PULSE GP4, 0.1 : PAUSE 1 : NEXT"});
    EXPECT_EQ(QLN(qln_stepper_pos)(1), -5) << "the direction pin is low";
    QLN(qln_stepper_zero)(1);
    EXPECT_EQ(QLN(qln_stepper_pos)(1), 0);
}

// The datagram that sets a driver's IHOLD_IRUN, with its check byte, as a driver's own UART would send it.
std::string TmcDatagram(uint8_t node, uint8_t reg, uint32_t value, bool good_crc)
{
    // The value goes high byte first, and the eighth byte stays 0 until the check byte is known.
    uint8_t bytes[8] = {0x05, node, static_cast<uint8_t>(0x80 | reg), static_cast<uint8_t>(value >> 24),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    uint8_t crc = 0;
    // The check byte covers the first seven bytes, each fed lowest bit first into a register that
    // shifts left with polynomial 0x07. The first byte, 0x05, takes it from 0 to 0x69.
    for (int i = 0; i < 7; ++i) {
        uint8_t byte = bytes[i];
        for (int bit = 0; bit < 8; ++bit, byte >>= 1)
            crc = ((crc >> 7) ^ (byte & 1)) ? static_cast<uint8_t>(crc << 1 ^ 0x07) : static_cast<uint8_t>(crc << 1);
    }
    bytes[7] = good_crc ? crc : static_cast<uint8_t>(crc ^ 1);
    // Bytes are spelled as CHR$ terms because many, zero among them, cannot be typed inside a
    // quoted string.
    std::string line = "DEVICE SERIALTX GP9, 115200, ";
    for (int i = 0; i < 8; ++i)
        line += (i ? " + " : "") + std::string("CHR$(") + std::to_string(bytes[i]) + ")";
    return line;
}

TEST_P(PinProtocols, StepperDriverDatagramsAreCheckedAndKept)
{
    // The last stop bit is sampled by the next tick, after the statement has ended.
    uint32_t registers[7] = {};
    int seen = 0, gp = -1;
    const auto accepted = [&](int node) {
        core->Await([&] { return QLN(qln_tmc_get)(node, registers, &seen, &gp) == 1; }, "the datagram");
    };
    core->Configure({TmcDatagram(2, 0x10, 0x00011F0A, true)});
    accepted(2);
    EXPECT_EQ(registers[1], 0x00011F0Au);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(gp, 9);
    // The good datagram follows the bad one, so once node 3 has arrived the bad one has already
    // been judged and the count below is final.
    core->Configure({TmcDatagram(2, 0x10, 0x1234, false), "PAUSE 1", TmcDatagram(3, 0x6C, 1, true)});
    accepted(3);
    EXPECT_EQ(QLN(qln_tmc_get)(-1, nullptr, nullptr, nullptr), 1) << "one rejected";
    // Node 2 was accepted earlier, so 0 here shows that the call with node -1 cleared it; the two
    // checks cannot be swapped.
    EXPECT_EQ(QLN(qln_tmc_get)(2, registers, &seen, &gp), 0) << "and the nodes cleared";
}

} // namespace
} // namespace test
