// Restarts of the firmware, and what it remembers across them.
#pragma once

#include <cstdint>

namespace fw {

// Left in `_excep_code` to tell the next start why it happened.
enum class RestartCode : uint32_t {
    None = 0,
    PresetDetected = 9988, // as FlashReset, but with the banner
    FlashReset = 9989,     // drive A: is formatted, unless the flash map is fixed
    ClockTrial = 9990,     // still there at the next start if the new clock did not work
    InvalidClock = 9991,
    HardwareWatchdog = 9992,
    Silent = 9993,
    OptionsReset = 9994, // the option record was damaged: the defaults replace it, and the boot says so
    CommandTimeout = 9995,
    BasicWatchdog = 9998,
};

[[noreturn]] void SoftReset(RestartCode code = RestartCode::Silent);

// The same for interrupt work, which cannot leave: it returns, and the firmware thread restarts.
void RequestSoftReset(RestartCode code);

RestartCode CurrentRestartCode();
void SetRestartCode(RestartCode code);

// Why the firmware started: the chip's reset bits, or one of these.
enum RestartReason : int32_t {
    kReasonRestart = -1,
    kReasonBasicWatchdog = -2,
    kReasonHardwareWatchdog = -3,
    kReasonFirmwareUpdate = -4,
};
extern int32_t restart_reason;

// KX.WATCHDOG: a watchdog or a firmware update caused this start.
extern bool WatchdogSet;

// Stops the chip's watchdog (WATCHDOG HW).
void StopHardwareWatchdog();

// SAVE PERSISTENT's value, which outlasts restarts.
extern int64_t _persistent;

// For start-up: sets `restart_reason`, and drops a restart code that no watchdog restart handed over.
void NoteRestartReason();

} // namespace fw
