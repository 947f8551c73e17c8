// Where the host attaches sensors, and how pin writes and reads reach their models.
#include "firmware/sim/chip/pin_levels.h"
#include "firmware/sim/chip/sio.h"
#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/sensors/sensor_state.h"

#include <algorithm>

namespace fw {

constinit SensorPins sensor_pins{};
constinit SensorReadings sensor_readings{};

namespace {

constexpr int kMaxPulseUs = 10'000'000;
constexpr int kMaxHumidity = 1000;

bool IsSensorGpio(int gp)
{
    return gp >= 0 && gp < kSensorGpios;
}

// Pins beyond the table count as having no sensor, so WatchPins can pass on any GPIO.
SensorKind KindOf(unsigned gpio)
{
    return gpio < kSensorGpios ? sensor_pins.kind[gpio] : SensorKind::None;
}

void DetachAll()
{
    sensor_pins.kind.fill(SensorKind::None);
    sensor_pins.echo.fill(-1);
    qln_sens_low = 0;
    qln_sens_high = 0;
    ForgetTimedSensors();
}

// A pin falls when it becomes driven low and rises when it stops being driven low.
void WatchPins(const PinChange& change)
{
    // A pin is driven low when its output is enabled and its value is 0. With the value kept at 0,
    // enabling the output is therefore a fall and disabling it a rise; the XOR picks the pins
    // whose state changed.
    const uint64_t low_before = change.old_oe & ~change.old_out;
    const uint64_t low_after = change.new_oe & ~change.new_out;
    ForEachGpio(low_before ^ low_after, [&](unsigned gpio) {
        const bool falls = low_after & GpioBit(gpio);
        switch (KindOf(gpio)) {
        case SensorKind::OneWireThermometer: return falls ? OneWireFall(gpio) : OneWireRise(gpio);
        case SensorKind::HumiditySensor:
            // Only a release to input ends the start pulse; driving the line high does not.
            if (falls)
                return HumidityFall(gpio);
            if (!(change.new_oe & GpioBit(gpio)))
                return HumidityRelease(gpio);
            return;
        default: return;
        }
    });
    // The ranger's trigger is an output that goes from high to low.
    ForEachGpio(change.old_out & ~change.new_out & change.new_oe, [](unsigned gpio) {
        // The old direction is not looked at, so a pin that becomes an output in the same change
        // also triggers.
        if (KindOf(gpio) == SensorKind::UltrasonicTrigger)
            UltrasonicTriggerFall(gpio);
    });
}

void StepOnRead(GpioBank)
{
    StepTimedSensors();
}

void PulseOnRead(GpioBank)
{
    StartPulseTrainIfDue();
}

const LifecycleHook kPowerOn{Lifecycle::PowerOn, DetachAll};
const PinWatcher kWatcher{PinWatchStage::Sensors, WatchPins};
const PinReadStep kPulseStep{PinReadStage::PulseSource, PulseOnRead};
const PinReadStep kSensorStep{PinReadStage::Sensors, StepOnRead};

} // namespace

// Touches only the low mask. HoldHigh has its own, and neither clears the other, so a model that
// swaps the level has to call both.
void HoldLow(unsigned gpio, bool on)
{
    if (on)
        qln_sens_low |= GpioBit(gpio);
    else
        qln_sens_low &= ~GpioBit(gpio);
}

void HoldHigh(unsigned gpio, bool on)
{
    if (on)
        qln_sens_high |= GpioBit(gpio);
    else
        qln_sens_high &= ~GpioBit(gpio);
}

} // namespace fw

using namespace fw;

// Attaches a sensor to `gp`, replacing the one there. A negative `gp` detaches every sensor, and
// one of 48 or more is ignored.
void qln_sensor_pin(int gp, int kind, int arg)
{
    if (gp < 0)
        return DetachAll();
    if (!IsSensorGpio(gp))
        return;
    const unsigned gpio = gp;
    // Out-of-range kinds go to the nearest end: -1 becomes None, 9 PulseSource.
    const auto new_kind = static_cast<SensorKind>(std::clamp(kind, 0, 4));
    // A pulse source rests low. Without this release the next sensor would find its line held
    // down.
    if (sensor_pins.kind[gpio] == SensorKind::PulseSource && new_kind != SensorKind::PulseSource)
        HoldLow(gpio, false);
    sensor_pins.kind[gpio] = new_kind;
    sensor_pins.echo[gpio] = -1;
    switch (new_kind) {
    case SensorKind::OneWireThermometer:
        // Attaching again starts afresh, with the 85 degC power-on reading and no transfer under
        // way.
        ResetThermometer(gpio);
        HoldHigh(gpio, true);
        break;
    case SensorKind::HumiditySensor: HoldHigh(gpio, true); break;
    case SensorKind::UltrasonicTrigger:
        // `arg` is the echo pin. If it is no sensor pin, or is the trigger itself, echo stays -1
        // and UltrasonicTriggerFall does nothing.
        if (IsSensorGpio(arg) && arg != gp) {
            sensor_pins.echo[gpio] = static_cast<int8_t>(arg);
            HoldLow(arg, true);
        }
        break;
    case SensorKind::PulseSource: HoldLow(gpio, true); break;
    case SensorKind::None: break;
    }
}

// Each reading is atomic on its own but not the set, so a sensor may combine a new temperature
// with the old humidity. The temperature is stored as given; the thermometer limits it when it
// converts.
int qln_sensor_values(int temp16, int humidity10, int cm100, int present)
{
    sensor_readings.t16 = temp16;
    sensor_readings.h10 = std::clamp(humidity10, 0, kMaxHumidity);
    sensor_readings.cm100 = cm100;
    sensor_readings.present = present != 0;
    return 0;
}

int qln_pulse_width(int us)
{
    // Widths above 10 s are cut to 10 s. Zero or less is kept and stops StartPulseTrainIfDue from
    // starting a train. The return value is the limit, not the width stored.
    sensor_readings.pulse_us = std::min(us, kMaxPulseUs);
    return kMaxPulseUs;
}
