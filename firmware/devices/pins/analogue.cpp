/*
 * Takes single readings from the converter and sets its rate. A pin reading restores the default
 * rate, then selects a channel only if last_adc names another pin, so code that changes the
 * channel elsewhere must reset last_adc.
 */
#include "firmware/devices/pins/analogue.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "firmware/devices/pins/pin_table.h"
#include "firmware/sim/chip/registers.h"
#include "firmware/sim/sdk/adc.h"
#include "firmware/system/options/option_record.h"

namespace fw {

double VCC = 3.3;
int last_adc = kNoPin;
volatile bool dmarunning = false;
volatile bool ADCDualBuffering = false;

void SetADCFreq(float rate)
{
    // A conversion takes this many cycles of the converter's clock, which is half the processor's.
    constexpr float kConversionCycles = 96;
    constexpr double kFractionSteps = 256;
    // CPU_Speed is in kilohertz. At 200000 and a rate of 500000 this is 200 - 1 = 199 cycles,
    // stored as 199 x 256 = 50944.
    const auto idle_cycles = static_cast<float>(Option.CPU_Speed * 500.0 / rate - 1);
    const double divider = std::min<double>(idle_cycles * kFractionSteps + 0.5, UINT32_MAX);
    adc_hw().div = idle_cycles > kConversionCycles ? static_cast<uint32_t>(divider) : 0;
}

void SelectAnaloguePin(int pin)
{
    adc_select_input(PinRow(pin).adc_channel);
    last_adc = pin;
}

int ReadAnalogueRaw(int pin)
{
    // A capture leaves its own rate behind.
    SetADCFreq(kDefaultAdcRate);
    if (pin != last_adc)
        SelectAnaloguePin(pin);
    return adc_read();
}

double ReadAnalogueVolts(int pin)
{
    constexpr int kReadings = 10;
    constexpr int kOutliers = 2; // at each end

    std::array<int, kReadings> readings;
    std::ranges::generate(readings, [pin] { return ReadAnalogueRaw(pin); });
    std::ranges::sort(readings);
    // Dropping both ends of the sorted list keeps a stray spike out of the mean of the middle six.
    const int sum = std::accumulate(readings.begin() + kOutliers, readings.end() - kOutliers, 0);
    return sum * VCC / ((kReadings - 2 * kOutliers) * kAdcFullScale);
}

double ReadChipTemperature()
{
    constexpr double kVoltsAt27Degrees = 0.706;
    constexpr double kVoltsPerDegree = -0.001721;

    adc_init();
    adc_set_temp_sensor_enabled(true);
    adc_select_input(AdcTemperatureChannel());
    last_adc = kNoPin;
    const double volts = adc_read() * VCC / kAdcFullScale;
    // The voltage falls as the chip warms: 0.68879 V gives 27 + 10 = 37 degrees.
    return 27 + (volts - kVoltsAt27Degrees) / kVoltsPerDegree;
}

} // namespace fw
