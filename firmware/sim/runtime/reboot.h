// The power cycle as the firmware and the simulated devices see it.
#pragma once

namespace fw {

// The firmware's main function, called after every boot.
void qln_fw_main();

enum class RebootKind { Plain = 0, Watchdog = 1, Fault = 2 };

// Called by the firmware, this does not return. From interrupt work or the host's thread it does, and the firmware
// leaves at its next reboot check.
void host_request_reboot(RebootKind kind);

// The reboot check: leaves for the restart point when a reboot or a stop is pending. Every wait runs it.
void host_check_reset();

// Whether the reboot that started this boot was the watchdog's.
bool host_watchdog_rebooted();
// Whether it followed a hard fault.
bool RebootedByFault();

// True in the firmware's own code; false in interrupt work and on the host's thread.
bool OnFirmwareThread();

// Whether this boot runs on the 48-GPIO package.
bool IsRp2350B();

} // namespace fw
