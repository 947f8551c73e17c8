/*
 * Holds the simulated I2C devices and gives each kind its own behaviour on the bus.
 * WriteI2cDeviceBytes and ReadI2cDeviceBytes find the record by address and move bytes as a
 * program would, with a register pointer that lives on between transfers. ReadI2cDeviceRegister
 * and WriteI2cDeviceRegister reach a register by index without moving that pointer. The clock is
 * stored as an offset from the PC's time, and its registers are filled in from that when a
 * transfer begins. Settings are saved and loaded through callbacks.
 */
#include "host/devices/models/i2c/i2c_devices.h"

#include "common/text/ascii.h"
#include "common/text/split.h"
#include "common/time/calendar.h"
#include "host/devices/models/number_text.h"
#include "platform/clock.h"

#include <charconv>
#include <cmath>

namespace host {
namespace {

using Kind = I2cDeviceKind;

// Used as a bit mask for wrapping, which is right only while the memory size is a power of two.
constexpr int kEepromAddressMask = kI2cDeviceMemoryBytes - 1;
constexpr int kDs3231Control = 14;
constexpr int kDs3231TemperatureMsb = 17;
constexpr int kDs3231TemperatureLsb = 18;
constexpr int kLm75Config = 1;

constexpr const char* kDs3231Names[kDs3231Registers] = {
    "Seconds",         "Minutes",         "Hours",           "Day of week",     "Date",
    "Month",           "Year",            "Alarm 1 seconds", "Alarm 1 minutes", "Alarm 1 hours",
    "Alarm 1 day",     "Alarm 2 minutes", "Alarm 2 hours",   "Alarm 2 day",     "Control",
    "Status",          "Aging offset",    "Temperature MSB", "Temperature LSB",
};
constexpr const char* kLm75Names[] = {"Temperature", "Configuration", "Hysteresis (Thyst)", "Over-temperature (Tos)"};
constexpr const char* kPcf8574Names[] = {"Input pins (from outside)", "Outputs (written by the Zedu)",
                                         "Read value (inputs AND outputs)"};

// What the byte models see: a kind that the host does not make acts as the generic device.
Kind BehaviourOf(const I2cDeviceRecord& record)
{
    // The kind may come from the settings as any number. The record keeps that number, so saving
    // writes it back unchanged.
    const auto kind = static_cast<int64_t>(record.kind);
    return kind >= 1 && kind <= 4 ? record.kind : Kind::Generic;
}

void TouchRegistry()
{
    g_I2cDevices.changed = true;
}

I2cDeviceRecord* FindRecord(int64_t address)
{
    // The pointer leads into the device array itself. It must not be kept across RemoveI2cDevice,
    // which moves later records down.
    const int index = FindI2cDevice(address);
    return index < 0 ? nullptr : &g_I2cDevices.devices[index];
}

void WriteBytesToDs3231(I2cDeviceRecord& record, std::span<const uint8_t> bytes)
{
    // The first byte selects the register and the rest are stored from there on, wrapping from
    // register 18 to 0. The span must not be empty; WriteI2cDeviceBytes sees to that for all these
    // helpers.
    record.pointer = bytes[0] % kDs3231Registers;
    for (const uint8_t byte : bytes.subspan(1)) {
        // Going through the register function makes the bytes take effect on the clock and the
        // temperature, not just on the memory.
        WriteI2cDeviceRegister(record, record.pointer, byte);
        record.pointer = (record.pointer + 1) % kDs3231Registers;
    }
}

// The pointer selects a register and never moves. A 16-bit register takes its high byte first.
void WriteBytesToLm75(I2cDeviceRecord& record, std::span<const uint8_t> bytes)
{
    record.pointer = bytes[0] & 3;
    int64_t high = 0;
    // Byte 0 was the pointer, so odd positions hold high bytes and even ones low bytes. The bytes
    // 02 4B 00 set the hysteresis to 0x4B00, which is 75 degrees. A high byte with nothing after
    // it is dropped, and register 0 cannot be written from the bus.
    for (size_t i = 1; i < bytes.size(); ++i) {
        if (record.pointer == kLm75Config)
            record.lm75_config = bytes[i];
        else if (record.pointer != 0 && i % 2 == 1)
            high = bytes[i];
        else if (record.pointer != 0)
            WriteI2cDeviceRegister(record, record.pointer, high * 256 + bytes[i]);
    }
}

void WriteBytesToEeprom(I2cDeviceRecord& record, std::span<const uint8_t> bytes)
{
    // The address has 12 bits, sent as a high byte, of which four bits count, and a low byte. The
    // bytes 01 20 AA store AA at 0x120 and leave the pointer at 0x121.
    const int64_t high = bytes[0] & 0x0F;
    // A single byte replaces the upper part of the address and leaves the lower eight bits as they
    // were.
    record.pointer = high * 256 + (record.pointer & 0xFF);
    if (bytes.size() < 2)
        return;
    record.pointer = high * 256 + bytes[1];
    for (const uint8_t byte : bytes.subspan(2)) {
        record.memory[record.pointer] = byte;
        record.pointer = (record.pointer + 1) & kEepromAddressMask;
    }
}

void WriteBytesToGeneric(I2cDeviceRecord& record, std::span<const uint8_t> bytes)
{
    // register_count is at least 1 because InitI2cDeviceRecord clamps it, so the remainder is
    // always defined.
    record.pointer = bytes[0] % record.register_count;
    for (const uint8_t byte : bytes.subspan(1)) {
        record.memory[record.pointer] = byte;
        record.pointer = (record.pointer + 1) % record.register_count;
    }
}

// The position i counts from 1 within the transfer. It matters to the LM75 alone, whose pointer
// stays put; the kinds with memory advance their pointer instead.
uint8_t ReadByteFrom(I2cDeviceRecord& record, size_t i)
{
    switch (BehaviourOf(record)) {
    case Kind::Ds3231: {
        const uint8_t byte = record.memory[record.pointer];
        record.pointer = (record.pointer + 1) % kDs3231Registers;
        return byte;
    }
    case Kind::Lm75: {
        const int64_t value = ReadI2cDeviceRegister(record, record.pointer);
        if (GetI2cRegisterWidth(record, record.pointer) == 8)
            return static_cast<uint8_t>(value);
        // Odd positions send the high byte and even ones the low byte, so a longer read repeats
        // the same register.
        return static_cast<uint8_t>(i % 2 == 1 ? value >> 8 : value);
    }
    // A pin reads high only if the latch leaves it high and nothing outside pulls it low: inputs
    // F0 with a latch of 3C read as 30.
    case Kind::Pcf8574: return static_cast<uint8_t>(record.input_pins & record.output_latch);
    case Kind::Eeprom24c32: {
        const uint8_t byte = record.memory[record.pointer];
        record.pointer = (record.pointer + 1) & kEepromAddressMask;
        return byte;
    }
    case Kind::Generic: break;
    }
    // Reached by the generic kind, and by unknown kinds that BehaviourOf maps to it.
    const uint8_t byte = record.memory[record.pointer];
    record.pointer = (record.pointer + 1) % record.register_count;
    return byte;
}

std::optional<common::CivilTime> ValidCivilTime(const common::CivilTime& wanted)
{
    // The month is checked before DaysInMonth is called with it, so that function gets a month
    // from 1 to 12.
    if (wanted.month < 1 || wanted.month > 12 || wanted.day < 1 ||
        wanted.day > common::DaysInMonth(wanted.year, wanted.month) || wanted.hour > 23 || wanted.minute > 59 ||
        wanted.second > 59)
        return {};
    return wanted;
}

int64_t ParseField(const std::vector<std::string>& fields, size_t index)
{
    // from_chars leaves the value alone when it finds no number, so a missing, empty or unreadable
    // field is 0. Text after the digits is ignored.
    int64_t value = 0;
    if (index < fields.size()) {
        const std::string_view text = common::Trim(fields[index]);
        std::from_chars(text.data(), text.data() + text.size(), value);
    }
    return value;
}

double ParseDecimalField(const std::vector<std::string>& fields, size_t index)
{
    // from_chars expects a decimal point whatever the PC's locale, so settings can be read under
    // another language.
    double value = 0;
    if (index < fields.size()) {
        const std::string_view text = common::Trim(fields[index]);
        std::from_chars(text.data(), text.data() + text.size(), value);
    }
    return value;
}

std::string MemoryAsHex(const I2cDeviceRecord& record)
{
    std::string text;
    for (int i = 0; i < GetI2cRegisterCount(record); ++i)
        text += HexDigits(record.memory[i], 2);
    return text;
}

void LoadMemory(I2cDeviceRecord& record, std::string_view hex)
{
    // Stops at the end of the memory or of the text, whichever comes first, and ignores an odd
    // last digit. Empty text leaves the bytes as InitI2cDeviceRecord filled them.
    for (size_t j = 0; j < hex.size() / 2 && j < record.memory.size(); ++j) {
        const int high = common::HexDigitValue(hex[2 * j]);
        const int low = common::HexDigitValue(hex[2 * j + 1]);
        record.memory[j] = static_cast<uint8_t>((std::max(high, 0) << 4) | std::max(low, 0));
    }
}

// The bus that a host without settings, or a test, starts with.
const bool kDefaultBus = (InitDefaultI2cDevices(), true);

} // namespace

void InitI2cDeviceRecord(I2cDeviceRecord& record, I2cDeviceKind kind, int64_t address, int64_t register_count)
{
    // Everything is cleared first, including the clock offset and the pointer, because the record
    // may be a slot that held another device.
    record = {};
    record.kind = kind;
    record.address = address;
    record.register_count = std::clamp<int64_t>(register_count, 1, kMaxGenericRegisters);
    // An erased EEPROM reads as all ones.
    if (kind == Kind::Eeprom24c32)
        record.memory.fill(0xFF);
    // 0x1C is what the DS3231's control register holds after power-on.
    if (kind == Kind::Ds3231)
        record.memory[kDs3231Control] = 0x1C;
}

I2cDeviceRecord* AddI2cDevice(I2cDeviceKind kind, int64_t address, int64_t register_count)
{
    // A full registry gives nullptr, which the caller has to check. An address already in use is
    // not refused.
    if (g_I2cDevices.count >= kMaxI2cDevices)
        return nullptr;
    I2cDeviceRecord& record = g_I2cDevices.devices[g_I2cDevices.count++];
    InitI2cDeviceRecord(record, kind, address, register_count);
    // The revision tells that the list itself changed, while TouchRegistry also marks changes
    // inside a device.
    ++g_I2cDevices.list_revision;
    TouchRegistry();
    return &record;
}

void RemoveI2cDevice(int index)
{
    if (index < 0 || index >= g_I2cDevices.count)
        return;
    // The records stay packed at the front of the array, so every index above the removed one
    // drops by one.
    std::move(g_I2cDevices.begin() + index + 1, g_I2cDevices.end(), g_I2cDevices.begin() + index);
    --g_I2cDevices.count;
    ++g_I2cDevices.list_revision;
    TouchRegistry();
}

void InitDefaultI2cDevices()
{
    g_I2cDevices.count = 0;
    AddI2cDevice(Kind::Ds3231, 0x68, kDs3231Registers);
    AddI2cDevice(Kind::Lm75, 0x48, 4);
}

int FindI2cDevice(int64_t address)
{
    // With two devices at one address the earlier one answers, and the later one is never reached
    // over the bus.
    for (int i = 0; i < g_I2cDevices.count; ++i) {
        if (g_I2cDevices.devices[i].address == address)
            return i;
    }
    return -1;
}

// The clock is brought up to date once a transfer, not once a byte: a written day 31 must survive until its month
// follows, and a read of the time must not tear across a second.
bool WriteI2cDeviceBytes(int64_t address, std::span<const uint8_t> bytes)
{
    I2cDeviceRecord* record = FindRecord(address);
    if (!record)
        return false;
    TouchRegistry();
    // A write without data is how programs scan the bus: the device acknowledges and nothing in it
    // changes but the registry's mark.
    if (bytes.empty())
        return true;
    switch (BehaviourOf(*record)) {
    case Kind::Ds3231:
        // SetRtcClockFromRegisters reads the whole date and time even if one register was written.
        // Bringing them up to date first means that writing just the hour leaves the other fields
        // at the present time.
        RefreshRtcRegisters(*record);
        WriteBytesToDs3231(*record, bytes);
        break;
    case Kind::Lm75: WriteBytesToLm75(*record, bytes); break;
    // Each byte replaces the outputs, so after the transfer the last one remains.
    case Kind::Pcf8574: record->output_latch = bytes.back(); break;
    case Kind::Eeprom24c32: WriteBytesToEeprom(*record, bytes); break;
    case Kind::Generic: WriteBytesToGeneric(*record, bytes); break;
    }
    return true;
}

bool ReadI2cDeviceBytes(int64_t address, int64_t count, std::vector<uint8_t>& bytes)
{
    // Cleared before the search, so a missing device leaves the caller with no old bytes.
    bytes.clear();
    I2cDeviceRecord* record = FindRecord(address);
    if (!record)
        return false;
    if (BehaviourOf(*record) == Kind::Ds3231)
        RefreshRtcRegisters(*record);
    for (int64_t i = 1; i <= count; ++i)
        bytes.push_back(ReadByteFrom(*record, static_cast<size_t>(i)));
    TouchRegistry();
    return true;
}

int64_t EncodeLm75Temperature(double celsius)
{
    // The register counts half degrees in its upper nine bits. 25.5 degrees is 51 halves, shifted
    // to 0x1980; -1 degree is -2 halves, which the mask turns into 0xFF00.
    return (std::llround(celsius * 2) << 7) & 0xFFFF;
}

int64_t ReadI2cDeviceRegister(const I2cDeviceRecord& record, int64_t index)
{
    switch (BehaviourOf(record)) {
    case Kind::Lm75:
        switch (index) {
        case 0: return EncodeLm75Temperature(record.temperature);
        case 1: return record.lm75_config;
        case 2: return record.lm75_thyst;
        default: return record.lm75_tos;
        }
    case Kind::Pcf8574:
        switch (index) {
        case 0: return record.input_pins;
        case 1: return record.output_latch;
        default: return record.input_pins & record.output_latch;
        }
    // The clock's registers are returned as last refreshed; this function does not bring them up
    // to date. An index outside the memory reads as 0.
    default: return index >= 0 && index < kI2cDeviceMemoryBytes ? record.memory[index] : 0;
    }
}

void WriteI2cDeviceRegister(I2cDeviceRecord& record, int64_t index, int64_t value)
{
    TouchRegistry();
    switch (BehaviourOf(record)) {
    case Kind::Ds3231:
        if (index < 0 || index >= kI2cDeviceMemoryBytes)
            return;
        record.memory[index] = static_cast<uint8_t>(value);
        // Registers 0 to 6 are the time and date, so a write to one of them sets the clock by all
        // of them together.
        if (index <= 6)
            SetRtcClockFromRegisters(record);
        // Either half recomputes the temperature from both: 0x19 and 0x80 make 0x1980, and divided
        // by 256 that is 25.5 degrees.
        if (index == kDs3231TemperatureMsb || index == kDs3231TemperatureLsb)
            record.temperature =
                SignExtend16(record.memory[kDs3231TemperatureMsb] * 256 + record.memory[kDs3231TemperatureLsb]) /
                256.0;
        return;
    case Kind::Lm75:
        switch (index) {
        // Here the temperature can be set, unlike over the bus. 0xFF00 extends to -256 and gives
        // -1 degree.
        case 0: record.temperature = SignExtend16(value) / 256.0; return;
        case 1: record.lm75_config = value & 0xFF; return;
        case 2: record.lm75_thyst = value & 0xFFFF; return;
        default: record.lm75_tos = value & 0xFFFF; return;
        }
    case Kind::Pcf8574:
        if (index == 0)
            record.input_pins = value & 0xFF;
        else if (index == 1)
            record.output_latch = value & 0xFF;
        return;
    default:
        if (index >= 0 && index < kI2cDeviceMemoryBytes)
            record.memory[index] = static_cast<uint8_t>(value);
        return;
    }
}

int GetI2cRegisterCount(const I2cDeviceRecord& record)
{
    switch (BehaviourOf(record)) {
    case Kind::Ds3231: return kDs3231Registers;
    case Kind::Lm75: return 4;
    case Kind::Pcf8574: return 3;
    case Kind::Eeprom24c32: return kI2cDeviceMemoryBytes;
    default: return static_cast<int>(record.register_count);
    }
}

int GetI2cRegisterWidth(const I2cDeviceRecord& record, int64_t index)
{
    // The LM75's configuration is its one 8-bit register; ReadByteFrom relies on this to choose
    // between one byte and two.
    return BehaviourOf(record) == Kind::Lm75 && index != kLm75Config ? 16 : 8;
}

std::string GetI2cDeviceKindName(I2cDeviceKind kind)
{
    switch (kind) {
    case Kind::Ds3231: return "DS3231 clock";
    case Kind::Lm75: return "LM75 temperature";
    case Kind::Pcf8574: return "PCF8574 I/O expander";
    case Kind::Eeprom24c32: return "24C32 EEPROM";
    default: return "Generic device";
    }
}

std::string GetI2cRegisterName(const I2cDeviceRecord& record, int64_t index)
{
    const auto named = [&](std::span<const char* const> names) -> std::string {
        // An index without a name gives an empty string instead of reading past the table.
        return index >= 0 && index < static_cast<int64_t>(names.size()) ? names[index] : "";
    };
    switch (BehaviourOf(record)) {
    case Kind::Ds3231: return FormatHexByte(static_cast<int>(index)) + "  " + named(kDs3231Names);
    case Kind::Lm75: return std::to_string(index) + "  " + named(kLm75Names);
    case Kind::Pcf8574: return named(kPcf8574Names);
    case Kind::Eeprom24c32: return "Byte &H" + HexDigits(index, 3);
    default: return "Register " + FormatHexByte(static_cast<int>(index));
    }
}

int64_t ParseI2cNumber(std::string_view text, bool hex_by_default)
{
    // Upper case lets "&h", "0x" and "&b" match the prefixes below. from_chars knows no prefixes,
    // so they are removed and turned into a base: "&B101" is 5, and "68" is 104 when hex is the
    // default.
    const std::string upper = common::UpperCase(common::Trim(text));
    std::string_view digits = upper;
    int base = hex_by_default ? 16 : 10;
    if (digits.starts_with("&H") || digits.starts_with("0X"))
        digits.remove_prefix(2), base = 16;
    else if (digits.starts_with("$"))
        digits.remove_prefix(1), base = 16;
    else if (digits.starts_with("&B"))
        digits.remove_prefix(2), base = 2;
    int64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    return value;
}

std::string FormatRegisterColumns(int64_t value, int width)
{
    std::string binary;
    // Bits are written from the highest down, so the text has exactly width digits. The value 28
    // at width 8 gives &H1C, 28 and 00011100, separated by newlines.
    for (int bit = width - 1; bit >= 0; --bit)
        binary += (value >> bit & 1) ? '1' : '0';
    return "&H" + HexDigits(value, width / 4) + "\n" + std::to_string(value) + "\n" + binary;
}

int64_t GetRtcTime(const I2cDeviceRecord& record)
{
    // Nothing has to tick: the simulated clock runs because the PC's does, and setting it just
    // changes the offset.
    return platform::LocalWallClockSeconds() + record.clock_offset;
}

void RefreshRtcRegisters(I2cDeviceRecord& record)
{
    // All fields come from one reading of the time, so they belong to the same second. They are
    // stored as BCD, 37 seconds as 0x37, except for the weekday, which is a plain number starting
    // at 1.
    const common::CivilTime now = common::CivilFromEpoch(GetRtcTime(record));
    record.memory[0] = static_cast<uint8_t>(ToBcd(now.second));
    record.memory[1] = static_cast<uint8_t>(ToBcd(now.minute));
    record.memory[2] = static_cast<uint8_t>(ToBcd(now.hour));
    record.memory[3] = static_cast<uint8_t>(now.weekday + 1);
    record.memory[4] = static_cast<uint8_t>(ToBcd(now.day));
    record.memory[5] = static_cast<uint8_t>(ToBcd(now.month));
    record.memory[6] = static_cast<uint8_t>(ToBcd(now.year % 100));
    // The chip reports quarter degrees. 25.5 becomes 102 quarters, stored as 25 and 0x80; -0.25
    // rounds down to -1 quarter, stored as 0xFF and 0xC0.
    const auto quarters = static_cast<int64_t>(std::floor(record.temperature * 4));
    record.memory[kDs3231TemperatureMsb] = static_cast<uint8_t>((quarters >> 2) & 0xFF);
    record.memory[kDs3231TemperatureLsb] = static_cast<uint8_t>((quarters & 3) << 6);
}

// The 12-hour flag and the century bit are ignored: the chip runs in 24-hour form in 2000 to 2099.
void SetRtcClockFromRegisters(I2cDeviceRecord& record)
{
    common::CivilTime wanted;
    // The masks remove the bits that are not BCD digits of the field. The weekday register is not
    // read, since the date determines it.
    wanted.second = static_cast<int>(FromBcd(record.memory[0] & 0x7F));
    wanted.minute = static_cast<int>(FromBcd(record.memory[1] & 0x7F));
    wanted.hour = static_cast<int>(FromBcd(record.memory[2] & 0x3F));
    wanted.day = static_cast<int>(FromBcd(record.memory[4] & 0x3F));
    wanted.month = static_cast<int>(FromBcd(record.memory[5] & 0x1F));
    wanted.year = 2000 + FromBcd(record.memory[6]);
    // A date that does not exist leaves the clock alone. In April, a written day 31 is refused at
    // first but stays in its register; when month 05 follows in the same transfer, 31 May is valid
    // and the offset is set.
    if (const std::optional<common::CivilTime> valid = ValidCivilTime(wanted))
        record.clock_offset = common::EpochFromCivil(*valid) - platform::LocalWallClockSeconds();
}

// Dev<i> = kind,address,registers,temperature,inputs,config,thyst,tos,offset; Mem<i> = the bytes in hex, for the
// EEPROM and the generic device only. Pointers, latches and the clock's registers are not kept.
void SaveI2cDevices(const SettingsWriter& write)
{
    write("Count", std::to_string(g_I2cDevices.count));
    for (int i = 0; i < g_I2cDevices.count; ++i) {
        const I2cDeviceRecord& record = g_I2cDevices.devices[i];
        const std::string fields[] = {
            std::to_string(static_cast<int64_t>(record.kind)), std::to_string(record.address),
            std::to_string(record.register_count),             WithDecimals(record.temperature, 2),
            std::to_string(record.input_pins),                 std::to_string(record.lm75_config),
            std::to_string(record.lm75_thyst),                 std::to_string(record.lm75_tos),
            std::to_string(record.clock_offset),
        };
        write("Dev" + std::to_string(i), common::Join(fields, ","));
        // This tests the stored kind, not BehaviourOf, so a kind that the host does not know is
        // saved without its memory.
        if (record.kind == Kind::Eeprom24c32 || record.kind == Kind::Generic)
            write("Mem" + std::to_string(i), MemoryAsHex(record));
    }
}

void LoadI2cDevices(const SettingsReader& read)
{
    // -1 stands for settings without a count, which bring the default bus. A stored 0 is kept as a
    // bus with no devices.
    int64_t count = -1;
    if (const std::optional<std::string> text = read("Count"))
        count = ParseField({*text}, 0);
    if (count < 0)
        return InitDefaultI2cDevices();
    count = std::min<int64_t>(count, kMaxI2cDevices);
    g_I2cDevices.count = 0;
    for (int i = 0; i < count; ++i) {
        // A missing entry is skipped and later devices close the gap. The key number i and the
        // slot in the array can then differ, and the memory is looked up by i.
        const std::string text = read("Dev" + std::to_string(i)).value_or("");
        if (text.empty())
            continue;
        const std::vector<std::string> fields = common::Split(text, ',');
        I2cDeviceRecord& record = g_I2cDevices.devices[g_I2cDevices.count++];
        // This comes before the other fields because it clears the record. It also clamps the
        // register count, whatever number the settings hold.
        InitI2cDeviceRecord(record, static_cast<Kind>(ParseField(fields, 0)), ParseField(fields, 1),
                            ParseField(fields, 2));
        record.temperature = ParseDecimalField(fields, 3);
        record.input_pins = ParseField(fields, 4);
        record.lm75_config = ParseField(fields, 5);
        record.lm75_thyst = ParseField(fields, 6);
        record.lm75_tos = ParseField(fields, 7);
        record.clock_offset = ParseField(fields, 8);
        // Without saved memory the empty text changes nothing, so an EEPROM stays erased.
        LoadMemory(record, read("Mem" + std::to_string(i)).value_or(""));
    }
    ++g_I2cDevices.list_revision;
}

} // namespace host
