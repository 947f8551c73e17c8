/*
 * Sets the system clock and keeps the core voltage, the memory timing and the clocks derived from
 * it in step. StartSystemClock applies the stored speed once at start-up. Later changes go through
 * CPUSpeedRuntime, which expects a speed that GetCpuSpeed has accepted, switches the PLL with
 * interrupts off and then re-times the peripherals. Option.CPU_Speed always names the speed to
 * change from.
 */
#include "firmware/system/boot/cpu_clock.h"

#include "firmware/devices/pwm/backlight.h"
#include "firmware/devices/startup/psram.h"
#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/evaluator.h"
#include "firmware/devices/serial/serial_ports.h"
#include "firmware/network/network.h"
#include "firmware/sim/chip/qmi.h"
#include "firmware/sim/chip/systick.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/sim/sdk/clocks.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/sim/sdk/uart.h"
#include "firmware/sound/sound.h"
#include "firmware/system/boot/chip.h"
#include "firmware/system/console/serial_console.h"
#include "firmware/system/options/option_store.h"

#include <algorithm>

namespace fw {

namespace {

constexpr int kSettleUs = 2000;

int VoltageCodeFor(int khz)
{
    constexpr int k1V15 = 12, k1V30 = 15, k1V50 = 19;
    return khz <= 200000 ? k1V15 : khz <= 320000 ? k1V30 : k1V50;
}

// A running core tolerates only one step of the regulator at a time.
void StepVoltageFor(int khz)
{
    vreg_disable_voltage_limit();
    const int target = VoltageCodeFor(khz);
    // Works in both directions. From code 12 to 15 it sets 13, 14 and 15 with 2 ms after each; at
    // the target already, it does nothing.
    for (int code = vreg_get_voltage(); code != target;) {
        code += code < target ? 1 : -1;
        vreg_set_voltage(code);
        WaitForHardware(kSettleUs);
    }
}

void SetFlashInterface(int khz)
{
    constexpr uint32_t kPadPulledDown = 0x67, kPadPulledUp = 0x6B; // fast, 8 mA
    QspiPads& pads = pads_qspi_hw();
    for (Register* pad : {&pads.sclk, &pads.data[0], &pads.data[1]})
        *pad = kPadPulledDown;
    for (Register* pad : {&pads.data[2], &pads.data[3], &pads.chip_select})
        *pad = kPadPulledUp;

    if constexpr (kEdition.is_rp2350) {
        constexpr uint32_t kTiming = 0x40006200;
        // The divisor keeps the flash clock within reach: 288000 kHz gives 144 MHz, while 396000
        // divided by 4 gives 99 MHz.
        const uint32_t divisor = khz <= 288000 ? 2 : 4;
        qln_qmi().m[0].timing = kTiming | divisor;
    }
}

void SetPll(int khz)
{
    uint32_t vco_hz, divider1, divider2;
    // A speed that the PLL cannot make leaves the clock as it was, without an error, so callers
    // must check it beforehand.
    if (check_sys_clock_khz(khz, &vco_hz, &divider1, &divider2))
        set_sys_clock_pll(vco_hz, divider1, divider2);
}

// The ADC's clock and SysTick follow the system clock.
void SetDerivedClocks(int khz)
{
    constexpr uint32_t kFromSystemPll = 1;
    ticks_per_second = khz * 1000;
    clock_configure(clk_adc, 0, kFromSystemPll, ticks_per_second, ticks_per_second / 2);
    // Stopped while the reload value changes; writing the current value clears it, so counting
    // starts afresh over the full range.
    qln_systick().csr = 0;
    qln_systick().rvr = SysTickRegisters::kCountMask;
    qln_systick().cvr = 0;
    qln_systick().csr = SysTickRegisters::kEnable;
}

// While the PLL changes, flash and PSRAM are timed so as to work at either speed.
void SwitchRunningClock(int from_khz, int to_khz)
{
    const auto retime_memories = [](int fastest_khz, int slowest_khz) {
        SetFlashInterface(fastest_khz);
        if constexpr (kEdition.has_psram)
            psram_retime(fastest_khz * 1000, slowest_khz * 1000);
        busy_wait_us(2);
    };
    // An interrupt handler could otherwise fetch code or data from flash or PSRAM while their
    // timing changes.
    const uint32_t status = save_and_disable_interrupts();
    // Between 126000 and 396000 kHz, in either direction, the flash first gets the divisor for
    // 396000. Only once the PLL has switched does it get the one for the new speed.
    retime_memories(std::max(from_khz, to_khz), std::min(from_khz, to_khz));
    SetPll(to_khz);
    retime_memories(to_khz, to_khz);
    if constexpr (kEdition.has_network)
        RetimeRadio(to_khz);
    restore_interrupts(status);
}

// Baud rates, PWM and audio rates are divided down from the system clock, so this must run after
// the switch.
void RetimePeripherals()
{
    if (ConsoleUart() >= 0)
        uart_set_baudrate(ConsoleUart(), Option.Baudrate);
    RetimeSerialPorts();
    if (Option.BackLightLevel)
        setBacklight(Option.BackLightLevel, 0);
    ResetAudioRate();
}

} // namespace

void StartSystemClock()
{
    vreg_disable_voltage_limit();
    vreg_set_voltage(VoltageCodeFor(Option.CPU_Speed));
    WaitForHardware(10'000);
    SetFlashInterface(Option.CPU_Speed);
    WaitForHardware(kSettleUs);
    SetPll(Option.CPU_Speed);
    SetFlashInterface(Option.CPU_Speed);
    WaitForHardware(kSettleUs);
    SetDerivedClocks(Option.CPU_Speed);
}

bool CanMakeClock(int khz)
{
    return check_sys_clock_khz(khz, nullptr, nullptr, nullptr);
}

int GetCpuSpeed(Text text)
{
    const int khz = getint(text, kMinCpuKhz, kMaxCpuKhz);
    if (khz > kMaxCpuKhzWithPsram && Option.PSRAM_CS_PIN)
        error("CPUSPEED cannot exceed % KHz when PSRAM is enabled", kMaxCpuKhzWithPsram);
    if (!CanMakeClock(khz))
        error("Invalid clock speed");
    return khz;
}

void CPUSpeedRuntime(int khz)
{
    const int old_khz = Option.CPU_Speed;
    if (khz == old_khz)
        return;
    // A faster clock needs its higher voltage beforehand, and a slower one may give it up only
    // afterwards. From 252000 to 378000 kHz the code climbs from 15 to 19 before the switch; on
    // the way back it drops after it.
    if (khz > old_khz)
        StepVoltageFor(khz);
    SwitchRunningClock(old_khz, khz);
    if (khz < old_khz)
        StepVoltageFor(khz);
    Option.CPU_Speed = khz;
    LiveCPUSpeed = khz;
    SetDerivedClocks(khz);
    RetimePeripherals();
}

} // namespace fw
