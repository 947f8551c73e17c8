// The sensors that answer a start signal with a waveform of fixed timing: the humidity sensor, the ultrasonic ranger
// and the pulse source. One of them answers at a time; its waveform is laid on the pin at each read, from the virtual
// clock that the firmware's busy waits and time reads move on.
#include <algorithm>
#include <array>
#include <utility>

#include "firmware/sim/chip/pin_levels.h"
#include "firmware/sim/chip/sio.h"
#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/sensors/sensor_state.h"

namespace fw {
namespace {

constexpr uint64_t kGiveUpUs = 100'000;
constexpr uint64_t kShortestStartLowUs = 400;
constexpr uint64_t kDht11StartLowUs = 15'000;
constexpr uint64_t kEchoDelayUs = 200;
constexpr int kUsPerCm = 58;

enum class Transaction : uint8_t { None, Humidity, Echo, Pulses };

struct Answer {
    Transaction kind;
    unsigned gpio;
    uint64_t t0;        // virtual
    uint64_t last_read; // in the firmware's own time, for the give-up limit
    bool started_section;
    uint64_t bits;    // the humidity sensor's 40
    int64_t length;   // of the echo in us, -1 none; of one pulse
};

constinit Answer answer{};

// When a humidity sensor's line was last driven low, on both of the clocks that may time its start pulse.
struct Fall {
    uint64_t own;  // the firmware's own time
    uint64_t virt; // its virtual time, when a section was on
    bool in_section;
};
constinit std::array<Fall, kSensorGpios> falls{};

void Begin(Transaction kind, unsigned gpio)
{
    answer.started_section = !qln_svt_on();
    qln_svt_begin();
    answer.kind = kind;
    answer.gpio = gpio;
    answer.t0 = qln_svt_now();
    answer.last_read = FirmwareOwnTimeRoughUs();
}

void End()
{
    switch (answer.kind) {
    case Transaction::Humidity: HoldLow(answer.gpio, false); break;
    case Transaction::Echo: HoldHigh(answer.gpio, false), HoldLow(answer.gpio, true); break;
    case Transaction::Pulses: HoldHigh(answer.gpio, false), HoldLow(answer.gpio, true); break;
    case Transaction::None: return;
    }
    answer.kind = Transaction::None;
    if (std::exchange(answer.started_section, false))
        qln_svt_end();
}

// DHT22: humidity and temperature in tenths, the temperature as sign and magnitude. DHT11: whole and tenths, and
// nothing below 0 degC.
uint64_t HumidityBits(bool dht11)
{
    const int h10 = sensor_readings.h10;
    const int t10 = static_cast<int>(sensor_readings.t16 * 10 / 16); // toward 0, as the chip rounds
    uint8_t bytes[4];
    if (dht11) {
        const int t = std::max(t10, 0);
        bytes[0] = static_cast<uint8_t>(h10 / 10);
        bytes[1] = static_cast<uint8_t>(h10 % 10);
        bytes[2] = static_cast<uint8_t>(t / 10);
        bytes[3] = static_cast<uint8_t>(t % 10);
    } else {
        // Every negative reading keeps its sign, -0.5 degC as much as -5.0.
        const int magnitude = std::min(std::abs(t10), 0x7FFF) | (t10 < 0 ? 0x8000 : 0);
        bytes[0] = static_cast<uint8_t>(h10 >> 8);
        bytes[1] = static_cast<uint8_t>(h10 & 0xFF);
        bytes[2] = static_cast<uint8_t>(magnitude >> 8);
        bytes[3] = static_cast<uint8_t>(magnitude & 0xFF);
    }
    const uint8_t sum = static_cast<uint8_t>(bytes[0] + bytes[1] + bytes[2] + bytes[3]);
    uint64_t bits = 0;
    for (const uint8_t byte : bytes)
        bits = bits << 8 | byte;
    return bits << 8 | sum;
}

// Released (high), 80 us low, 80 us high, 40 bits of 50 us low and 26 or 70 us high, a last 50 us low.
bool HumidityLevel(uint64_t x, bool& finished)
{
    finished = false;
    if (x < 30)
        return true;
    if (x < 110)
        return false;
    if (x < 190)
        return true;
    uint64_t at = 190;
    for (int bit = 39; bit >= 0; --bit) {
        const uint64_t high = answer.bits >> bit & 1 ? 70 : 26;
        if (x < at + 50)
            return false;
        if (x < at + 50 + high)
            return true;
        at += 50 + high;
    }
    if (x < at + 50)
        return false;
    finished = x >= at + 50 + 20;
    return true;
}

void StepHumidity(uint64_t x)
{
    bool finished;
    HoldLow(answer.gpio, !HumidityLevel(x, finished));
    if (finished)
        End();
}

void StepEcho(uint64_t x)
{
    const unsigned echo = answer.gpio;
    if (x < kEchoDelayUs)
        return;
    const bool high = answer.length < 0 || static_cast<int64_t>(x) <= 199 + answer.length;
    HoldLow(echo, !high);
    HoldHigh(echo, high);
    if (answer.length < 0) {
        // The line stays high, and the driver's own time-out reports the missing echo.
        answer.kind = Transaction::None;
        if (std::exchange(answer.started_section, false))
            qln_svt_end();
    } else if (static_cast<int64_t>(x) > answer.length + 220) {
        End();
    }
}

void StepPulses(uint64_t x)
{
    const auto width = static_cast<uint64_t>(std::max(answer.length, int64_t{1}));
    const bool high = (x / width) % 2 == 0;
    HoldLow(answer.gpio, !high);
    HoldHigh(answer.gpio, high);
    if (x >= 3 * width + 20)
        End();
}

} // namespace

// A driver stops reading once it has its bits, so the answer may still be running when the next start comes.
//
// The start pulse is timed by the firmware's own waits, so it is measured on the firmware's clocks, never the PC's: a
// PC that gives the processor to other work in the middle of a 1.5 ms start would otherwise make it an 18 ms one, and
// the sensor would answer in the other form. While a pulse source answers elsewhere the firmware's waits move only its
// virtual clock.
void HumidityFall(unsigned gpio)
{
    if (answer.kind == Transaction::Humidity && answer.gpio == gpio)
        End();
    falls[gpio] = {.own = FirmwareOwnTimeUs(), .virt = qln_svt_now(), .in_section = qln_svt_on()};
}

void HumidityRelease(unsigned gpio)
{
    if (!sensor_readings.present || answer.kind == Transaction::Humidity)
        return;
    const Fall& fall = falls[gpio];
    const uint64_t low_for =
        fall.in_section && qln_svt_on() ? qln_svt_now() - fall.virt : FirmwareOwnTimeUs() - fall.own;
    if (low_for < kShortestStartLowUs)
        return;
    // A pulse source starts on any read while nothing answers; a sensor that is asked outranks it.
    if (answer.kind == Transaction::Pulses)
        End();
    answer.bits = HumidityBits(low_for >= kDht11StartLowUs);
    Begin(Transaction::Humidity, gpio);
}

void UltrasonicTriggerFall(unsigned gpio)
{
    const int echo = sensor_pins.echo[gpio];
    if (echo < 0)
        return;
    if (answer.kind == Transaction::Echo || answer.kind == Transaction::Pulses)
        End(); // the driver has what it wanted of the last echo, and a pulse source gives way
    HoldHigh(echo, false);
    HoldLow(echo, true);
    const int cm100 = sensor_readings.cm100;
    answer.length = cm100 < 0 ? -1 : int64_t{cm100} * kUsPerCm / 100;
    Begin(Transaction::Echo, echo);
}

void StepTimedSensors()
{
    if (answer.kind == Transaction::None)
        return;
    // A driver that has stopped reading gives the answer up. The limit counts from the last read, not from the start,
    // and in the firmware's own time, since a PC with no processor to spare may hold the firmware's thread up for any
    // while at any point; the firmware's own work and its idling count.
    const uint64_t now = FirmwareOwnTimeRoughUs();
    if (now - answer.last_read > kGiveUpUs)
        return End();
    answer.last_read = now;
    const uint64_t x = qln_svt_now() - answer.t0;
    switch (answer.kind) {
    case Transaction::Humidity: return StepHumidity(x);
    case Transaction::Echo: return StepEcho(x);
    case Transaction::Pulses: return StepPulses(x);
    case Transaction::None: return;
    }
}

void StartPulseTrainIfDue()
{
    if (answer.kind != Transaction::None || sensor_readings.pulse_us <= 0)
        return;
    const uint64_t inputs = ~GpioDirections();
    for (unsigned gpio = 0; gpio < kSensorGpios; ++gpio) {
        if (sensor_pins.kind[gpio] == SensorKind::PulseSource && (inputs & GpioBit(gpio))) {
            answer.length = sensor_readings.pulse_us;
            return Begin(Transaction::Pulses, gpio);
        }
    }
}

void ForgetTimedSensors()
{
    if (answer.kind != Transaction::None) {
        answer.kind = Transaction::None;
        if (std::exchange(answer.started_section, false))
            qln_svt_end();
    }
}

} // namespace fw
