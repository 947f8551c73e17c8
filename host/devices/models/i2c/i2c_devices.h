// The chips on the simulated I2C bus and what each does with the bytes of a transfer. Every master reaches them
// through WriteI2cDeviceBytes and ReadI2cDeviceBytes: the host interpreter's I2C and RTC statements, the firmware
// core's transfers, and the I2C Devices window. GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class I2cDeviceKind : int64_t { Ds3231 = 1, Lm75 = 2, Pcf8574 = 3, Eeprom24c32 = 4, Generic = 5 };

inline constexpr int kMaxI2cDevices = 16;
inline constexpr int kI2cDeviceMemoryBytes = 4096;
inline constexpr int kDs3231Registers = 19;
inline constexpr int kMaxGenericRegisters = 256;

struct I2cDeviceRecord {
    I2cDeviceKind kind = I2cDeviceKind::Generic; // any other value acts as a generic device
    int64_t address = 0;
    int64_t register_count = 1; // 1 to 256; only the generic kind uses it
    int64_t pointer = 0;
    double temperature = 22.5;  // of the LM75, and the DS3231's own
    int64_t clock_offset = 0;   // seconds that the DS3231 adds to the PC's local time
    int64_t lm75_config = 0;
    int64_t lm75_thyst = 0x4B00;
    int64_t lm75_tos = 0x5000;
    int64_t input_pins = 0xFF;  // of the PCF8574: bit n high = pin Pn held high from outside
    int64_t output_latch = 0xFF;
    std::array<uint8_t, kI2cDeviceMemoryBytes> memory{};
};

struct I2cDeviceRegistry {
    std::array<I2cDeviceRecord, kMaxI2cDevices> devices{};
    int count = 0;
    int selected = -1;      // in the I2C Devices window
    bool changed = false;   // set by every access; the window's refresh clears it
    uint64_t list_revision = 0; // counts additions and removals, so that the window refills its list

    I2cDeviceRecord* begin() { return devices.data(); }
    I2cDeviceRecord* end() { return devices.data() + count; }
};

inline constinit I2cDeviceRegistry g_I2cDevices;

// A DS3231 at &H68 and an LM75 at &H48.
void InitDefaultI2cDevices();
void InitI2cDeviceRecord(I2cDeviceRecord& record, I2cDeviceKind kind, int64_t address, int64_t register_count);
// Appends a fresh device; nullptr when the bus is full.
I2cDeviceRecord* AddI2cDevice(I2cDeviceKind kind, int64_t address, int64_t register_count);
void RemoveI2cDevice(int index);

// The first device at the address, or -1.
int FindI2cDevice(int64_t address);

// One transfer each. False, with nothing changed, when no device has the address: the master sees a NACK.
bool WriteI2cDeviceBytes(int64_t address, std::span<const uint8_t> bytes);
bool ReadI2cDeviceBytes(int64_t address, int64_t count, std::vector<uint8_t>& bytes);

// Register access by index, for the window and the byte models.
int64_t ReadI2cDeviceRegister(const I2cDeviceRecord& record, int64_t index);
void WriteI2cDeviceRegister(I2cDeviceRecord& record, int64_t index, int64_t value);

int GetI2cRegisterCount(const I2cDeviceRecord& record);
int GetI2cRegisterWidth(const I2cDeviceRecord& record, int64_t index); // 8 or 16 bits
std::string GetI2cDeviceKindName(I2cDeviceKind kind);
std::string GetI2cRegisterName(const I2cDeviceRecord& record, int64_t index);

// What a user types for a number: "&H.." or "0X.." and "$.." hex, "&B.." binary, else hex or decimal as asked.
// Only the digits at the start count; none give 0.
int64_t ParseI2cNumber(std::string_view text, bool hex_by_default);

// The Hex, Decimal and Binary cells of a register of that width.
std::string FormatRegisterColumns(int64_t value, int width);

// The DS3231's clock: its time registers from the PC's local time plus its offset, and the offset from them.
void RefreshRtcRegisters(I2cDeviceRecord& record);
void SetRtcClockFromRegisters(I2cDeviceRecord& record);
// The DS3231's time, as seconds since 1970 on the local wall clock.
int64_t GetRtcTime(const I2cDeviceRecord& record);

// The LM75's temperature register: half degrees in bits 15-7.
int64_t EncodeLm75Temperature(double celsius);

constexpr int64_t ToBcd(int64_t n)
{
    return n / 10 * 16 + n % 10;
}
constexpr int64_t FromBcd(int64_t b)
{
    return (b >> 4) * 10 + (b & 15);
}
constexpr int64_t SignExtend16(int64_t v)
{
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

// The group "I2CDevices" of the settings file. A missing key reads as nothing.
using SettingsReader = std::function<std::optional<std::string>(std::string_view key)>;
using SettingsWriter = std::function<void(std::string_view key, std::string_view text)>;
void SaveI2cDevices(const SettingsWriter& write);
void LoadI2cDevices(const SettingsReader& read);

} // namespace host
