/*
 * A table indexed by clock number holds the frequencies. Numbers outside it are ignored when
 * written and read as 0.
 */
#include "firmware/sim/sdk/clocks.h"

#include <array>

namespace fw {
namespace {

using ClockTable = std::array<uint32_t, 10>;

constexpr ClockTable PowerOnClocks()
{
    ClockTable hz;
    hz.fill(150'000'000);
    hz[clk_ref] = 12'000'000;
    hz[clk_usb] = hz[clk_adc] = 48'000'000;
    return hz;
}

constinit ClockTable s_clk_hz = PowerOnClocks();
int s_vreg = 0;

bool Exists(int clock)
{
    return clock >= 0 && clock < std::ssize(s_clk_hz);
}

} // namespace

bool clock_configure(int clock, uint32_t, uint32_t, uint32_t, uint32_t hz)
{
    if (Exists(clock))
        s_clk_hz[clock] = hz;
    return true;
}

uint32_t clock_get_hz(int clock)
{
    return Exists(clock) ? s_clk_hz[clock] : 0;
}

bool check_sys_clock_khz(uint32_t khz, uint32_t* vco_hz, uint32_t* divider1, uint32_t* divider2)
{
    // The divider is fixed: 150'000 kHz gives a VCO of 900'000'000 Hz. Even the highest accepted
    // 420'000 kHz gives 2'520'000'000, which fits in 32 bits. The outputs are filled in even when
    // the result is false.
    constexpr uint32_t kDivider = 6;
    if (vco_hz)
        *vco_hz = khz * 1000 * kDivider;
    if (divider1)
        *divider1 = kDivider;
    if (divider2)
        *divider2 = 1;
    return khz >= 48'000 && khz <= 420'000;
}

void set_sys_clock_pll(uint32_t vco_hz, uint32_t divider1, uint32_t divider2)
{
    // Rounds down to whole kilohertz; neither divider may be 0.
    const uint32_t khz = vco_hz / (divider1 * divider2) / 1000;
    s_clk_hz[clk_sys] = s_clk_hz[clk_peri] = khz * 1000;
}

void vreg_set_voltage(int code)
{
    s_vreg = code;
}
int vreg_get_voltage()
{
    return s_vreg;
}

} // namespace fw
