// The infra-red world outside the chip: a remote control that the host plays into the receiver's pin, as NEC frames,
// and a receiver that decodes the Sony frames that the firmware sends by toggling an output, which it may play back
// into the firmware's own receiver.
#include <array>
#include <atomic>

#include "firmware/sim/chip/sio.h"
#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/ring.h"
#include "firmware/sim/sdk/gpio.h"

namespace fw {
namespace {

constexpr uint64_t kPlaybackDelayUs = 1000;
constexpr int kMaxDurations = 80;

// A train of edges for the receiver's pin: the gaps between them, the first edge falling.
struct Playback {
    std::atomic<bool> busy = false;
    int gp = -1;
    std::array<uint32_t, kMaxDurations> us{};
    int count = 0;
    int index = -1; // before the first edge
    uint64_t next_edge = 0;
};

constinit Playback s_irf{};

// The receiver pin while the firmware listens, else -1.
int qln_ir_rx_gp()
{
    return IrReceiverGpio();
}

// Called with the playback not running.
void Schedule(int gp, const uint32_t* durations, int count)
{
    s_irf.gp = gp;
    std::copy_n(durations, count, s_irf.us.begin());
    s_irf.count = count;
    s_irf.index = -1;
    s_irf.next_edge = host_time_us() + kPlaybackDelayUs;
    s_irf.busy = true;
}

// Edges are delivered as the pin's interrupts, with the firmware's clock reading the scheduled moment. All that the
// remote has sent by now go, whichever round of a late tick this is: the decoder that runs after them reads the clock
// to tell a stalled frame, and finding the pin quiet since an earlier round's time, would give a whole frame up.
void PlayEdges(uint64_t /*round*/)
{
    if (!s_irf.busy)
        return;
    const uint64_t now = host_time_us();
    while (s_irf.next_edge <= now) {
        const int edge = s_irf.index + 1;
        const uint32_t event = edge % 2 == 0 ? GPIO_IRQ_EDGE_FALL : GPIO_IRQ_EDGE_RISE;
        SetEdgeTime(s_irf.next_edge);
        RaiseGpioEdge(s_irf.gp, event);
        ClearEdgeTime();
        s_irf.index = edge;
        if (edge >= s_irf.count) {
            s_irf.busy = false;
            return;
        }
        s_irf.next_edge += s_irf.us[edge];
    }
}

// ---- What the firmware sends ----

constexpr uint64_t kBurstGapUs = 299;
constexpr uint64_t kBurstEndUs = 1000;
constexpr uint64_t kFrameEndUs = 5000;
constexpr int kStartCount = 186;
constexpr int kZeroCount = 46;
constexpr int kOneCount = 69;
constexpr int kSonyBits = 12;
static_assert(kRoughOwnTimeSlackUs * 4 < kBurstGapUs, "the carrier clock's slack must not blur a gap");

struct SendDecoder {
    int pin = -1;
    int count = 0; // edges of the present burst
    uint64_t last = 0;
    int accumulated = 0;
    bool in_frame = false;
    int bits_seen = 0;
    uint32_t bits = 0;
};

constinit SendDecoder s_irs{};
constinit Ring<int, 64> s_irs_q{};
constinit std::atomic<bool> s_ir_loop = false;

// The firmware times its carrier by its own waits, so the gaps are measured in its own time: a PC that gave the
// processor to others, or a late tick catching up, in the middle of a burst would cut it in two or end the frame.
// Every single-pin edge of any output comes here, so the time is the rough one: its slack is far below the gaps that
// it tells apart (13 us within a burst, 600 us between two).
uint64_t CarrierClock()
{
    return FirmwareOwnTimeRoughUs();
}

void LoopBack(uint32_t bits)
{
    const int gp = qln_ir_rx_gp();
    if (!s_ir_loop || gp < 0 || s_irf.busy)
        return;
    std::array<uint32_t, 1 + 2 * kSonyBits> durations{};
    int n = 0;
    durations[n++] = 2400;
    for (int bit = 0; bit < kSonyBits; ++bit) {
        durations[n++] = 600;
        durations[n++] = bits >> bit & 1 ? 1200 : 600;
    }
    Schedule(gp, durations.data(), n);
}

void ir_burst_end()
{
    SendDecoder& d = s_irs;
    d.accumulated += d.count;
    d.count = 0;
    if (!d.in_frame) {
        if (d.accumulated >= kStartCount) {
            d.in_frame = true;
            d.bits = 0;
            d.bits_seen = 0;
        }
        d.accumulated = 0;
        return;
    }
    if (d.accumulated == kZeroCount || d.accumulated >= kOneCount) {
        if (d.accumulated >= kOneCount)
            d.bits |= 1u << d.bits_seen;
        ++d.bits_seen;
        d.accumulated = 0;
    }
    if (d.bits_seen == kSonyBits) {
        s_irs_q.Put(d.pin << 16 | static_cast<int>(d.bits & 0x7F) | static_cast<int>(d.bits >> 7) << 8);
        LoopBack(d.bits);
        d.in_frame = false;
        d.accumulated = 0;
    }
}

void WatchOutputs(const PinChange& change)
{
    const uint64_t changed = change.ChangedOutputs();
    if (changed == 0 || (changed & (changed - 1)) != 0)
        return; // only single-pin changes are edges of a carrier
    const int gpio = std::countr_zero(changed);
    const uint64_t now = CarrierClock();
    SendDecoder& d = s_irs;
    if (gpio != d.pin) {
        d = {};
        d.pin = gpio;
        d.count = 1;
        d.last = now;
        return;
    }
    if (now - d.last > kBurstGapUs)
        ir_burst_end();
    ++d.count;
    d.last = now;
}

void QuietCheck(uint64_t /*round*/)
{
    SendDecoder& d = s_irs;
    const uint64_t now = CarrierClock();
    if (d.pin < 0 || now < d.last)
        return;
    const uint64_t quiet = now - d.last;
    if (d.count > 0 && quiet > kBurstEndUs)
        ir_burst_end();
    if (quiet > kFrameEndUs) {
        d.in_frame = false;
        d.accumulated = 0;
    }
}

const TickStep kPlayStep{TickStage::IrReceive, PlayEdges};
const TickStep kSendStep{TickStage::IrSend, QuietCheck};
const PinWatcher kWatcher{PinWatchStage::IrSend, WatchOutputs};

} // namespace
} // namespace fw

using namespace fw;

int qln_ir_key(int address, int command)
{
    const int gp = qln_ir_rx_gp();
    if (gp < 0)
        return 0;
    if (s_irf.busy)
        return -1;
    const uint32_t frame = static_cast<uint32_t>(address & 0xFFFF) << 16 | static_cast<uint32_t>(command & 0xFF) << 8 |
                           (~command & 0xFF);
    std::array<uint32_t, 67> durations{};
    int n = 0;
    durations[n++] = 9000;
    durations[n++] = 4500;
    for (int bit = 31; bit >= 0; --bit) {
        durations[n++] = 560;
        durations[n++] = frame >> bit & 1 ? 1690 : 560;
    }
    durations[n++] = 560;
    Schedule(gp, durations.data(), n);
    return 1;
}

void qln_ir_loop(int on)
{
    s_ir_loop = on != 0;
}

int qln_ir_sent(int* codes, int max)
{
    return codes && max > 0 ? s_irs_q.Read(codes, max) : 0;
}
