// The simulated sensors, keypad and remote as the user drives them from their windows while a program runs on the
// host interpreter.

#include "host/devices/models/keypad.h"
#include "host/devices/models/pins.h"
#include "host/devices/models/sensors.h"
#include "host/interpreter/hardware/devices/ir_receiver.h"
#include "host/interpreter/hardware/devices/keypad.h"
#include "tests/support/host/headless_host.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

TEST(Sensors, DistanceFollowsTheWindowAndNamesItsPins)
{
    test::HeadlessHost host;
    // The program pauses before it reads, which gives on_events its turn to set the distance as
    // the window would.
    host.on_events = [] { g_SensorState.distance_cm = 250; };
    EXPECT_EQ(host.Run("PAUSE 1 : PRINT DISTANCE(GP2, GP3)"), " 250\n");
    EXPECT_EQ(g_PinState[2].role, "HC-SR04 TRIG");
    EXPECT_EQ(g_PinState[3].role, "HC-SR04 ECHO");
    EXPECT_EQ(g_SensorState.distance_last_read, "DISTANCE on GP2 / GP3");

    // With no echo the reading is -1. Given one pin, DISTANCE uses it for both trigger and echo,
    // and the role and the last reading name just that pin.
    host.on_events = [] { g_SensorState.no_echo = true; };
    EXPECT_EQ(host.Run("PAUSE 1 : PRINT DISTANCE(GP2)"), "-1\n");
    EXPECT_EQ(g_PinState[2].role, "HC-SR04 TRIG/ECHO");
    EXPECT_EQ(g_SensorState.distance_last_read, "DISTANCE on GP2");
}

TEST(Sensors, TemprWaitsForTheConversionThatItsPrecisionNeeds)
{
    // The clock is declared before the host, so it is destroyed after it and outlives whatever in
    // the host reads the time.
    test::FakeClock clock;
    test::HeadlessHost host;
    g_SensorState.temperature = 21.6;
    // 21.6 lies nearest to 21.625 both in steps of 0.0625 (346 of them) and of 0.125 (173), while
    // the plain read gives a coarser 21.5. The last line allows 5000 ms, yet the wait must stay
    // under 1100: the conversion sets it, not the limit.
    EXPECT_EQ(host.Run(R"(t = TIMER : TEMPR START GP4, 3 : a = TEMPR(GP4) : PRINT TIMER - t >= 800; a
        t = TIMER : PRINT TEMPR(GP4); TIMER - t >= 200
        TEMPR START GP4, 2, 5000 : t = TIMER : a = TEMPR(GP4) : PRINT TIMER - t < 1100; a)"),
              " 1 21.625\n 21.5 1\n 1 21.625\n");
    EXPECT_EQ(g_SensorState.temperature_last_read, "TEMPR(GP4)");
    EXPECT_EQ(g_PinState[4].role, "DS18B20");
}

TEST(Sensors, WithNoSensorTheBusIsIdleAndTemprReadsAThousand)
{
    test::HeadlessHost host;
    g_SensorState.no_sensor = true;
    // An idle bus reads as ones, so a whole byte comes back as 255 and the single bit that flag 4
    // asks for as 1.
    EXPECT_EQ(host.Run(R"(ONEWIRE RESET GP5 : PRINT KX.ONEWIRE; TEMPR(GP5)
        ONEWIRE WRITE GP5, 1, 2, &HCC, &HBE : ONEWIRE READ GP5, 0, 1, a : ONEWIRE READ GP5, 4, 1, b : PRINT a; b)"),
              " 0 1000\n 255 1\n");
    EXPECT_NE(std::ranges::find(host.log, "ONEWIRE RESET GP5: no device (No sensor is ticked in the Temperature / "
                                          "Humidity window)"),
              host.log.end());
}

