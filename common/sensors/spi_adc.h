// The simulated 10-bit, 8-channel SPI analogue-to-digital converter that both engines put behind a program's SPI bus.
// A conversation is three bytes: a start bit (bit 0 of the first), the channel in bits 6-4 of the second, and a third
// that clocks out the low byte; the answers are 0, the reading's bits 9-8 and its bits 7-0.
#pragma once

#include <cstdint>

namespace common {

// Channel 0 is a slow sine around mid-scale (a period of about 12.6 s), channel 1 mid-scale, channel c above that
// c * 128 - 1. `clock_ms` is the engine's own clock.
int SpiAdcReading(int channel, double clock_ms);

class SpiAdc {
public:
    // The answer to one byte.
    uint8_t Exchange(uint8_t byte, double clock_ms);
    void Reset() { state_ = State::Idle; }

private:
    enum class State : uint8_t { Idle, StartSeen, HighBitsSent };

    State state_ = State::Idle;
    int value_ = 0;
};

} // namespace common
