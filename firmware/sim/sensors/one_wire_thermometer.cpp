// A DS18B20-type thermometer on each pin the host gives one. The master's falls and rises are the whole protocol: a
// low of 300 us or more is a reset, a shorter one a bit (under 15 us a 1), and in a read slot the thermometer holds
// the line low after the master's fall for each 0 bit it sends.
#include <algorithm>
#include <array>
#include <utility>

#include "common/sensors/one_wire.h"
#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/sensors/sensor_state.h"

namespace fw {
namespace {

constexpr uint64_t kResetUs = 300;
constexpr uint64_t kOneBitUs = 15;
constexpr int kLowestT16 = -880; // -55 degC
constexpr int kHighestT16 = 2000; // 125 degC

// Idle and Converted both ignore the master's bits until the next reset. A conversion takes no
// time: in Converted nothing holds the line low, so a master that polls for the end reads 1 at
// once.
enum class Mode : uint8_t { Idle, RomCommand, FunctionCommand, Receiving, Sending, Converted };

enum Command : uint8_t {
    kSkipRom = 0xCC,
    kReadRom = 0x33,
    kMatchRom = 0x55,
    kConvert = 0x44,
    kReadScratchpad = 0xBE,
    kWriteScratchpad = 0x4E,
};

// One thermometer's place in the protocol. `shift` and `bits` gather the byte coming in, `send`
// and `send_bit` track the answer going out, and `raw` keeps the last conversion until the next
// one.
struct Thermometer {
    Mode mode;
    Mode after_receiving;
    bool storing; // the bytes received are TH, TL and configuration
    uint8_t shift;
    int bits;
    int to_receive;
    int received;
    std::array<uint8_t, 9> send;
    int send_length;
    int send_bit;
    uint64_t fall_time;
    bool started_section; // another sensor's section is left to that sensor
    int16_t raw;
    uint8_t th, tl, configuration;
};

constinit std::array<Thermometer, kSensorGpios> thermometers{};

void Send(Thermometer& t, const uint8_t* bytes, int length)
{
    std::copy_n(bytes, length, t.send.begin());
    t.send_length = length;
    t.send_bit = 0;
    t.mode = Mode::Sending;
}

// With `storing` set, `count` may be at most 3, since TakeByte has three fields to store into.
void Receive(Thermometer& t, int count, bool storing, Mode after)
{
    t.to_receive = count;
    t.received = 0;
    t.storing = storing;
    t.after_receiving = after;
    t.mode = Mode::Receiving;
}

int16_t Convert(const Thermometer& t)
{
    // Configuration bits 5 and 6 select 9 to 12 bits. 127 gives 12 and clears nothing; 0x1F gives
    // 9 and clears the low three, so 407 (25.4375 degC) becomes 400 (25 degC).
    const int resolution_bits = 9 + (t.configuration >> 5 & 3);
    const int cleared = 12 - resolution_bits;
    const int t16 = std::clamp<int>(sensor_readings.t16, kLowestT16, kHighestT16);
    return static_cast<int16_t>(t16 & ~((1 << cleared) - 1));
}

void FunctionCommand(Thermometer& t, uint8_t command)
{
    switch (command) {
    case kConvert:
        t.raw = Convert(t);
        t.mode = Mode::Converted;
        return;
    case kReadScratchpad: {
        // The temperature goes low byte first: 1360 is sent as 0x50, 0x05. The ninth byte is the
        // CRC of the first eight, so it is filled in last.
        std::array<uint8_t, 9> pad = {static_cast<uint8_t>(t.raw & 0xFF), static_cast<uint8_t>(t.raw >> 8 & 0xFF),
                                      t.th, t.tl, static_cast<uint8_t>(t.configuration | 0x1F), 0xFF, 0x0C, 0x10};
        pad[8] = common::ComputeOneWireCrc8(std::span(pad).first(8));
        return Send(t, pad.data(), 9);
    }
    case kWriteScratchpad: return Receive(t, 3, true, Mode::Idle);
    default: t.mode = Mode::Idle;
    }
}

void RomCommand(Thermometer& t, uint8_t command)
{
    switch (command) {
    case kSkipRom: t.mode = Mode::FunctionCommand; return;
    case kReadRom: {
        const auto rom = common::SimulatedRomCode();
        return Send(t, rom.data(), 8);
    }
    // The eight address bytes are counted but not compared, so any address selects this
    // thermometer.
    case kMatchRom: return Receive(t, 8, false, Mode::FunctionCommand);
    default: t.mode = Mode::Idle;
    }
}

void TakeByte(Thermometer& t, uint8_t byte)
{
    switch (t.mode) {
    case Mode::RomCommand: return RomCommand(t, byte);
    case Mode::FunctionCommand: return FunctionCommand(t, byte);
    case Mode::Receiving:
        // Bytes arrive as TH, TL, configuration. Of the last only the resolution bits are kept and
        // the low five read as 1: 0x00 is stored as 0x1F, 0xFF as 0x7F.
        if (t.storing) {
            uint8_t* const fields[] = {&t.th, &t.tl, &t.configuration};
            *fields[t.received] = t.received == 2 ? (byte & 0x60) | 0x1F : byte;
        }
        if (++t.received == t.to_receive)
            t.mode = t.after_receiving;
        return;
    default: return;
    }
}

void TakeBit(Thermometer& t, bool bit)
{
    // Bits come lowest first, so each enters at the top and moves down: 0,0,1,0,0,0,1,0 makes
    // 0x44. Eight new bits push out all old ones, so `shift` needs no clearing.
    t.shift = static_cast<uint8_t>(t.shift >> 1 | (bit ? 0x80 : 0));
    if (++t.bits < 8)
        return;
    t.bits = 0;
    TakeByte(t, t.shift);
}

} // namespace

void ResetThermometer(unsigned gpio)
{
    thermometers[gpio] = {};
    Thermometer& t = thermometers[gpio];
    t.raw = 1360; // 85 degC, the power-on reading
    t.th = 75;
    t.tl = 70;
    t.configuration = 127;
}

void OneWireFall(unsigned gpio)
{
    if (!sensor_readings.present)
        return;
    Thermometer& t = thermometers[gpio];
    // Must be asked before qln_svt_begin, after which a section is always on.
    t.started_section = !qln_svt_on();
    qln_svt_begin();
    t.fall_time = qln_svt_now();
    // Ends a presence pulse or an earlier 0 bit, whatever the mode.
    HoldLow(gpio, false);
    if (t.mode != Mode::Sending)
        return;
    // Bit 10 of the answer, for example, is bit 2 of byte 1.
    const bool bit = t.send[t.send_bit / 8] >> (t.send_bit % 8) & 1;
    HoldLow(gpio, !bit);
    if (++t.send_bit == t.send_length * 8)
        t.mode = Mode::Idle;
}

void OneWireRise(unsigned gpio)
{
    if (!sensor_readings.present || !qln_svt_on())
        return;
    Thermometer& t = thermometers[gpio];
    // Measured before the section may end, while the virtual clock still covers the fall.
    const uint64_t low_for = qln_svt_now() - t.fall_time;
    if (std::exchange(t.started_section, false))
        qln_svt_end();
    // A reset is honoured in every mode, so the master can break off a transfer; the part of a
    // byte received so far is dropped.
    if (low_for >= kResetUs) {
        t.mode = Mode::RomCommand;
        t.bits = 0;
        HoldLow(gpio, true); // the presence pulse, until the master's next fall
        return;
    }
    // Sending is left out because its short lows are read slots, not data. A low of 14 us is a 1,
    // one of 15 us a 0.
    if (t.mode == Mode::RomCommand || t.mode == Mode::FunctionCommand || t.mode == Mode::Receiving)
        TakeBit(t, low_for < kOneBitUs);
}

} // namespace fw
