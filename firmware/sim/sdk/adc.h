// The 12-bit analogue-to-digital converter, whose inputs the host sets with qln_pin_volts.
#pragma once

#include <cstdint>

namespace fw {

inline constexpr int kAdcChannels = 9;
inline constexpr int kAdcFullScale = 4095;

void adc_init();
void adc_select_input(unsigned channel);
// One conversion of the selected channel.
uint16_t adc_read();
void adc_set_temp_sensor_enabled(bool on);
void adc_set_round_robin(unsigned channel_mask);
// Starts or stops free-running conversions.
void adc_run(bool on);
// Samples go straight to DMA, so there is never anything to drain.
inline void adc_fifo_drain() {}

// Both depend on the package.
int AdcFirstGpio();
int AdcTemperatureChannel();

// The side effect of setting START_ONCE.
void qln_adc_start();
// The raw value on a channel's input; 0 for a channel that does not exist.
uint16_t qln_adc_value(unsigned channel);

} // namespace fw
