// Serial data that the host plays into any GPIO as 8N1 levels, for firmware that receives by sampling a pin. The
// level follows the firmware's virtual clock, so a receive loop timed on the microsecond clock reads each bit at its
// nominal time however fast the PC is.
#include <atomic>

#include "firmware/sim/chip/pin_levels.h"
#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/ring.h"

namespace fw {
namespace {

constexpr int kGpios = 48;
constexpr int kDefaultBitUs = 104;
constexpr uint64_t kIdleUs = 100'000;
constexpr int kBitsPerFrame = 10; // start, eight data, stop

struct Injection {
    std::atomic<int> gp = -1;
    std::atomic<int> bit_us = kDefaultBitUs;
    std::atomic<bool> drop = false; // a new pin: the next read starts afresh
    Ring<uint8_t, 1024> queue;
    bool running = false;
    bool started_section = false;
    uint64_t frame_start = 0;
    uint64_t last_look = 0;
    uint8_t current = 0;
};

constinit Injection s_srx{};

void srx_stop(unsigned gpio)
{
    s_srx.running = false;
    if (s_srx.started_section) {
        s_srx.started_section = false;
        qln_svt_end();
    }
    DriveFromOutside(gpio, true);
}

bool StartRun()
{
    uint8_t byte;
    if (!s_srx.queue.Get(byte))
        return false;
    if (!qln_svt_on()) {
        qln_svt_begin();
        s_srx.started_section = true;
    }
    s_srx.current = byte;
    s_srx.frame_start = qln_svt_now() + s_srx.bit_us;
    s_srx.running = true;
    return true;
}

// `finished` when the last queued frame has ended.
bool LevelNow(bool& finished)
{
    finished = false;
    const uint64_t now = qln_svt_now();
    if (now < s_srx.frame_start)
        return true;
    const uint64_t bit_us = s_srx.bit_us;
    uint64_t bit = (now - s_srx.frame_start) / bit_us;
    while (bit >= kBitsPerFrame) {
        uint8_t next;
        if (!s_srx.queue.Get(next)) {
            finished = true;
            return true;
        }
        s_srx.current = next;
        s_srx.frame_start += kBitsPerFrame * bit_us;
        bit -= kBitsPerFrame;
    }
    if (bit == 0)
        return false;
    return bit == 9 || (s_srx.current >> (bit - 1) & 1);
}

void srx_level(GpioBank)
{
    const int gp = s_srx.gp;
    if (gp < 0)
        return;
    const unsigned gpio = gp;
    const uint64_t host_now = host_time_us();
    if (s_srx.drop.exchange(false)) {
        if (s_srx.running)
            srx_stop(gpio);
    } else if (s_srx.running && host_now - s_srx.last_look > kIdleUs) {
        // The firmware stopped listening: what is still queued would arrive out of time.
        srx_stop(gpio);
        s_srx.queue.Discard();
    }
    s_srx.last_look = host_now;
    if (!s_srx.running && !StartRun())
        return DriveFromOutside(gpio, true);
    bool finished;
    const bool level = LevelNow(finished);
    if (finished)
        return srx_stop(gpio);
    DriveFromOutside(gpio, level);
}

const PinReadStep kStep{PinReadStage::SerialInjection, srx_level};

} // namespace
} // namespace fw

using namespace fw;

void qln_serialrx_pin(int gp, int baud)
{
    const int previous = s_srx.gp;
    const int chosen = gp >= 0 && gp < kGpios ? gp : -1;
    if (previous >= 0 && previous != chosen)
        ReleaseOutsideDrive(previous);
    s_srx.bit_us = baud > 0 ? (1'000'000 + baud / 2) / baud : kDefaultBitUs;
    s_srx.queue.Discard();
    s_srx.drop = true;
    s_srx.gp = chosen;
    if (chosen >= 0)
        DriveFromOutside(chosen, true);
}

int qln_serialrx_send(const char* data, int n)
{
    if (s_srx.gp < 0 || !data || n <= 0)
        return 0;
    return s_srx.queue.Write(reinterpret_cast<const uint8_t*>(data), n);
}
