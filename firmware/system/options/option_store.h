// Keeps the option record in flash and builds its factory defaults. Firmware thread only.
#pragma once

#include "firmware/system/options/option_record.h"

namespace fw {

// The factory defaults that other code must recognise or put back.
constexpr int kDefaultCpuKhz = 200000;
constexpr int kDefaultBaudRate = 115200;
constexpr int kDefaultGpsBaudRate = 9600;
constexpr int kDefaultFontCode = 0x01;
constexpr int kDefaultForeground = 0xFFFFFF;
constexpr int kFullBacklight = 100;
constexpr int kDefaultTab = 2;
constexpr int kDefaultModBufferKb = 128;
constexpr int kDefaultKeyRepeat = 44;
constexpr int kDefaultSdSpeed = 12;
constexpr int kDefaultServerTimeoutMs = 5000;
constexpr int kDefaultCountingPins[] = {9, 10, 11, 12}; // GP6 to GP9
constexpr int kDefaultKeyboardClockPin = 11;            // GP8
constexpr int kDefaultKeyboardDataPin = 12;             // GP9
constexpr int kDefaultVgaSyncPin = 21;                  // GP16
constexpr int kDefaultVgaBluePin = 24;                  // GP18

void LoadOptions();
void SaveOptions();

// Changes one field, and saves if that is a change.
template <typename Field>
void StoreOption(Field& field, std::type_identity_t<Field> value)
{
    if (field == value)
        return;
    field = value;
    SaveOptions();
}

// Drops unsaved changes after an error, but keeps the clock speed and the video mode that are in force.
void ReloadOptionsKeepLive();

// Saves, then restarts without a banner so that the drivers come up from the new record.
[[noreturn]] void SaveOptionsAndRestart();

// `Option` as it would be saved: without the speed that CPU SPEED has set.
OptionRecord ConfiguredOptions();

// Saves without renewing the version stamp.
void WriteOptionsToFlash();

// Stores the factory defaults. Unless `keep_devices`, first releases the pins of the SD card, audio and system buses.
void ResetOptions(bool keep_devices);

// The factory defaults for this chip, with the flash size of the live record.
void BuildDefaultOptions(OptionRecord* defaults);

// The test that a record must pass at start-up; one that fails costs the user everything in flash.
bool OptionsValid(const OptionRecord& record);

// FNV-1a of the version text. The record keeps the low 16 bits.
uint32_t hashversion();

// The clock in kHz that CPU SPEED set, 0 for none. It shows in `Option.CPU_Speed` but is never saved, so
// whatever wants to store a new speed clears this first.
extern int LiveCPUSpeed;

} // namespace fw
