/*
 * Carries out the RTC statements on a simulated DS3231, which EnsureRtcDevice finds or adds on
 * first need. The time is kept as an offset in seconds from the host's wall clock, so nothing has
 * to tick: SETTIME changes the chip's offset only, and GETTIME copies that offset to the
 * interpreter's clock. GETREG and SETREG instead move single bytes through the same device calls
 * that the I2C statements use.
 */
#include "host/interpreter/hardware/buses/rtc_statement.h"

#include "common/text/encoding.h"
#include "common/text/split.h"
#include "common/time/calendar.h"
#include "host/devices/models/i2c/i2c_devices.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/variables/variables.h"
#include "host/interpreter/functions/dates.h"
#include "platform/clock.h"

#include <charconv>
#include <optional>

namespace host {
namespace {

constexpr int64_t kRtcAddress = 0x68;
constexpr std::string_view kInvalidTime = "RTC SETTIME: invalid date or time";

struct ClockFields {
    int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// RTC SETTIME year, month, day, hour, minute [, second]: whatever is left out counts as 0.
ClockFields EvalClockNumbers()
{
    ClockFields fields;
    fields.year = EvalInteger();
    // Reading stops at the first missing comma, so 24, 5, 17 means midnight on that day. A missing
    // month or day stays 0, which ClockStamp then refuses.
    for (int64_t* field : {&fields.month, &fields.day, &fields.hour, &fields.minute, &fields.second}) {
        if (!AcceptText(","))
            break;
        *field = EvalInteger();
    }
    return fields;
}

// "dd/mm/yyyy hh:mm"; seconds are not read from the text.
int64_t LeadingNumber(const std::vector<std::string>& fields, size_t index)
{
    int64_t value = 0;
    // A missing field, or one that does not begin with a number, gives 0; anything after the
    // digits is ignored.
    if (index < fields.size())
        std::from_chars(fields[index].data(), fields[index].data() + fields[index].size(), value);
    return value;
}

ClockFields EvalClockText()
{
    // The same text is split twice. "17/05/2024 09:30" gives 17, 05 and "2024 09:30" at the
    // slashes, the year being the part before the space, and "09:30" as the second word. Without a
    // second word the time is 00:00.
    const std::string text(common::Trim(EvalUtf8String()));
    const std::vector<std::string> date = common::Split(text, '/');
    const std::vector<std::string> words = common::Split(text, ' ');
    ClockFields fields;
    fields.day = LeadingNumber(date, 0);
    fields.month = LeadingNumber(date, 1);
    if (date.size() > 2)
        fields.year = LeadingNumber(common::Split(date[2], ' '), 0);
    if (words.size() > 1) {
        const std::vector<std::string> time = common::Split(words[1], ':');
        fields.hour = LeadingNumber(time, 0);
        fields.minute = LeadingNumber(time, 1);
    }
    return fields;
}

// The seconds since 1970 of a real moment of 2000 to 2099, 29 February only in a leap year.
std::optional<int64_t> ClockStamp(ClockFields fields)
{
    // Two-digit years belong to this century: 24 becomes 2024. A year such as 1999 is left alone
    // and fails the range check.
    if (fields.year < 100)
        fields.year += 2000;
    // The order matters: the month is known to be 1 to 12 before DaysInMonth is asked about it,
    // and every field is in range before it is narrowed to int below.
    const bool in_range = fields.year >= 2000 && fields.year <= 2099 && fields.month >= 1 && fields.month <= 12 &&
                          fields.day >= 1 && fields.day <= common::DaysInMonth(fields.year, int(fields.month)) &&
                          fields.hour >= 0 && fields.hour <= 23 && fields.minute >= 0 && fields.minute <= 59 &&
                          fields.second >= 0 && fields.second <= 59;
    if (!in_range)
        return {};
    return common::EpochFromCivil({.year = fields.year,
                                   .month = int(fields.month),
                                   .day = int(fields.day),
                                   .hour = int(fields.hour),
                                   .minute = int(fields.minute),
                                   .second = int(fields.second)});
}

void GetTime()
{
    if (!ExpectStatementEnd())
        return;
    if (const int index = EnsureRtcDevice(); index >= 0)
        g_InterpClockOffset = g_I2cDevices.devices[index].clock_offset;
}

void SetTime()
{
    // Only an opening quote selects the text form; any other expression is evaluated as the list
    // of numbers.
    const ClockFields fields = PeekChar() == u'"' ? EvalClockText() : EvalClockNumbers();
    if (ErrorPending() || !ExpectStatementEnd())
        return;
    // The time is checked before EnsureRtcDevice, so a refused date does not add a clock to the
    // bus.
    const std::optional<int64_t> stamp = ClockStamp(fields);
    if (!Require(stamp.has_value(), kInvalidTime))
        return;
    if (const int index = EnsureRtcDevice(); index >= 0) {
        // Storing the difference lets the chip's clock run on with the host's. If the wall clock
        // stands at 1000 and the new time is 4600, the offset is 3600, one hour ahead.
        g_I2cDevices.devices[index].clock_offset = *stamp - platform::LocalWallClockSeconds();
        g_I2cDevices.changed = true;
    }
}

// These go straight to the chip: the bus monitor shows nothing of them and KX.I2C stays.
void GetOrSetRegister(bool is_get)
{
    const int64_t reg = EvalInteger();
    if (!ExpectText(",", "Expected , after the register number") ||
        !Require(reg >= 0 && reg < kDs3231Registers, "RTC: the DS3231 has registers 0 to 18"))
        return;
    const int index = EnsureRtcDevice();
    if (index < 0)
        return;
    // The chip may sit at another address than kRtcAddress, so its own record is asked.
    const int64_t address = g_I2cDevices.devices[index].address;
    const uint8_t pointer = static_cast<uint8_t>(reg);
    if (is_get) {
        const VariableRef variable = ScanVariableForWrite();
        if (!ExpectStatementEnd())
            return;
        std::vector<uint8_t> bytes;
        // As on the real chip, a write of one byte only sets the register pointer, and the read
        // that follows starts there. Without it the read would depend on where the pointer was
        // left.
        WriteI2cDeviceBytes(address, std::span(&pointer, 1));
        ReadI2cDeviceBytes(address, 1, bytes);
        AssignVariable(variable, IntegerValue(bytes.empty() ? 0 : bytes[0]));
    } else {
        const int64_t value = EvalInteger();
        if (!ExpectStatementEnd())
            return;
        // The first byte selects the register and the second is stored in it. Only the low byte of
        // the value is kept, so 257 writes 1.
        const uint8_t bytes[] = {pointer, static_cast<uint8_t>(value)};
        WriteI2cDeviceBytes(address, bytes);
    }
}

} // namespace

void StmtRtc()
{
    if (AcceptKeyword("GETTIME"))
        return GetTime();
    if (AcceptKeyword("SETTIME"))
        return SetTime();
    if (AcceptKeyword("GETREG"))
        return GetOrSetRegister(true);
    if (AcceptKeyword("SETREG"))
        return GetOrSetRegister(false);
    SetInterpreterError("Expected RTC GETTIME, SETTIME, GETREG or SETREG");
}

int EnsureRtcDevice()
{
    for (int i = 0; i < g_I2cDevices.count; ++i) {
        if (g_I2cDevices.devices[i].kind == I2cDeviceKind::Ds3231)
            return i;
    }
    // A new clock needs both a free place in the registry and address &H68 to itself; another kind
    // of device there also ends in the error.
    if (g_I2cDevices.count >= kMaxI2cDevices || FindI2cDevice(kRtcAddress) >= 0) {
        SetInterpreterError("RTC: no DS3231 on the I2C bus (add one in the I2C Devices window)");
        return -1;
    }
    I2cDeviceRecord* clock = AddI2cDevice(I2cDeviceKind::Ds3231, kRtcAddress, kDs3231Registers);
    // The new chip starts with the interpreter's current offset, so a GETTIME right after it was
    // added changes nothing.
    clock->clock_offset = g_InterpClockOffset;
    FlushPendingConsoleText();
    PrintToChannel(0, "(Quillon added a DS3231 clock at &H68 - see View > I2C Devices)");
    return g_I2cDevices.count - 1;
}

} // namespace host
