/*
 * One raw value per channel stands for the voltage at that input. The host stores it through
 * qln_pin_volts, and a conversion copies the value of the channel selected in the control register
 * into the result register. The setters change single fields of that control register, so
 * selection, round robin and sensor settings do not disturb one another.
 */
#include "firmware/sim/sdk/adc.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "common/board/pin_map.h"
#include "firmware/sim/chip/registers.h"
#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/reboot.h"

namespace fw {
namespace {

constexpr int kReferenceMillivolts = 3300;
constexpr int kPinChannels = 8;
// What the chip's temperature sensor gives at 27 degrees Celsius.
constexpr uint16_t kRoomTemperatureRaw = 876;

// Atomic, so that a store from another thread during a conversion is never seen half done.
constinit std::array<std::atomic<uint16_t>, kAdcChannels> s_adc{};

void PowerOn()
{
    // The sensor's channel depends on the package, so its value is set at run time and not in the
    // table's initializer.
    s_adc[AdcTemperatureChannel()] = kRoomTemperatureRaw;
    adc_hw().cs = AdcRegisters::kReady;
    adc_hw().fcs = AdcRegisters::kFifoEmpty;
}

const LifecycleHook kPowerOn{Lifecycle::PowerOn, PowerOn};

void SetControlBit(uint32_t bit, bool on)
{
    hw_write_masked(adc_hw().cs, on ? bit : 0, bit);
}

} // namespace

int AdcFirstGpio()
{
    return common::FirstAdcGpio(IsRp2350B());
}
int AdcTemperatureChannel()
{
    return IsRp2350B() ? 8 : 4;
}

void adc_init()
{
    adc_hw().cs = AdcRegisters::kEnable | AdcRegisters::kReady;
    adc_hw().fcs = AdcRegisters::kFifoEmpty;
    adc_hw().div = 0;
}

void adc_select_input(unsigned channel)
{
    hw_write_masked(adc_hw().cs, channel << AdcRegisters::kInputShift, AdcRegisters::kInputMask);
}

void adc_set_round_robin(unsigned channel_mask)
{
    hw_write_masked(adc_hw().cs, channel_mask << AdcRegisters::kRoundRobinShift, AdcRegisters::kRoundRobinMask);
}

void adc_set_temp_sensor_enabled(bool on)
{
    SetControlBit(AdcRegisters::kTemperatureSensor, on);
}
void adc_run(bool on)
{
    SetControlBit(AdcRegisters::kStartMany, on);
}

uint16_t adc_read()
{
    qln_adc_start();
    return static_cast<uint16_t>(adc_hw().result);
}

void qln_adc_start()
{
    // The conversion takes no time: the result is in place before the ready bit is set, so
    // adc_read can fetch it without waiting.
    adc_hw().result = qln_adc_value((adc_hw().cs & AdcRegisters::kInputMask) >> AdcRegisters::kInputShift);
    SetControlBit(AdcRegisters::kReady, true);
}

uint16_t qln_adc_value(unsigned channel)
{
    return channel < kAdcChannels ? s_adc[channel].load() : 0;
}

} // namespace fw

using namespace fw;

int qln_pin_volts(int gp, int millivolts)
{
    // 1650 mV gives 1650 * 4096 / 3300 = 2048; 3300 mV gives 4096, which the clamp lowers to 4095,
    // and negative voltages become 0. The product is 64 bits wide because large inputs would
    // overflow an int.
    const int64_t scaled = int64_t{millivolts} * (kAdcFullScale + 1) / kReferenceMillivolts;
    const auto raw = static_cast<uint16_t>(std::clamp<int64_t>(scaled, 0, kAdcFullScale));
    // A pin without a channel stores nothing, but the caller still gets the converted value.
    if (gp >= AdcFirstGpio() && gp < AdcFirstGpio() + kPinChannels)
        s_adc[gp - AdcFirstGpio()] = raw;
    return raw;
}
