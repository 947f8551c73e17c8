// The statements that control the running chip: CPU, WATCHDOG and UPDATE FIRMWARE.

#include "firmware/devices/pio/pio_dma.h"
#include "firmware/interpreter/basic.h"
#include "firmware/sim/sdk/system.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/boot/cpu_clock.h"
#include "firmware/system/boot/restart.h"
#include "firmware/system/time/timers.h"

#include <algorithm>

namespace fw {

namespace {

constexpr int kMaxHardwareWatchdogMs = 8331;

// CPU SPEED kHz
void CpuSpeed(Text text)
{
    // The speed is checked first, so a bad one is reported even while PIO is in use. PIO programs
    // are timed by the system clock, and a change would alter their signals.
    const int khz = GetCpuSpeed(text);
    if (UserPIOActive())
        error("Invalid while PIO in use");
    CPUSpeedRuntime(khz);
}

// CPU RESTART
void CpuRestart(Text /*text*/)
{
    WaitForHardware(10'000);
    SoftReset();
}

// CPU SLEEP seconds
void CpuSleep(Text text)
{
    // Keeps the product within 64 bits when it becomes a whole number of microseconds.
    constexpr double kLongestSleepUs = 0x1p62;
    const double seconds = Arguments(text, 3).Number(0);
    // Written this way round so that NaN is refused along with zero and negative periods.
    if (!(seconds > 0))
        error("Invalid period");
    sleep_us(std::min(seconds * 1e6, kLongestSleepUs));
}

// WATCHDOG HW OFF | milliseconds
void HardwareWatchdog(Text text)
{
    // The prompt leaves a HardwareWatchdog restart code in place, so OFF has to clear it here.
    if (checkstring(text, "OFF")) {
        StopHardwareWatchdog();
        SetRestartCode(RestartCode::None);
    } else {
        StartHardwareWatchdog(getint(text, 1, kMaxHardwareWatchdogMs));
    }
}

} // namespace

void cmd_cpu()
{
    static constexpr Subcommand kForms[] = {{"SPEED", CpuSpeed}, {"RESTART", CpuRestart}, {"SLEEP", CpuSleep}};
    DispatchSubcommand(cmdline, kForms);
}

// WATCHDOG [HW] OFF | milliseconds
void cmd_watchdog()
{
    // HW is tested first, because the plain forms below set only the software timer.
    if (const Text text = checkstring(cmdline, "HW")) {
        HardwareWatchdog(text);
    } else if (checkstring(cmdline, "OFF")) {
        WDTimer = 0;
    } else {
        const int64_t milliseconds = getinteger(cmdline);
        if (milliseconds < 1)
            SyntaxError();
        // Longer times are capped, not wrapped: 5000000000 becomes 4294967295 ms, about 49 days.
        WDTimer = std::min<int64_t>(milliseconds, UINT32_MAX);
    }
}

// UPDATE FIRMWARE
void cmd_update()
{
    // Leaves the firmware for the chip's USB boot loader.
    rom_reset_usb_boot(0, 0);
}

} // namespace fw
