// Keeps the option record in flash and builds its factory defaults. Firmware thread only.
#pragma once

#include "firmware/system/options/option_record.h"

namespace fw {

void LoadOptions();
void SaveOptions();

// Drops unsaved changes after an error, but keeps the clock speed and the video mode that are in force.
void ReloadOptionsKeepLive();

// Saves, then restarts without a banner so that the drivers come up from the new record.
[[noreturn]] void SaveOptionsAndRestart();

// Writes `Option` as it stands, version stamp included.
void WriteOptionsToFlash();

// Stores the factory defaults. Unless `keep_devices`, first releases the pins of the SD card, audio and system buses.
void ResetOptions(bool keep_devices);

// The factory defaults for this chip, with the flash size of the live record.
void BuildDefaultOptions(OptionRecord* defaults);

// The test that a record must pass at start-up; one that fails costs the user everything in flash.
bool OptionsValid(const OptionRecord& record);

// FNV-1a of the version text. The record keeps the low 16 bits.
uint32_t hashversion();

// The clock in kHz that CPU SPEED set, 0 for none. It shows in `Option.CPU_Speed` but is never saved.
extern int LiveCPUSpeed;

} // namespace fw
