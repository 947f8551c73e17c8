// The DS18B20 thermometer that hangs on every 1-Wire pin of a program on the host interpreter. The bus statements
// hand it each byte written while it is present, and read its answers from the reply queue; the ROM search is run
// bit by bit on the bus side, from the search state kept here.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <span>

namespace host {

struct OneWireSearch {
    static constexpr int kRomBits = 64;
    bool active = false;
    int bit = 0;  // of the ROM code, 0-63
    int step = 0; // 0 the bit is read next, 1 its complement, 2 the master writes its choice
    bool lost = false;
};

struct OneWireDevice {
    static constexpr int kPowerOnRaw = 0x0550; // 85 degrees: what the chip holds before its first conversion

    bool function_phase = false; // false: the next byte is a ROM command
    int skip = 0;                // bytes still to be let pass (a MATCH ROM's code, a WRITE SCRATCHPAD's registers)
    int raw = kPowerOnRaw;       // sixteenths of a degree, as CONVERT T last latched them
    OneWireSearch search;
};

inline OneWireDevice g_OneWireDevice;

// What the sensor will send next, oldest first. Reading an empty queue gives the idle bus's 0xFF.
inline std::deque<uint8_t> g_OneWireReplies;

// Appends the bytes and their CRC-8.
void QueueOneWireReply(std::span<const uint8_t> bytes);

// A byte that the program wrote to the bus, taken as the chip's command set takes it.
void LogOneWireCommand(uint8_t byte);

// The bus reset's part: back to the ROM phase, with no search, nothing to skip and nothing queued.
void ResetOneWireDevice();

// At every run: also forgets the last conversion.
void PowerUpOneWireDevice();

// Bit i (0-63) of the ROM code, which goes out least significant bit of the first byte first.
int GetDs18b20RomBit(int i);

} // namespace host
