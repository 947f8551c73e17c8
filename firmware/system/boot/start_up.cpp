// The firmware's main function: from a chip that has just been reset to the prompt.

#include "firmware/devices/buses/rtc.h"
#include "firmware/devices/keyboard/i2c_keyboards.h"
#include "firmware/devices/keyboard/ps2_keyboard.h"
#include "firmware/devices/keyboard/ps2_mouse.h"
#include "firmware/devices/pins/analogue.h"
#include "firmware/devices/pins/external_io.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/devices/pwm/backlight.h"
#include "firmware/devices/startup/psram.h"
#include "firmware/devices/startup/radio_pins.h"
#include "firmware/devices/startup/reserved_io.h"
#include "firmware/devices/touch/touch_panel.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/gui/controls.h"
#include "firmware/graphics/memory/memory_display.h"
#include "firmware/graphics/panels/i2c_panel.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/graphics/panels/panels.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/heap_layout.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/run_state.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/interpreter/stream/stream.h"
#include "firmware/interpreter/variable_store.h"
#include "firmware/network/network.h"
#include "firmware/sim/runtime/reboot.h"
#include "firmware/sim/sdk/adc.h"
#include "firmware/sim/sdk/clocks.h"
#include "firmware/sim/sdk/system.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/sound/sound.h"
#include "firmware/storage/files/drives.h"
#include "firmware/storage/flash/flash_writer.h"
#include "firmware/storage/programs/program_store.h"
#include "firmware/system/boot/chip.h"
#include "firmware/system/boot/cpu_clock.h"
#include "firmware/system/boot/prompt.h"
#include "firmware/system/boot/restart.h"
#include "firmware/system/boot/stack_check.h"
#include "firmware/system/console/console.h"
#include "firmware/system/console/serial_console.h"
#include "firmware/system/edition_steps.h"
#include "firmware/system/memory/csub_hooks.h"
#include "firmware/system/options/board_presets.h"
#include "firmware/system/options/option_store.h"
#include "firmware/system/time/timers.h"
#include "firmware/usb/usb.h"
#include "firmware/video/rgb222_display.h"
#include "firmware/video/rgb332_panels.h"
#include "firmware/video/video.h"

#include <algorithm>

