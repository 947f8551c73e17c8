// Loading, starting and stopping the chosen board's core library. One is loaded at a time.
#pragma once

#include "host/devices/models/core_link.h"

#include <string>

namespace host {

// The core's firmware has been started, whether or not a program runs on it. Only the bridge asks: the rest asks
// for what it wants done (RebootLoadedFirmware, HasIdleWatch).
inline bool g_CoreRunning = false;

// Why the last LoadCore failed.
inline std::string g_CoreError;

std::string BuildCoreDllPath();
bool CoreDllExists();

// False also while the core of the board that was chosen before still runs.
bool IsChosenCoreRunning();

// True when the chosen board's core is running afterwards. Another board's core is stopped and unloaded first.
bool LoadCore();

// The library stays loaded. This can take up to three seconds.
void StopCore();

// As the reset button does; a program in flash survives.
void RebootCore();

// Since the core was started, rebooted, or sent a line that may reboot it.
int64_t MillisecondsSinceCoreBoot();
void NoteCoreBoot();

// The drive folders, the SD card, the mute switch and whatever the devices add.
void PushHostSettingsToCore();

// After the SD card went in or came out (BoardOptions::sd_inserted), while the core runs.
void SendSdCardToCore();

// What the core's program memory is known to hold, so that an unchanged program is not typed in again.
void RememberProgramInCore(const std::string& program);
void ForgetProgramInCore();
bool IsProgramInCore(const std::string& program);

} // namespace host
