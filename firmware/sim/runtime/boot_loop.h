// The power cycle, as the rest of the runtime drives it. The firmware's own view is reboot.h.
#pragma once

#include <cstdint>

#include "firmware/sim/runtime/reboot.h"

namespace fw {

// The body of the firmware thread: boots the firmware again and again, until a stop is requested.
void boot_loop();

// Any thread.
void SetStopRequested(bool requested);
// True from the end of a boot until the firmware leaves for the restart point.
bool FirmwareIsRunning();
bool RebootOrStopPending();

// For the firmware and its interrupt work: reboots without waiting for a reboot check.
[[noreturn]] void RebootNow(RebootKind kind);

// For the tick, while a reboot or stop is pending: takes a firmware that runs no reboot check to the restart point.
void EnforceOverdueRequest(uintptr_t instruction_pointer);

} // namespace fw
