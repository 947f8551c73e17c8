#include "firmware/system/options/option_store.h"

#include "firmware/graphics/panels/panel_table.h"
#include "firmware/usb/usb.h"
#include "firmware/video/video.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/storage/flash/flash_writer.h"
#include "firmware/system/boot/chip.h"
#include "firmware/system/boot/restart.h"
#include "firmware/system/options/option_pins.h"

#include <cstring>
#include <string_view>

namespace fw {

constinit OptionRecord Option = {};
constinit uint8_t OptionVResreserved = 0;
constinit int LiveCPUSpeed = 0;

namespace {

const OptionRecord& SavedOptions()
{
    return *reinterpret_cast<const OptionRecord*>(flash_option_contents);
}

void SetCommonDefaults(OptionRecord& record)
{
    record.Magic = kEdition.option_magic;
    record.ProgFlashSize = kSlotSize;
    record.VersionHash = hashversion();
    record.Tab = kDefaultTab;
    record.Height = kDefaultConsoleLines;
    record.Width = kDefaultConsoleColumns;
    record.DefaultFont = kDefaultFontCode;
    record.DefaultFC = kDefaultForeground;
    record.BackLightLevel = kFullBacklight;
    record.Baudrate = kDefaultBaudRate;
    record.ColourCode = 1;
    record.CPU_Speed = kDefaultCpuKhz;
    record.RepeatStart = 600;
    record.RepeatRate = 150;
    record.repeat = kDefaultKeyRepeat;
    record.numlock = 1;
    record.AUDIO_SLICE = kNoAudioSlice;
    record.SDspeed = kDefaultSdSpeed;
    record.LCDVOP = 0xB1;
    record.INT1pin = kDefaultCountingPins[0];
    record.INT2pin = kDefaultCountingPins[1];
    record.INT3pin = kDefaultCountingPins[2];
    record.INT4pin = kDefaultCountingPins[3];
    record.VGA_HSYNC = kDefaultVgaSyncPin;
    record.VGA_BLUE = kDefaultVgaBluePin;
    record.AllPins = !rp2350a;
}

void SetVideoDefaults(OptionRecord& record)
{
    record.DISPLAY_CONSOLE = 1;
    record.DISPLAY_TYPE = kMode1;
    record.X_TILE = 80;
    record.Y_TILE = 40;
    record.Resolution = 2; // 640 x 480
    record.CPU_Speed = 315000;
    if constexpr (kEdition.has_hdmi) {
        record.HDMIclock = 2;
        record.HDMId1 = 6;
        record.HDMId2 = 4;
    }
    if constexpr (!kEdition.has_usb_host) {
        record.KEYBOARD_CLOCK = kDefaultKeyboardClockPin;
        record.KEYBOARD_DATA = kDefaultKeyboardDataPin;
        record.KeyboardConfig = kKeyboardUS;
    }
}

void SetEditionDefaults(OptionRecord& record)
{
    if constexpr (kEdition.has_network) {
        record.ServerResponceTime = kDefaultServerTimeoutMs;
    } else {
        record.heartbeatpin = 43; // GP25
        record.NoHeartbeat = kEdition.is_rp2350;
    }
    if constexpr (kEdition.has_usb_host) {
        record.SerialConsole = 2;
        record.SerialTX = 11; // GP8
        record.SerialRX = 12; // GP9
        record.USBKeyboard = kKeyboardUS;
    }
    if constexpr (kEdition.has_video) {
        SetVideoDefaults(record);
    } else {
        record.TOUCH_XSCALE = 1;
        record.TOUCH_YSCALE = 1;
        record.SSD_RESET = kEdition.has_usb_host ? 0 : -1;
    }
}

} // namespace

bool IsSlatewise()
{
    return std::string_view(Option.platform) == "Slatewise";
}

uint32_t hashversion()
{
    uint32_t hash = 0x811C9DC5;
    for (const char c : std::string_view(kFirmwareVersion))
        hash = (hash ^ c) * 16777619;
    return hash;
}

bool OptionsValid(const OptionRecord& record)
{
    const bool tab_valid = record.Tab == 2 || record.Tab == 3 || record.Tab == 4 || record.Tab == 8;
    return record.Magic == kEdition.option_magic && record.ProgFlashSize == kSlotSize && tab_valid &&
           record.Baudrate != 0 && record.Autorun >= 0 && record.Autorun <= kAutorunProgram &&
           record.CPU_Speed >= kMinCpuKhz && record.CPU_Speed <= kMaxCpuKhz &&
           (record.LIBRARY_FLASH_SIZE == 0 || record.LIBRARY_FLASH_SIZE == kSlotSize);
}

void LoadOptions()
{
    Option = SavedOptions();
    OptionVResreserved = Option.VResreserved;
    if constexpr (kEdition.has_on_screen_keyboard) {
        if (OSK_IsUserDisabled())
            OptionVResreserved = 0;
    }
}

void ReloadOptionsKeepLive()
{
    const OptionRecord live = Option;
    LoadOptions();
    if (LiveCPUSpeed)
        Option.CPU_Speed = LiveCPUSpeed;
    if constexpr (kEdition.has_hdmi) {
        if (HDMIres >= 0 && HDMIres != Option.Resolution) {
            Option.Resolution = HDMIres;
            Option.DefaultFont = live.DefaultFont;
            Option.Height = live.Height;
            Option.Width = live.Width;
        }
    }
}

OptionRecord ConfiguredOptions()
{
    OptionRecord record = Option;
    if (LiveCPUSpeed)
        record.CPU_Speed = SavedOptions().CPU_Speed;
    return record;
}

void WriteOptionsToFlash()
{
    const OptionRecord record = ConfiguredOptions();

    // All the waiting comes first, so that a reset during it does not find the sector erased.
    WaitForHardware(110'000);
    disable_interrupts_zedu();
    safe_flash_range_erase(kOptionsOffset, kFlashSectorSize);
    safe_flash_range_program(kOptionsOffset, &record, sizeof record);
    enable_interrupts_zedu();
}

void SaveOptions()
{
    Option.VersionHash = hashversion();
    WriteOptionsToFlash();
}

void SaveOptionsAndRestart()
{
    SaveOptions();
    SoftReset(RestartCode::Silent);
}

void BuildDefaultOptions(OptionRecord* defaults)
{
    const uint32_t flash_size = Option.FlashSize;
    std::memset(defaults, 0, sizeof *defaults);
    SetCommonDefaults(*defaults);
    SetEditionDefaults(*defaults);
    defaults->FlashSize = flash_size;
}

void ResetOptions(bool keep_devices)
{
    if (!keep_devices) {
        disable_sd();
        disable_audio();
        disable_systemi2c();
        disable_systemspi();
    }
    BuildDefaultOptions(&Option);
    LiveCPUSpeed = 0;
    Option.FlashSize = FlashSizeDetect();
    SaveOptions();
    WaitForHardware(250'000);
}

bool FlashLibraryStored()
{
    return Option.LIBRARY_FLASH_SIZE == kEdition.slot_size;
}

} // namespace fw
