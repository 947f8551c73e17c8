// HUMID and DISTANCE(: sensors that answer a start pulse with a waveform, timed here on the microsecond clock.
#include <cstdint>

#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_io.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/function_result.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/time/timers.h"

namespace fw {
namespace {

constexpr double kFailedReading = 1000;
constexpr uint64_t kBitTimeoutUs = 400;
constexpr uint64_t kOneBitHighUs = 50;

// False when the line keeps the level longer than the sensor may take.
bool WaitWhile(int pin, bool level, uint64_t since)
{
    while (PinReadFunc(pin) == level) {
        if (time_us_64() - since > kBitTimeoutUs)
            return false;
    }
    return true;
}

// The sensor's 40 bits, most significant first, or -1.
int64_t DHmem(int pin)
{
    PinSetBit(pin, PinOp::PullUp);
    PinSetBit(pin, PinOp::MakeInput);
    uint64_t since = time_us_64();
    busy_wait_us(7);
    // The released line goes high, then the sensor answers with one low and one high period. All
    // three, and the low part of the first bit, must fit in 400 us from the release.
    if (!WaitWhile(pin, true, since) || !WaitWhile(pin, false, since) || !WaitWhile(pin, true, since))
        return -1;
    int64_t bits = 0;
    for (int bit = 0; bit < 40; ++bit) {
        if (!WaitWhile(pin, false, since))
            return -1;
        // Restarting the clock at the rising edge serves twice: it measures this high part, and it
        // limits the low part of the next bit.
        since = time_us_64();
        if (!WaitWhile(pin, true, since))
            return -1;
        // The length of the high part carries the bit: about 27 us is a 0 and about 70 us a 1.
        // Forty bits never reach the sign of an int64_t, so -1 stays distinct.
        bits = bits << 1 | (time_us_64() - since > kOneBitHighUs);
    }
    return bits;
}

struct Humidity {
    double temperature;
    double humidity;
};

// Byte 4 arrived first and byte 0 is the checksum, the low eight bits of the sum of the others.
// For 02 8C 01 5F EE the sum is 0xEE, and a DHT22 reading gives humidity 65.2 and temperature
// 35.1.
Humidity Decode(int64_t bits, bool dht11)
{
    const auto byte = [bits](int n) { return static_cast<int>(bits >> (8 * n) & 0xFF); };
    if (bits < 0 || ((byte(4) + byte(3) + byte(2) + byte(1)) & 0xFF) != byte(0))
        return {kFailedReading, kFailedReading};
    if (dht11)
        return {byte(2) + byte(1) / 10.0, byte(4) + byte(3) / 10.0};
    // The temperature is sign and magnitude, not two's complement: 0x8065 is -10.1.
    const double magnitude = (bits >> 8 & 0x7FFF) / 10.0;
    return {bits & (int64_t{1} << 23) ? -magnitude : magnitude, (bits >> 24 & 0xFFFF) / 10.0};
}

// False when the echo keeps the level longer than `limit_us`.
bool EchoWhile(int pin, bool level, uint64_t limit_us)
{
    // Each call starts its own clock, unlike WaitWhile, so the limits of successive phases don't
    // add up.
    const uint64_t start = time_us_64();
    while (PinReadFunc(pin) == level) {
        if (time_us_64() - start > limit_us)
            return false;
        tight_loop_contents();
    }
    return true;
}

} // namespace

// HUMID pin, temperature variable, humidity variable [, type]
void cmd_DHT22()
{
    const Arguments args(cmdline, 7);
    if (args.items() != 5 && args.items() != 7)
        StandardError(Err::ArgumentCount);
    const int pin = getpinarg(args[0]);
    const Variable temperature = FindWritable(args[1], kTypeNumber);
    const Variable humidity = FindWritable(args[2], kTypeNumber);
    if (!temperature.IsFloat() || !humidity.IsFloat())
        StandardError(Err::InvalidVariable);
    const bool dht11 = args.Int(3, 0, 1, 0) == 1;
    if (!PinIs(pin, PinMode::Off))
        StandardError(Err::PinInUse, pin, pin);

    ExtCfg(pin, PinMode::DigitalOut);
    uSec(dht11 ? 19'500 : 1'500);
    const Humidity reading = Decode(DHmem(pin), dht11);
    ExtCfg(pin, PinMode::Off);
    PinSetBit(pin, PinOp::Low);
    // A failed reading raises no error; both variables then become 1000.
    temperature.SetNumber(reading.temperature);
    humidity.SetNumber(reading.humidity);
}

// DISTANCE(trigger [, echo]): centimetres; -1 for an echo too long, -2 for none
void fun_distance()
{
    constexpr uint64_t kEchoWaitUs = 50'000;
    constexpr uint64_t kEchoStartUs = 100'000;
    constexpr uint64_t kLongestEchoUs = 38'000;
    constexpr double kUsPerCm = 58;

    const Arguments args(ep, 3);
    if (args.items() != 1 && args.items() != 3)
        SyntaxError();
    const int trigger = getpinarg(args[0]);
    const int echo = args.items() == 3 ? getpinarg(args[1]) : trigger;
    for (const int pin : {trigger, echo}) {
        // Entries of kReservedForFunction and above are refused; a pin with a lower entry is taken
        // over and reconfigured.
        if (PinEntry(pin) > kReservedForFunction - 1)
            StandardError(Err::PinInUse, pin, pin);
    }

    ExtCfg(echo, PinMode::DigitalIn, static_cast<int>(PinOp::PullUp));
    PinSetBit(trigger, PinOp::Low);
    ExtCfg(trigger, PinMode::DigitalOut);
    PinSetBit(trigger, PinOp::High);
    uSec(20);
    PinSetBit(trigger, PinOp::Low);
    uSec(50);
    // With one argument the trigger is also the echo pin and has been an output since the pulse,
    // so it must become an input again before the echo.
    ExtCfg(echo, PinMode::DigitalIn, static_cast<int>(PinOp::PullUp));
    uSec(50);

    // A level still high from before has to end first, otherwise it would be timed as the echo.
    // Running out of time in either phase gives -2.
    if (!EchoWhile(echo, true, kEchoWaitUs) || !EchoWhile(echo, false, kEchoStartUs))
        return ReturnFloat(-2);
    const uint64_t rise = time_us_64();
    if (!EchoWhile(echo, true, kLongestEchoUs))
        return ReturnFloat(-1);
    // Sound needs about 58 us for each centimetre there and back, so an echo of 1160 us is 20 cm.
    ReturnFloat((time_us_64() - rise) / kUsPerCm);
}

} // namespace fw
