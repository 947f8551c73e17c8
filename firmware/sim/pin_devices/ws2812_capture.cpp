// The LED strings that watch every output: each rising and falling edge is timed on the chip clock, a high time of
// 400 ns or more is a 1 bit, and 50 us of low latches the bits as a frame of colour bytes for the host.
#include <algorithm>
#include <array>
#include <atomic>

#include "firmware/sim/chip/sio.h"
#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/runtime/hooks.h"

namespace fw {
namespace {

constexpr int kGpios = 48;
constexpr int kMaxBits = 8192;
constexpr double kLatchGapNs = 50'000;
constexpr double kShortestOneNs = 400;
constexpr double kLongestBitNs = 5'000;
constexpr int kShortestFrameBits = 24;

// The frame still being received on one GPIO. `one_sum_ns` and `ones` give the mean high time of
// its 1 bits; `long_pulse` marks the whole frame as unusable.
struct Capture {
    double rise_ns;
    double fall_ns;
    int bits;
    bool long_pulse;
    double one_sum_ns;
    int ones;
    std::array<uint8_t, kMaxBits / 8> bytes;
};

// The last complete frame of a GPIO, guarded by s_ws_lock. `latches` grows with each one, so the
// host can notice a new frame with the same colours.
struct Frame {
    int latches;
    int length;
    int one_ns;
    std::array<uint8_t, kMaxBits / 8> bytes;
};

class SpinLock {
public:
    void Lock()
    {
        while (flag_.test_and_set(std::memory_order_acquire)) {
        }
    }
    void Unlock() { flag_.clear(std::memory_order_release); }

private:
    std::atomic_flag flag_;
};

constinit std::array<Capture, kGpios> s_wsl{};
constinit std::array<Frame, kGpios> s_ws{};
constinit SpinLock s_ws_lock;

// Publishes whole bytes only: 30 bits give a length of 3 and the last 6 bits are dropped. The
// capture is cleared even when nothing is published, because StoreBit only sets bits and relies on
// zeroed bytes.
void ws_latch(unsigned gpio)
{
    Capture& capture = s_wsl[gpio];
    if (!capture.long_pulse && capture.bits >= kShortestFrameBits) {
        s_ws_lock.Lock();
        Frame& frame = s_ws[gpio];
        frame.length = capture.bits / 8;
        frame.one_ns = capture.ones ? static_cast<int>(capture.one_sum_ns / capture.ones) : 0;
        std::copy_n(capture.bytes.begin(), frame.length, frame.bytes.begin());
        ++frame.latches;
        s_ws_lock.Unlock();
    }
    capture = {};
}

// The first bit is the highest of its byte: bit 9 goes into byte 1 as 0x40. Bits beyond the
// capacity are ignored, and the frame keeps its beginning.
void StoreBit(Capture& capture, bool one)
{
    if (capture.bits >= kMaxBits)
        return;
    if (one)
        capture.bytes[capture.bits / 8] |= static_cast<uint8_t>(0x80 >> (capture.bits % 8));
    ++capture.bits;
}

void Edge(unsigned gpio, bool rising, double now)
{
    Capture& capture = s_wsl[gpio];
    if (rising) {
        if (capture.bits > 0 && now - capture.fall_ns >= kLatchGapNs)
            ws_latch(gpio);
        // This has to follow the latch, which clears the capture and `rise_ns` with it.
        capture.rise_ns = now;
        return;
    }
    const double high = now - capture.rise_ns;
    capture.fall_ns = now;
    // No data bit is high this long. The pulse stays out of the mean, and ws_latch will discard
    // the frame.
    if (high > kLongestBitNs) {
        capture.long_pulse = true;
        StoreBit(capture, true);
    } else if (high >= kShortestOneNs) {
        capture.one_sum_ns += high;
        ++capture.ones;
        StoreBit(capture, true);
    } else {
        StoreBit(capture, false);
    }
}

void WatchOutputs(const PinChange& change)
{
    const uint64_t driven = change.new_oe;
    const double now = qln_chip_ns();
    ForEachGpio(change.ChangedOutputs() & driven & (GpioBit(kGpios) - 1),
                [&](unsigned gpio) { Edge(gpio, change.new_out & GpioBit(gpio), now); });
}

// Publishes the last frame of a burst, which no later rise would latch. A pin that is high is
// skipped, since its `fall_ns` still dates from the bit before.
void LatchQuietPins(uint64_t)
{
    const double now = qln_chip_ns();
    const uint64_t outputs = GpioOutputs();
    for (unsigned gpio = 0; gpio < kGpios; ++gpio) {
        const Capture& capture = s_wsl[gpio];
        if (capture.bits > 0 && !(outputs & GpioBit(gpio)) && now - capture.fall_ns > kLatchGapNs)
            ws_latch(gpio);
    }
}

const PinWatcher kWatcher{PinWatchStage::Ws2812, WatchOutputs};
const TickStep kStep{TickStage::Ws2812, LatchQuietPins};

} // namespace
} // namespace fw

using namespace fw;

// The frame is not consumed, so a second call can return it again. With a null `buf` the result is
// 0, but the latch count and mean are still delivered. The lock keeps them and the bytes from the
// same frame.
int qln_ws2812_get(int gp, void* buf, int size, int* latches, int* one_ns)
{
    if (gp < 0 || gp >= kGpios)
        return 0;
    s_ws_lock.Lock();
    const Frame& frame = s_ws[gp];
    const int copied = buf ? std::clamp(frame.length, 0, std::max(size, 0)) : 0;
    if (copied)
        std::copy_n(frame.bytes.begin(), copied, static_cast<uint8_t*>(buf));
    if (latches)
        *latches = frame.latches;
    if (one_ns)
        *one_ns = frame.one_ns;
    s_ws_lock.Unlock();
    return copied;
}