namespace fw {

namespace {

constexpr uint32_t kUsbClockHz = 48'000'000;
constexpr uint32_t kGuiControlSize = sizeof(GuiControl);
constexpr uint64_t kOneSecondUs = 1'000'000;

// --- The chip. Nothing here can raise an error or print.

void IdentifyChip()
{
    if constexpr (kEdition.is_rp2350)
        rp2350a = package_select() & 1;
    zedu_get_unique_board_id_string(id_out, sizeof id_out);
}

bool HoldsNoOptions()
{
    return std::all_of(flash_option_contents, flash_option_contents + sizeof(OptionRecord),
                       [](uint8_t byte) { return byte == kErasedByte; });
}

// A damaged record costs the options alone: the stored program, the slots, the library and the saved variables stay.
// The library is known only by its record, so the damaged one's word for it is kept while the image there is whole.
[[noreturn]] void ResetDamagedOptions()
{
    const OptionRecord damaged = Option;
    ResetOptions(true);
    if (damaged.LIBRARY_FLASH_SIZE == kSlotSize && LibraryImageValid(flash_libmemory)) {
        Option.LIBRARY_FLASH_SIZE = kSlotSize;
        Option.LibraryStamp = damaged.LibraryStamp;
        SaveOptions();
    }
    SoftReset(RestartCode::OptionsReset);
}

void LoadValidOptions()
{
    LoadOptions();
    if (!OptionsValid(Option)) {
        if (!HoldsNoOptions())
            ResetDamagedOptions();
        // A new board's flash.
        ResetAllFlash();
        SoftReset(RestartCode::FlashReset);
    }
    StoreOption(Option.FlashSize, FlashSizeDetect());
    if (Option.VGA_HSYNC == 0) {
        Option.VGA_BLUE = kDefaultVgaBluePin;
        StoreOption(Option.VGA_HSYNC, kDefaultVgaSyncPin);
    }
    if (!rp2350a)
        StoreOption(Option.AllPins, 1);

    // A program that faults would otherwise be started again for ever.
    if (RebootedByFault() && !Option.NoReset)
        StoreOption(Option.Autorun, 0);
}

// A clock that does not work never gets to put the restart code back, and the watchdog starts the chip again.
void TryConfiguredClock()
{
    const RestartCode code = CurrentRestartCode();
    if (code == RestartCode::ClockTrial) {
        StoreOption(Option.CPU_Speed, kDefaultCpuKhz);
        SoftReset(RestartCode::InvalidClock);
    }
    SetRestartCode(RestartCode::ClockTrial);
    watchdog_enable(1000, true);
    StartSystemClock();
    if (clock_get_hz(clk_usb) != kUsbClockHz) {
        ResetAllFlash();
        SoftReset(RestartCode::InvalidClock);
    }
    StopHardwareWatchdog();
    SetRestartCode(code);
}

void StartPsram()
{
    if (!Option.PSRAM_CS_PIN)
        return;
    PSRAMpin = GpioOf(Option.PSRAM_CS_PIN);
    psram_setup();
    if (psram_size() > kPsramReservedSize)
        PSRAMsize = psram_size() - kPsramReservedSize;
    else if (!psram_not_responding())
        StoreOption(Option.PSRAM_CS_PIN, 0);
}

// The block lies above the heap's spare page.
uint8_t* TakeFromTopOfHeap(uint32_t size)
{
    heap_memory_size -= (size + kPageSize - 1) / kPageSize * kPageSize;
    return AllMemory + heap_memory_size + kPageSize;
}

void LayOutMemory()
{
    SetFlashMap();
    m_alloc(MemoryReset::MainHeap);
    LibMemory = flash_libmemory;
    if (IsVirtualDisplay(Option.DISPLAY_TYPE))
        FRAMEBUFFER = TakeFromTopOfHeap(kVirtualDisplayBytes);
    if (Option.MaxCtrls)
        UseGuiControlTable(TakeFromTopOfHeap(Option.MaxCtrls * kGuiControlSize));
    InitVarSlots();
    InitHeap(true);
}

// --- The devices and the interpreter

void StartAdc()
{
    adc_init();
    adc_set_temp_sensor_enabled(true);
    SetADCFreq(kDefaultAdcRate);
}

void ApplyDisplayOptions()
{
    gui_fcolour = PromptFC = Option.DefaultFC;
    gui_bcolour = PromptBC = Option.DefaultBC;
    DISPLAY_TYPE = Option.DISPLAY_TYPE;
}

// A terminal needs this long to open the port, and would miss the banner.
void WaitForTerminal()
{
    WaitForHardware(kOneSecondUs);
}

void StartPanel()
{
    InitDisplaySSD();
    InitDisplaySPI(false);
    InitDisplayI2C(false);
    InitDisplayVirtual();
    InitDisplay222();
    InitDisplayMem332();
}

void StartBacklights()
{
    if (Option.BackLightLevel)
        setBacklight(Option.BackLightLevel, 0);
    if (IsSlatewise()) {
        set_lcd_backlight(Option.BACKLIGHT_LCD);
        set_kbd_backlight(Option.BACKLIGHT_KBD);
    }
}

void StartMouse()
{
    clearrepeat();
    initMouse0(0);
}

// --- The greeting

// What was typed while the board started is dropped, but the break key among it stays pressed: it is the way out of
// an autorun program that restarts the board before it reads the console (the prompt's start honours it).
void PrepareTerminal()
{
    do {
        DiscardConsoleInput();
        PollUsbConsole();
    } while (kbhitConsole() > 0);
    SSPrintString("\33[?7h"); // wrap at the right margin
}

void SelectAutorunProgram()
{
    if (Option.Autorun >= 1 && Option.Autorun <= kFlashSlots)
        ProgMemory = ImageSlotAddress(Option.Autorun);
    if (*ProgMemory == kLineStart)
        ClearVars(0);
    else
        ClearProgram(true);
}

bool BannerIsDue()
{
    switch (CurrentRestartCode()) {
    case RestartCode::FlashReset:
    case RestartCode::InvalidClock:
    case RestartCode::CommandTimeout:
    case RestartCode::BasicWatchdog:
    case RestartCode::HardwareWatchdog: return false;
    default: return Option.Autorun ? *ProgMemory != kLineStart : CurrentRestartCode() != RestartCode::Silent;
    }
}

void ReportRestart()
{
    if (BannerIsDue()) {
        PrintBanner();
        KXPrintString("Running on a board simulated by Quillon\r\n\r\n");
    }
    switch (CurrentRestartCode()) {
    case RestartCode::InvalidClock: KXPrintString("\r\nInvalid clock speed - reset to default\r\n"); break;
    case RestartCode::OptionsReset: KXPrintString("\r\nOptions were damaged and have been erased\r\n"); break;
    case RestartCode::CommandTimeout: KXPrintString("\r\nCommand timeout\r\n"); break;
    case RestartCode::BasicWatchdog: KXPrintString("\r\nKestrel Watchdog timeout\r\n"); break;
    case RestartCode::HardwareWatchdog:
        KXPrintString("\r\nHW Watchdog timeout\r\n");
        SetRestartCode(RestartCode::None);
        break;
    default: break;
    }
    if (restart_reason == kReasonFirmwareUpdate)
        KXPrintString("\rFirmware updated\r\n");
    WatchdogSet = restart_reason == kReasonBasicWatchdog || restart_reason == kReasonHardwareWatchdog ||
                  restart_reason == kReasonFirmwareUpdate;
}

void DisableMissingDevices()
{
    if (Option.RTC && RtcNotFound()) {
        StoreOption(Option.RTC, 0);
        KXPrintString("RTC not found, OPTION RTC AUTO disabled\r\n");
    }
    if (I2CKeyboardNotFound()) {
        StoreOption(Option.KeyboardConfig, kNoKeyboard);
        KXPrintString("I2C Keyboard not found, OPTION KEYBOARD disabled\r\n");
    }
}

// Mounts drive A: and counts the boot there.
void updatebootcount()
{
    constexpr uint32_t kSupplyCameUp = 3 << 16; // power on, or a brown-out
    if (restart_reason > 0 && (restart_reason & kSupplyCameUp))
        WaitForHardware(kOneSecondUs);

    const RestartCode code = CurrentRestartCode();
    const bool layout_is_new = code == RestartCode::FlashReset || code == RestartCode::PresetDetected;
    const bool format = layout_is_new && !FixedFlashMap;
    if (format)
        KXPrintString("Formatting the A: drive\r\n");
    ResetFlashStorage(format);
    if (layout_is_new)
        SetRestartCode(RestartCode::None);
}

void ReportPsram()
{
    if (PSRAMsize)
        KXPrintf("Total of %u Mbytes PSRAM available\r\n", PSRAMsize >> 20);
    else if (Option.PSRAM_CS_PIN)
        KXPrintString("PSRAM not responding: disabled until the next restart\r\n");
}

// In order. An error in one of these is reported and the rest still run, so that no option can lock the user out.
constexpr Step kStartUpSteps[] = {
    StartAdc,
    DetectBoard,
    InitReservedIO,
    ClearExternalIO,
    OnlyIf(kHasRadioPins, InitCYW43PIO),
    ApplyDisplayOptions,
    OnlyIf(kEdition.has_compiler, ApplyCompileOption),
    WaitForTerminal,
    OnlyIf(!kEdition.has_usb_host, initKeyboard),
    InitBasic,
    OnlyIf(kEdition.has_panels, StartPanel),
    OnlyIf(kEdition.has_video || kEdition.has_buffered_panels, StartVideo),
    OnlyIf(kEdition.has_panels, InitTouch),
    StartBacklights,
    OnlyIf(kEdition.has_usb_host, StartUsbHost),
    PrepareTerminal,
    DiscardDamagedPrograms,
    SelectAutorunProgram,
    ReportRestart,
    DisableMissingDevices,
    updatebootcount,
    StartMouse,
    OnlyIf(kEdition.has_psram, ReportPsram),
    OnlyIf(kHasRadioPins, CYW43PinsReport),
    StartI2sAudio,
    OnlyIf(kEdition.has_network, StartRadio),
};

} // namespace

void qln_fw_main()
{
    StackPaintCore0();
    InstallCallTable();
    NoteRestartReason();
    IdentifyChip();
    LoadValidOptions();
    TryConfiguredClock();
    if constexpr (kEdition.has_psram)
        StartPsram();
    LayOutMemory();
    StartSerialConsole();
    StartTick();

    for (const Step step : kStartUpSteps) {
        if (step)
            RunCatchingErrors(step);
    }
    RunPromptLoop();
}

} // namespace fw
