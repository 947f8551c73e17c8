// KX.INFO about the chip, its memory and the running program.

#include "firmware/interpreter/numeric_functions.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/line_index.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/stream/stream.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/chip/systick.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/interpreter/program/flash_map.h"
#include "firmware/system/boot/chip.h"
#include "firmware/system/boot/cpu_clock.h"
#include "firmware/system/boot/restart.h"
#include "firmware/system/boot/stack_check.h"
#include "firmware/system/edition_steps.h"
#include "firmware/system/info/info_tables.h"
#include "firmware/system/memory/csub_hooks.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/time/clock.h"
#include "firmware/system/time/timers.h"

#include <cstdio>
#include <cstdlib>

namespace fw {

namespace {

// The firmware takes nothing from the C library's heap, and the PC's figures would mean nothing to a program.
constexpr int kCHeapSize = 0x1000;
constexpr int kCHeapUsed = 0;

const char* BootReasonName()
{
    switch (restart_reason) {
    case kReasonRestart: return "Restart";
    case kReasonBasicWatchdog: return "S/W Watchdog";
    case kReasonHardwareWatchdog: return "H/W Watchdog";
    case kReasonFirmwareUpdate: return "Firmware update";
    default: break;
    }
    static constexpr KeywordValue<int> kResetBits[] = {
        {"Power On", 16}, {"Brown Out", 17}, {"Reset Switch", 18}, {"Debug", 19}, {"Debug", 21}};
    for (const auto& [name, bit] : kResetBits) {
        if (restart_reason >> bit & 1)
            return name;
    }
    return nullptr;
}

void BootReason(Text /*text*/)
{
    char unknown[32];
    std::snprintf(unknown, sizeof unknown, "Unknown code %X", restart_reason);
    const char* name = BootReasonName();
    ReturnString(name ? name : unknown);
}

// The file that the program was loaded from, as its header line has it; empty when it was not.
std::string_view ProgramFileName()
{
    constexpr int kHeaderMarkSize = 2;
    return HasHeaderLine(ProgMemory) ? TextView(SkipLineHeader(ProgMemory) + kHeaderMarkSize) : "";
}

void CurrentFile(Text /*text*/)
{
    const std::string_view name = ProgramFileName();
    ReturnString(name.empty() ? "NONE" : name);
}

void CurrentPath(Text /*text*/)
{
    const std::string_view name = ProgramFileName();
    const size_t slash = name.rfind('/');
    ReturnString(name.empty() ? "NONE" : name.substr(0, slash == std::string_view::npos ? 1 : slash + 1));
}

void CurrentLine(Text /*text*/)
{
    if (InProgramMemory(CurrentLinePtr))
        ReturnDigits(OwnLineNumber(CurrentLinePtr));
    else
        ReturnString(CurrentLinePtr ? "LIBRARY" : "UNKNOWN");
}

void CompilerStatus(Text /*text*/)
{
    if constexpr (kEdition.has_compiler)
        ReturnString(RBStatus());
}

constexpr Subcommand kRows[] = {
    {"AUTORUN", [](Text) { ReturnString(Option.Autorun ? "On" : "Off"); }},
    {"BOOT", BootReason},
    {"CALLTABLE", [](Text) { ReturnAddress(CallTableAddress()); }},
    {"CHEAPMAX", [](Text) { ReturnInteger(kCHeapUsed); }},
    {"CHEAPTOTAL", [](Text) { ReturnInteger(kCHeapSize); }},
    {"COMPILE", OnlyIf(kEdition.has_compiler, CompilerStatus)},
    {"CPUSPEED", [](Text) { ReturnDigits(Option.CPU_Speed * int64_t{1000}); }},
    {"CURRENT", CurrentFile},
    {"DEBUG", [](Text) { ReturnInteger(std::abs(int64_t(time_us_64()) - mSecTimer * 1000)); }},
    {"DEVICE", [](Text) { ReturnString(DeviceName()); }},
    {"ERRMSG", [](Text) { ReturnString(KXErrMsg); }},
    {"ERRNO", [](Text) { ReturnInteger(KXerrno); }},
    {"FLASH ADDRESS", [](Text slot) { ReturnAddress(ImageSlotAddress(getint(slot, 1, kEdition.image_slots))); }},
    {"FLASH", [](Text) { ReturnInteger(FlashLoad); }},
    {"FLASHTOP", [](Text) { ReturnInteger(kFlashTopOffset); }},
    {"HEAP", [](Text) { ReturnInteger(FreeSpaceOnHeap()); }},
    {"HEAPEND", [](Text) { ReturnInteger(heapend); }},
    {"ID", [](Text) { ReturnString(id_out); }},
    {"LINE", CurrentLine},
    {"MAX GP", [](Text) { ReturnInteger(HighestGpio()); }},
    {"MAX VARS", [](Text) { ReturnInteger(kVariableSlots); }},
    {"MODBUFF ADDRESS", [](Text) { ReturnAddress(FlashAddress(ModBuffStart)); }},
    {"OPTION", OptionInfo},
    {"PATH", CurrentPath},
    {"PERSISTENT", [](Text) { ReturnInteger(_persistent); }},
    {"PLATFORM", [](Text) { ReturnString(Option.platform); }},
    {"PROGRAM", [](Text) { ReturnAddress(ProgMemory); }},
    {"PSRAM SIZE", [](Text) { ReturnInteger(PSRAMsize); }},
    {"STACK", [](Text) { ReturnAddress(__builtin_frame_address(0)); }},
    {"STACKPEAK", [](Text) { ReturnInteger(StackPeakBytes()); }},
    {"SYSTEM HEAP", [](Text) { ReturnInteger(kCHeapSize - kCHeapUsed); }},
    {"SYSTICK", [](Text) { ReturnInteger(qln_systick().cvr); }},
    {"UPTIME", [](Text) { ReturnFloat(UptimeUs() / 1e6); }},
    {"VALID CPUSPEED", [](Text khz) { ReturnInteger(CanMakeClock(getint(khz, kMinCpuKhz, kMaxCpuKhz))); }},
    {"VARCNT", [](Text) { ReturnInteger(VariableCount()); }},
    {"VERSION", [](Text) { ReturnFloat(FirmwareVersionNumber()); }},
};

} // namespace

constinit const InfoTable kSystemInfo = kRows;

} // namespace fw
