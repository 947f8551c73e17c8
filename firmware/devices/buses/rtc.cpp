// RTC GETTIME | SETTIME | GETREG | SETREG, and the reads that start-up and the background make.
//
// Three chip layouts are known. The first address that acknowledges a write decides which one is used. Values are BCD.
#include "firmware/devices/buses/rtc.h"

#include <array>
#include <cstring>

#include "common/text/ascii.h"

#include "firmware/devices/buses/i2c_bus.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/interpreter/subcommands.h"
#include "firmware/interpreter/variables.h"
#include "firmware/devices/buses/wii_controllers.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/time/clock.h"
#include "firmware/system/time/routine_checks.h"
#include "firmware/system/time/timers.h"

namespace fw {
namespace {

// Reads and sets a clock chip on the system I2C bus and copies its time to the system clock. Each
// operation starts with RtcDetect, which points active_rtc at the layout of the chip that
// answered; the code after it relies on that pointer. RtcGetTime is the read shared by the
// commands and outside callers: it restarts clocktimer and either notes a failure in noRTC or
// reports it. All transfers here leave KX.I2C alone.
struct RtcLayout {
    uint32_t id;
    uint8_t address;
    uint8_t first_register;
    uint8_t second, minute, hour, day, month, year; // places within the block read
    uint8_t length;
    uint8_t reserved[3];
};
// 4 + 1 + 1 + 6 + 1 + 3 bytes make 16; a field added without shrinking the reserved bytes stops
// the build.
static_assert(sizeof(RtcLayout) == 16);

// The order is the order of probing. Places count from first_register, so the month of the second
// layout, place 5, is register 7. Each layout leaves one place unread: 3 in the first and third, 4
// in the second.
constexpr std::array<RtcLayout, 3> rtc_configs = {{
    {1, 0x68, 0x00, 0, 1, 2, 4, 5, 6, 7, {}},
    {2, 0x51, 0x02, 0, 1, 2, 3, 5, 6, 7, {}},
    {3, 0x52, 0x00, 0, 1, 2, 4, 5, 6, 7, {}},
}};
// Compared with the id, not with the index in the table.
constexpr int kLayoutWithControlRegisters = 2;

// One hour after a failed read, and 24 hours after a good one.
constexpr uint32_t kRetryMs = 3'600'000;
constexpr uint32_t kRereadMs = 86'400'000;
constexpr int kGetTimeAttempts = 5;

constinit const RtcLayout* active_rtc = nullptr;
constinit bool noRTC = false;

bool RtcDetect()
{
    // Cleared first, so that a failed search cannot leave the layout of a chip found earlier.
    active_rtc = nullptr;
    for (const RtcLayout& layout : rtc_configs) {
        const uint8_t start = 0;
        if (GeneralSend(layout.address, 1, &start, false) == kI2cOk) {
            active_rtc = &layout;
            return true;
        }
    }
    return false;
}

[[noreturn]] void NotResponding()
{
    StandardError(Err::RtcNotResponding);
}

// In a program the failure stops it; at the prompt it is only said, and only when the user asked for a clock.
void ReportFailure()
{
    if (CurrentLinePtr)
        NotResponding();
    if (Option.RTC)
        KXPrintString("RTC not responding\r\n");
}

void RequireSystemI2c()
{
    if (!HasSystemI2c())
        error("SYSTEM I2C not configured");
}

int FromBcd(uint8_t value, uint8_t tens_mask)
{
    // The mask drops flag bits that share the byte with the tens: 0xD9 with mask 0x70 gives 9 + 5
    // * 10 = 59.
    return (value & 0x0F) + ((value & tens_mask) >> 4) * 10;
}

uint8_t ToBcd(int value)
{
    // 59 becomes 0x59. The value must lie between 0 and 99 to fit two digits.
    return static_cast<uint8_t>(value / 10 << 4 | value % 10);
}

bool ReadClock()
{
    if (!RtcDetect())
        return false;
    uint8_t block[24] = {};
    // Staged only after RtcDetect, whose probe overwrites the same buffer. The probe also sets the
    // bus status to 0, which DoRtcI2C itself does not do.
    I2C_Send_Buffer[0] = active_rtc->first_register;
    if (!DoRtcI2C(active_rtc->address, 1, 0, nullptr) || !DoRtcI2C(active_rtc->address, 0, active_rtc->length, block))
        return false;
    const int second = FromBcd(block[active_rtc->second], 0x70);
    const int minute = FromBcd(block[active_rtc->minute], 0x70);
    const int hour = FromBcd(block[active_rtc->hour], 0x30);
    const int day = FromBcd(block[active_rtc->day], 0x30);
    // The month has a single tens bit, so 0x12 gives 12 and the bits above it are ignored.
    const int month = (block[active_rtc->month] & 0x0F) + (block[active_rtc->month] & 0x10 ? 10 : 0);
    const int year = 2000 + FromBcd(block[active_rtc->year], 0xF0);
    set_time_epoch(get_epoch(year, month, day, hour, minute, second), true);
    return true;
}

struct ClockFields {
    int year, month, day, hour, minute, second;
};

// dd-mm-yy hh:mm[:ss] or dd-mm-yyyy hh:mm[:ss], with '/' allowed for '-'. The fields get the numeric form's ranges.
ClockFields ParseClockText(std::string_view text)
{
    const auto digit_pair = [&](size_t at) {
        // The length is tested before either character is read, so a text that is cut short ends
        // in the format error.
        if (at + 1 >= text.size() || !common::IsDigit(text[at]) || !common::IsDigit(text[at + 1]))
            error("Date/time format");
        return (text[at] - '0') * 10 + text[at + 1] - '0';
    };
    const bool separator = text.size() > 2 && (text[2] == '-' || text[2] == '/');
    // The place of the first colon tells the two forms apart: "05-03-24 14:30" has it at 11,
    // "05-03-2024 14:30" at 13.
    const bool short_year = text.size() > 11 && text[11] == ':';
    const bool long_year = text.size() > 13 && text[13] == ':';
    if (!separator || (!short_year && !long_year))
        error("Date/time format");
    const size_t time_at = short_year ? 9 : 11;
    ClockFields fields{};
    fields.day = digit_pair(0);
    fields.month = digit_pair(3);
    // The long form skips the century, so both 24 and 2024 give 24.
    fields.year = digit_pair(short_year ? 6 : 8);
    fields.hour = digit_pair(time_at);
    fields.minute = digit_pair(time_at + 3);
    // Without a colon after the minutes the seconds are 0.
    fields.second = time_at + 5 < text.size() && text[time_at + 5] == ':' ? digit_pair(time_at + 6) : 0;
    const auto in_range = [](int value, int low, int high) { return value >= low && value <= high; };
    if (!in_range(fields.month, 1, 12) || !in_range(fields.day, 1, 31) || !in_range(fields.hour, 0, 23) ||
        !in_range(fields.minute, 0, 59) || !in_range(fields.second, 0, 59))
        error("Date/time format");
    return fields;
}

ClockFields NumericClockFields(const Arguments& args)
{
    ClockFields fields{};
    // Takes 24 and 2024 alike, both as 24.
    fields.year = static_cast<int>(args.Int(0, 0, 2099) % 100);
    fields.month = static_cast<int>(args.Int(1, 1, 12));
    fields.day = static_cast<int>(args.Int(2, 1, 31));
    fields.hour = static_cast<int>(args.Int(3, 0, 23));
    fields.minute = static_cast<int>(args.Int(4, 0, 59));
    fields.second = static_cast<int>(args.Int(5, 0, 59));
    return fields;
}

// GETTIME
void RtcGetTimeCommand(Text text)
{
    checkend(text);
    // RtcGetTime sets this flag on a quiet failure but does not clear it on success, so the test
    // in the loop depends on starting from false.
    noRTC = false;
    for (int attempt = 0; attempt < kGetTimeAttempts; ++attempt) {
        // The Wii controllers use the same bus, so their read has to finish before the clock is
        // addressed.
        while (WiiReadInProgress())
            routinechecks();
        RtcGetTime(true);
        if (!noRTC)
            return;
    }
    ReportFailure();
}

// SETTIME year, month, day, hour, minute, second | SETTIME text
void RtcSetTime(Text text)
{
    // Six arguments and five commas make 11 items.
    const Arguments args(text, 11);
    ClockFields fields{};
    if (args.size() == 1)
        fields = ParseClockText(args.String(0));
    else if (args.size() == 6)
        fields = NumericClockFields(args);
    else
        StandardError(Err::ArgumentCount);
    if (!RtcDetect())
        NotResponding();

    const uint8_t time[] = {ToBcd(fields.second), ToBcd(fields.minute), ToBcd(fields.hour)};
    uint8_t bytes[10] = {0};
    int length = 0;
    // The first byte sent is the register at which the chip starts to store the rest.
    bytes[length++] = 0x00;
    if (active_rtc->id == kLayoutWithControlRegisters) {
        // The time of this layout starts at register 2, so two zeros fill registers 0 and 1. With
        // them the message takes 10 bytes, exactly the size of the array; the other layouts need
        // 8.
        bytes[length++] = 0x00;
        bytes[length++] = 0x00;
        for (const uint8_t byte : time)
            bytes[length++] = byte;
        bytes[length++] = ToBcd(fields.day);
        // The place that ReadClock skips gets a fixed 1. It follows the day here but comes before
        // it in the other layouts.
        bytes[length++] = 1;
    } else {
        for (const uint8_t byte : time)
            bytes[length++] = byte;
        bytes[length++] = 1;
        bytes[length++] = ToBcd(fields.day);
    }
    bytes[length++] = ToBcd(fields.month);
    bytes[length++] = ToBcd(fields.year % 100);
    if (GeneralSend(active_rtc->address, length, bytes, false) != kI2cOk)
        NotResponding();
    // Reads the chip back, which sets the system clock to the new time. The call is not quiet, so
    // a failure here is reported.
    RtcGetTime(false);
}

// GETREG register, variable
void RtcGetRegister(Text text)
{
    const Arguments args(text, 3);
    if (args.size() != 2)
        StandardError(Err::ArgumentCount);
    const Variable target = FindWritable(args[1], kTypeNumber);
    if (!RtcDetect())
        NotResponding();
    const uint8_t reg = static_cast<uint8_t>(args.Int(0, 0, 255));
    uint8_t value = 0;
    // The register number is sent first, and the read is tried only if that succeeded. The
    // variable is changed only when both did.
    if (GeneralSend(active_rtc->address, 1, &reg, false) != kI2cOk ||
        GeneralReceive(active_rtc->address, 1, &value, false) != kI2cOk)
        NotResponding();
    target.SetInteger(value);
}

// SETREG register, value
void RtcSetRegister(Text text)
{
    const Arguments args(text, 3);
    if (args.size() != 2)
        StandardError(Err::ArgumentCount);
    if (!RtcDetect())
        NotResponding();
    const uint8_t bytes[] = {static_cast<uint8_t>(args.Int(0, 0, 255)), static_cast<uint8_t>(args.Int(1, 0, 255))};
    if (GeneralSend(active_rtc->address, 2, bytes, false) != kI2cOk)
        NotResponding();
}

} // namespace

void RtcGetTime(bool quiet)
{
    // Set before the read because ReportFailure may not return; the next try is then already an
    // hour away.
    clocktimer = kRetryMs;
    if (ReadClock()) {
        clocktimer = kRereadMs;
        return;
    }
    if (quiet)
        noRTC = true;
    else
        ReportFailure();
}

bool RtcNotFound()
{
    return noRTC;
}

// RTC GETTIME | SETTIME ... | GETREG ... | SETREG ...
void cmd_rtc()
{
    static constexpr Subcommand kForms[] = {
        {"GETTIME", RtcGetTimeCommand},
        {"SETTIME", RtcSetTime},
        {"GETREG", RtcGetRegister},
        {"SETREG", RtcSetRegister},
    };
    // Comes before the sub-command is matched, so without a system bus even an unknown one gives
    // this error.
    RequireSystemI2c();
    if (!TrySubcommand(cmdline, kForms))
        StandardError(Err::UnknownCommand);
}

} // namespace fw
