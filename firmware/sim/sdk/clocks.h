// The clock tree and the core's voltage regulator. Settings are recorded; they do not change how fast the firmware
// runs.
#pragma once

#include <cstdint>

#include "firmware/sim/chip/registers.h"

namespace fw {

inline constexpr int clk_ref = 4;
inline constexpr int clk_sys = 5;
inline constexpr int clk_peri = 6;
inline constexpr int clk_hstx = 7; // RP2350 only
inline constexpr int clk_usb = ForChip(8, 7);
inline constexpr int clk_adc = ForChip(9, 8);

bool clock_configure(int clock, uint32_t source, uint32_t auxiliary_source, uint32_t source_hz, uint32_t hz);
uint32_t clock_get_hz(int clock);

// Whether the system clock can run at `khz`, and the PLL settings for it (each pointer may be null).
bool check_sys_clock_khz(uint32_t khz, uint32_t* vco_hz, uint32_t* divider1, uint32_t* divider2);
// Sets the system and the peripheral clock.
void set_sys_clock_pll(uint32_t vco_hz, uint32_t divider1, uint32_t divider2);

void vreg_set_voltage(int code);
int vreg_get_voltage();
inline void vreg_disable_voltage_limit() {}

} // namespace fw
