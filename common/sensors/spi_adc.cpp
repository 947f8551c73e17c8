/*
 * Computes the simulated readings and answers a conversation byte by byte, carrying its state from
 * one exchange to the next.
 */
#include "common/sensors/spi_adc.h"

#include <cmath>

namespace common {

int SpiAdcReading(int channel, double clock_ms)
{
    constexpr int kMidScale = 512;
    constexpr int kSwing = 500;
    constexpr int kChannelStep = 128;
    if (channel == 0)
        return static_cast<int>(std::nearbyint(kMidScale + kSwing * std::sin(clock_ms / 2000.0)));
    return channel == 1 ? kMidScale : channel * kChannelStep - 1;
}

uint8_t SpiAdc::Exchange(uint8_t byte, double clock_ms)
{
    switch (state_) {
    case State::Idle:
        if (byte & 1)
            state_ = State::StartSeen;
        return 0;
    case State::StartSeen:
        // The reading is taken once and kept, so that the high bits and the low byte belong
        // together even when the clock moves on between them.
        value_ = SpiAdcReading(byte >> 4 & 7, clock_ms);
        state_ = State::HighBitsSent;
        return static_cast<uint8_t>(value_ >> 8 & 3);
    case State::HighBitsSent:
        state_ = State::Idle;
        return static_cast<uint8_t>(value_ & 0xFF);
    }
    return 0;
}

} // namespace common