TEST(Servos, APositionSetsTheEvenOutputOfTheSlice)
{
    test::HeadlessHost host;
    host.Run("SETPIN GP4, PWM : SETPIN GP5, PWM : SERVO 2, 50");
    const PinState& a = g_PinState[4];
    EXPECT_TRUE(a.is_servo);
    // At 50 Hz a period is 20 ms, and 7.5 percent of it is the 1.5 ms pulse that puts the servo at
    // 90 degrees.
    EXPECT_DOUBLE_EQ(a.pwm_duty, 7.5);
    EXPECT_DOUBLE_EQ(a.ServoPulseMs(), 1.5);
    EXPECT_DOUBLE_EQ(a.ServoAngle(), 90);
    EXPECT_FALSE(g_PinState[5].is_servo) << "B was not given";
    EXPECT_EQ(g_PwmSliceFrequency[2], 50);
}

// Clicks the keys once the program has opened its keypad, one a turn.
void ClickWhenOpen(test::HeadlessHost& host, std::vector<int> codes)
{
    // The lambda keeps its own copy of the codes and removes one only once it has been delivered,
    // so a refused click is tried again next turn. Waiting while a key is pending keeps two clicks
    // from running together.
    host.on_events = [codes]() mutable {
        if (!codes.empty() && g_KeypadState.open && !g_KeypadState.pending && DeliverKeypadKey(codes.front()))
            codes.erase(codes.begin());
    };
}

TEST(Keypad, AClickRunsTheSubWithTheKeysCode)
{
    test::HeadlessHost host;
    ClickWhenOpen(host, {11, 23});
    // The loop ends only when Pressed has run twice, so a lost click would keep the program from
    // finishing.
    EXPECT_EQ(host.Run(R"(KEYPAD k, Pressed, GP0, GP1, GP2, GP3, GP4, GP5, GP6, GP7
        DO WHILE n < 2 : PAUSE 1 : LOOP
        SUB Pressed : PRINT k; : INC n : END SUB)"),
              " 11 23\n");
    EXPECT_EQ(g_PinState[0].role, "KEYPAD R1");
    EXPECT_EQ(g_PinState[7].role, "KEYPAD C4");
}

TEST(Keypad, WithoutASubTheCodeIsStoredAtOnceAndCloseFreesThePins)
{
    test::HeadlessHost host;
    ClickWhenOpen(host, {11});
    // A 0 in place of the SUB means that the program watches k itself. Seven pins make four rows
    // and three columns, so GP6 is the last one that CLOSE has to free.
    EXPECT_EQ(host.Run(R"(KEYPAD k, 0, GP0, GP1, GP2, GP3, GP4, GP5, GP6
        DO WHILE k = 0 : PAUSE 1 : LOOP
        PRINT k : KEYPAD CLOSE)"),
              " 11\n");
    EXPECT_EQ(g_PinState[6].mode, PinMode::Off);
    EXPECT_FALSE(DeliverKeypadKey(1)) << "no run, no keypad";
}

TEST(Keypad, ARefusedKeypadTakesNoPin)
{
    test::HeadlessHost host;
    // GP6, the keypad's last pin, is already an output, so the refusal could come after the six
    // before it were claimed. They must all still be off.
    host.Run(R"(SETPIN GP6, DOUT
        ON ERROR SKIP 1 : KEYPAD k, 0, GP0, GP1, GP2, GP3, GP4, GP5, GP6 : PRINT KX.ERRMSG$)");
    for (int gp = 0; gp < 6; ++gp)
        EXPECT_EQ(g_PinState[gp].mode, PinMode::Off) << gp;
}

TEST(IrReceiver, AKeyFromTheWindowReachesTheVariablesAndTheRoutine)
{
    test::HeadlessHost host;
    // The flag takes the result of the delivery, so the key is offered each turn until the
    // program's IR statement is ready for it, and then not again.
    host.on_events = [sent = false]() mutable {
        if (!sent)
            sent = DeliverIrCode(300, 22);
    };
    EXPECT_EQ(host.Run(R"(SETPIN GP3, IR : IR d, k%, Got
        DO WHILE k% = 0 : PAUSE 1 : LOOP
        SUB Got : PRINT d; k% : END SUB)"),
              " 300 22\n");
}

} // namespace
} // namespace host
