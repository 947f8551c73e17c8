// The sensors that the host attaches to pins, read by the firmware's bit-banged drivers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/core_driver.h"
#include "tests/support/process_holder.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace test {
namespace {

enum Kind { kThermometer = 1, kHumidity = 2, kRanger = 3, kPulses = 4 };

class Sensors : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION(GetParam());
        core.emplace(GetParam());
    }

    // -10.25 degC, 63.5 % and 25 cm, as the Sensors window would set them.
    void SetReadings(int t16 = -164, int h10 = 635, int cm100 = 2500, bool present = true)
    {
        QLN(qln_sensor_values)(t16, h10, cm100, present);
    }

    std::optional<CoreDriver> core;
};

INSTANTIATE_TEST_SUITE_P(Chips, Sensors, testing::Values("rp2350", "zedu"), [](const auto& info) { return info.param; });

TEST_P(Sensors, AThermometerAnswersTemprAndAHandWrittenScratchpadRead)
{
    QLN(qln_sensor_pin)(2, kThermometer, -1);
    SetReadings();
    EXPECT_EQ(core->Type("TEMPR START GP2, 3 : PRINT TEMPR(GP2); KX.ONEWIRE"), "-10.25 1\n");
    EXPECT_EQ(core->Type("TEMPR START GP2, 0 : PRINT TEMPR(GP2)"), "-10.5\n") << "9 bits drop the low three";
    EXPECT_EQ(core->Type("PRINT TEMPR(GP3); KX.ONEWIRE"), " 1000 0\n") << "no sensor";

    // The program checks the scratchpad's CRC itself, as a careful one does.
    EXPECT_EQ(core->Run(R"(DIM pad%(8)
ONEWIRE WRITE GP2, 1, 2, &HCC, &H44
PAUSE 5
ONEWIRE WRITE GP2, 1, 2, &HCC, &HBE
ONEWIRE READ GP2, 0, 9, pad%()
crc% = 0
FOR i = 0 TO 8
  b% = pad%(i)
  FOR j = 1 TO 8
    mix% = (crc% XOR b%) AND 1
    crc% = crc% >> 1
    IF mix% THEN crc% = crc% XOR &H8C
    b% = b% >> 1
  NEXT
NEXT
PRINT HEX$(pad%(0)); " "; HEX$(pad%(1)); " "; pad%(2); pad%(3); " "; HEX$(pad%(4)); " crc"; crc%
DIM rom%(7)
ONEWIRE WRITE GP2, 1, 1, &H33
ONEWIRE READ GP2, 0, 8, rom%()
PRINT HEX$(rom%(0)); " "; CHR$(rom%(1)); CHR$(rom%(2)); CHR$(rom%(3)); CHR$(rom%(4)); CHR$(rom%(5))
ONEWIRE WRITE GP2, 4, 3, 1, 0, 5
)"),
              "58 FF  0 0 1F crc 0\n28 QUILL\n")
        << "the last TEMPR START left 9 bits";
}

TEST_P(Sensors, HumidityKeepsTheSignOfSmallNegativeTemperatures)
{
    QLN(qln_sensor_pin)(3, kHumidity, -1);
    const std::pair<int, const char*> cases[] = {
        {-164, "-10.2 63.5\n"}, // DHT22 tenths, truncated toward 0
        {-8, "-0.5 63.5\n"},
        {376, " 23.5 63.5\n"},
    };
    for (const auto& [t16, expected] : cases) {
        SetReadings(t16);
        EXPECT_EQ(core->Type("HUMID GP3, t, h : PRINT t; h"), expected) << t16;
    }
    EXPECT_EQ(core->Type("HUMID GP3, t, h, 1 : PRINT t; h"), " 23.5 63.5\n") << "the DHT11 form";
    SetReadings(376, 635, 2500, false);
    EXPECT_EQ(core->Type("HUMID GP3, t, h : PRINT t; h"), " 1000 1000\n") << "no sensor";
    EXPECT_EQ(core->Type("HUMID GP3, x%, h"), "Error : Invalid variable\n");
    EXPECT_EQ(core->Type("HUMID GP3, t"), "Error : Argument count\n");
}

TEST_P(Sensors, RangerAndPulsesGiveWhatTheHostSet)
{
    QLN(qln_sensor_pin)(4, kRanger, 5);
    QLN(qln_sensor_pin)(6, kPulses, -1);
    SetReadings();
    QLN(qln_pulse_width)(1500);
    EXPECT_EQ(core->Type("PRINT DISTANCE(GP4, GP5)"), " 25\n");
    EXPECT_EQ(core->Type("SETPIN GP6, DIN : PRINT PULSIN(GP6, 1)"), " 1500\n");
    SetReadings(0, 0, -1);
    EXPECT_EQ(core->Type("PRINT DISTANCE(GP4, GP5)"), "-1\n") << "no echo";
    EXPECT_EQ(core->Type("PRINT DISTANCE(GP7)"), "-2\n") << "nothing attached";
}

// Every reading is timed on the firmware's virtual clock, so a PC with no processor to spare gives the same answers.
TEST_P(Sensors, AHundredRoundsAgreeWhileEveryProcessorIsBusy)
{
    QLN(qln_sensor_pin)(2, kThermometer, -1);
    QLN(qln_sensor_pin)(3, kHumidity, -1);
    QLN(qln_sensor_pin)(4, kRanger, 5);
    QLN(qln_sensor_pin)(6, kPulses, -1);
    SetReadings();
    QLN(qln_pulse_width)(1500);

    std::atomic<bool> stop = false;
    std::vector<std::jthread> load;
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i) // one spinner a processor
        load.emplace_back([&stop] {
            volatile uint64_t spin = 0;
            while (!stop)
                spin = spin + 1;
        });
    const std::string result = core->Run(R"(SETPIN GP6, DIN
bad = 0
FOR i = 1 TO 100
  t = TEMPR(GP2) : HUMID GP3, tc, h : d = DISTANCE(GP4, GP5) : p = PULSIN(GP6, 1)
  IF t <> -10.25 OR tc <> -10.2 OR h <> 63.5 OR d <> 25 OR p <> 1500 THEN bad = bad + 1 : PRINT t; tc; h; d; p
NEXT
PRINT "bad"; bad
)");
    stop = true;
    EXPECT_EQ(result, "bad 0\n");
}

// A busy PC may also stop the firmware's thread for longer than a sensor's whole answer, at any point of a read: in
// the middle of the start pulse, which must not make a DHT22's start a DHT11's, or of the answer, which must not be
// given up. The reads spend most of their time in one or the other, so some of the holds fall there.
TEST_P(Sensors, HumidityReadsAgreeWhileThePcHoldsTheCoreUp)
{
    QLN(qln_sensor_pin)(3, kHumidity, -1);
    SetReadings();
    core->Launch(R"(bad = 0
PRINT "reading"
DO
  HUMID GP3, t, h
  IF t <> -10.2 OR h <> 63.5 THEN bad = bad + 1 : PRINT t; h
LOOP UNTIL INKEY$ = "q"
PRINT "bad"; bad
)");
    core->WaitFor("reading\r\n");
    for (int hold = 0; hold < 10; ++hold) {
        ProcessHolder holder(std::chrono::milliseconds(120)); // past the answer's give-up limit
        std::this_thread::sleep_for(std::chrono::milliseconds(1 + hold % 3));
        holder.Hold();
    }
    core->Send("q");
    EXPECT_EQ(core->WaitForPrompt(), "bad 0\n");
}

} // namespace
} // namespace test
