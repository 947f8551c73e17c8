/*
 * Plays the chip's side of the 1-Wire protocol as a small state machine in g_OneWireDevice. After
 * a reset the first byte is a ROM command and later ones are function commands, except for bytes
 * that skip lets pass as data. Commands that have an answer append it to g_OneWireReplies, which
 * the bus side reads.
 */
#include "host/devices/models/ds18b20.h"

#include "common/sensors/one_wire.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/number_text.h"
#include "host/devices/models/sensors.h"

#include <cmath>

namespace host {
namespace {

enum RomCommand : uint8_t {
    kSearchRom = 0xF0,
    kAlarmSearch = 0xEC,
    kReadRom = 0x33,
    kMatchRom = 0x55,
    kSkipRom = 0xCC
};

enum FunctionCommand : uint8_t {
    kConvertT = 0x44,
    kWriteScratchpad = 0x4E,
    kReadScratchpad = 0xBE,
    kCopyScratchpad = 0x48,
    kRecallE2 = 0xB8,
    kReadPowerSupply = 0xB4,
};

constexpr int kRomCodeLength = 8;
constexpr int kScratchpadRegisters = 3; // TH, TL and the configuration

// The alarm limits and configuration that the chip leaves the factory with: 75 and 70 degrees, 12 bits.
constexpr uint8_t kAlarmHigh = 75;
constexpr uint8_t kAlarmLow = 70;
constexpr uint8_t kTwelveBits = 0x7F;

std::string Hex(uint8_t byte)
{
    // Cuts off the "&H" that FormatHexByte puts in front.
    return FormatHexByte(byte).substr(2);
}

void StartSearch(bool alarm_only)
{
    g_OneWireDevice.search = {.active = true};
    // Only a chip whose last reading reached its alarm limit answers an alarm search; at power-on that is 85 degrees.
    if (alarm_only && g_OneWireDevice.raw < OneWireDevice::kPowerOnRaw)
        g_OneWireDevice.search.lost = true;
    AddSimulationLogLine("ONEWIRE: SEARCH ROM started");
}

void RunRomCommand(uint8_t byte)
{
    switch (byte) {
    case kSkipRom: break;
    // The function phase begins at once, but the 8 code bytes are used up by skip first, so the
    // ninth byte is the function command. The code is not compared with the chip's own.
    case kMatchRom: g_OneWireDevice.skip = kRomCodeLength; break;
    case kReadRom: {
        const auto rom = common::SimulatedRomCode();
        // Seven bytes go in and QueueOneWireReply adds their CRC as the eighth.
        QueueOneWireReply(std::span(rom).first(kRomCodeLength - 1));
        break;
    }
    case kSearchRom:
    case kAlarmSearch:
        // The search itself ends the ROM phase once its 64 bits are through.
        return StartSearch(byte == kAlarmSearch);
    default: AddSimulationLogLine("ONEWIRE: ROM command &H" + Hex(byte) + " is not simulated"); break;
    }
    // A search returns before this line; an unknown ROM command does not, so the byte after it is
    // taken as a function command.
    g_OneWireDevice.function_phase = true;
}

void QueueScratchpad()
{
    // The raw value goes out low byte first: 85 degrees is 0x0550, sent as 0x50 and 0x05.
    const int raw = g_OneWireDevice.raw;
    const uint8_t pad[] = {
        uint8_t(raw & 0xFF), uint8_t(raw >> 8 & 0xFF), kAlarmHigh, kAlarmLow, kTwelveBits, 0xFF, 0x0C, 0x10};
    QueueOneWireReply(pad);
}

void RunFunctionCommand(uint8_t byte)
{
    switch (byte) {
    // The window's temperature is latched here, so later changes stay unseen until the next
    // conversion. 21.3 degrees is 340.8 sixteenths, stored as 341.
    case kConvertT: g_OneWireDevice.raw = int(std::lround(g_SensorState.temperature * 16)); break;
    // The three registers are let pass without being stored; QueueScratchpad keeps reporting the
    // constants.
    case kWriteScratchpad: g_OneWireDevice.skip = kScratchpadRegisters; break;
    // All ones tells the program that the chip has its own supply and does not draw power from the
    // data line.
    case kReadPowerSupply: g_OneWireReplies.push_back(0xFF); break;
    case kReadScratchpad: QueueScratchpad(); break;
    case kCopyScratchpad:
    case kRecallE2: break;
    default: AddSimulationLogLine("ONEWIRE: function command &H" + Hex(byte) + " is not simulated"); break;
    }
}

} // namespace

void QueueOneWireReply(std::span<const uint8_t> bytes)
{
    g_OneWireReplies.insert(g_OneWireReplies.end(), bytes.begin(), bytes.end());
    g_OneWireReplies.push_back(common::ComputeOneWireCrc8(bytes));
}

void LogOneWireCommand(uint8_t byte)
{
    if (g_OneWireDevice.skip > 0)
        --g_OneWireDevice.skip;
    else if (!g_OneWireDevice.function_phase)
        RunRomCommand(byte);
    else
        RunFunctionCommand(byte);
}

void ResetOneWireDevice()
{
    g_OneWireDevice.function_phase = false;
    g_OneWireDevice.skip = 0;
    g_OneWireDevice.search = {};
    g_OneWireReplies.clear();
}

void PowerUpOneWireDevice()
{
    ResetOneWireDevice();
    g_OneWireDevice.raw = OneWireDevice::kPowerOnRaw;
}

int GetDs18b20RomBit(int i)
{
    static const std::array<uint8_t, 8> kRom = common::SimulatedRomCode();
    // Bit 10, for example, is bit 2 of byte 1.
    return kRom[i / 8] >> (i % 8) & 1;
}

} // namespace host
