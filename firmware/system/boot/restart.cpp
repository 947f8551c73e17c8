#include "firmware/system/boot/restart.h"

#include "firmware/sim/chip/registers.h"
#include "firmware/sim/runtime/kept.h"
#include "firmware/sim/sdk/system.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/console/serial_console.h"

namespace fw {

constinit int32_t restart_reason = 0;
constinit bool WatchdogSet = false;
QLN_KEPT constinit int64_t _persistent = 0;

namespace {

constexpr int kFirmwareUpdateBoot = 4;

QLN_KEPT constinit volatile RestartCode _excep_code = RestartCode::None;

} // namespace

RestartCode CurrentRestartCode()
{
    return _excep_code;
}

void SetRestartCode(RestartCode code)
{
    _excep_code = code;
}

void RequestSoftReset(RestartCode code)
{
    _excep_code = code;
    watchdog_enable(1, true);
}

void SoftReset(RestartCode code)
{
    DrainSerialConsole();
    RequestSoftReset(code);
    while (true)
        tight_loop_contents();
}

void StopHardwareWatchdog()
{
    hw_clear_bits(watchdog_ctrl(), kWatchdogEnable);
}

void NoteRestartReason()
{
    const bool by_watchdog = watchdog_caused_reboot();
    if (!by_watchdog)
        _excep_code = RestartCode::None;

    switch (CurrentRestartCode()) {
    case RestartCode::Silent:
    case RestartCode::CommandTimeout:
    case RestartCode::InvalidClock: restart_reason = kReasonRestart; break;
    case RestartCode::BasicWatchdog: restart_reason = kReasonBasicWatchdog; break;
    case RestartCode::HardwareWatchdog: restart_reason = kReasonHardwareWatchdog; break;
    default: restart_reason = chip_reset_reason() | by_watchdog;
    }
    if (rom_get_last_boot_type() == kFirmwareUpdateBoot)
        restart_reason = kReasonFirmwareUpdate;
}

} // namespace fw
