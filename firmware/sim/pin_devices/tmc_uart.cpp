// The TMC2208/TMC2209 stepper drivers' single-wire UART at 115,200 baud: the configuration datagrams that the
// firmware bit-bangs on any pin are sampled on the chip clock, checked and kept by driver node for the host.
#include <algorithm>
#include <array>
#include <atomic>

#include "common/board/tmc22xx.h"
#include "firmware/sim/chip/sio.h"
#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/runtime/hooks.h"

namespace fw {
namespace {

constexpr int kGpios = 48;
constexpr double kBitNs = 8680.556;
// Just under half a bit time (8,680.556 / 2 = 4,340.278): a shorter low pulse is not taken as a
// start bit.
constexpr double kGlitchNs = 4339;
// Thirty bit times between the stop-bit samples of neighbouring bytes. Back-to-back bytes are ten
// apart, so about twenty more may pass idle within a datagram.
constexpr double kDatagramGapNs = 260'416;
constexpr uint8_t kSync = 0x05;
constexpr int kDatagramLength = 8;
constexpr std::array<uint8_t, 7> kRegisters = {0x00, 0x10, 0x11, 0x14, 0x40, 0x6C, 0x70};

// `level` starts high, so the first low driven on a pin counts as a start bit.
struct Receiver {
    bool receiving;
    int bit; // 0 to 7 data bits, 8 the stop bit
    uint8_t byte;
    double start_ns;
    double last_end_ns;
    bool level = true;
    int length; // of the datagram so far; 0 outside one
    std::array<uint8_t, kDatagramLength> datagram;
};

// Bit i of `seen` belongs to `registers[i]`. While `accepted` is 0, `gp` is 0 as well and names no
// pin.
struct Node {
    std::atomic<int> accepted;
    std::atomic<int> gp;
    std::atomic<int> seen;
    std::array<std::atomic<uint32_t>, 7> registers;
};

constinit std::array<Receiver, kGpios> receivers{};
constinit std::array<Node, 4> s_tmc{};
constinit std::atomic<int> s_tmc_bad = 0;

// A read request counts as rejected, like a wrong CRC or node. The value comes highest byte first.
// A third byte of 0xEC is a write to 0x6C, entry 5 of kRegisters, so it sets 0x20 in `seen`. A
// write to a register outside the list is still counted as accepted, but its value is not kept.
void Accept(unsigned gpio, const std::array<uint8_t, kDatagramLength>& d)
{
    const int node = d[1];
    const bool is_write = d[2] & 0x80;
    if (d[7] != common::TmcCrc(d.data(), 7) || !is_write || node > 3) {
        ++s_tmc_bad;
        return;
    }
    Node& target = s_tmc[node];
    const auto reg = std::ranges::find(kRegisters, static_cast<uint8_t>(d[2] & 0x7F));
    if (reg != kRegisters.end()) {
        const auto index = reg - kRegisters.begin();
        target.registers[index] = uint32_t{d[3]} << 24 | d[4] << 16 | d[5] << 8 | d[6];
        target.seen |= 1 << index;
    }
    ++target.accepted;
    target.gp = static_cast<int>(gpio);
}

// A byte that does not continue a datagram can only begin one, so there all but the sync value are
// dropped.
void TakeByte(unsigned gpio, Receiver& rx, double end_ns)
{
    const bool continues = rx.length > 0 && end_ns - rx.last_end_ns <= kDatagramGapNs;
    rx.last_end_ns = end_ns;
    if (!continues) {
        rx.length = 0;
        if (rx.byte != kSync)
            return;
    }
    rx.datagram[rx.length++] = rx.byte;
    if (rx.length == kDatagramLength) {
        Accept(gpio, rx.datagram);
        rx.length = 0;
    }
}

// The sampling points that have passed by `now`, on the level that held since the last change.
void SampleUntil(unsigned gpio, Receiver& rx, double now)
{
    while (rx.receiving) {
        // Data bit 0 is read in its middle, 1.5 bit times after the start edge, and the stop bit
        // after 9.5, at about 82,465 ns.
        const double at = rx.start_ns + (rx.bit + 1.5) * kBitNs;
        if (at > now)
            return;
        if (rx.bit < 8) {
            rx.byte |= static_cast<uint8_t>(rx.level << rx.bit);
            ++rx.bit;
            continue;
        }
        rx.receiving = false;
        if (rx.level)
            TakeByte(gpio, rx, at);
        else
            rx.length = 0; // no stop bit: the datagram is lost
    }
}

void tmc_sample(unsigned gpio, bool level, double now)
{
    Receiver& rx = receivers[gpio];
    // The time up to `now` belongs to the old level, so it must be sampled before `level` changes.
    // This may also finish the previous byte, which lets the same falling edge start the next one.
    SampleUntil(gpio, rx, now);
    if (!level && rx.level && !rx.receiving) {
        rx.receiving = true;
        rx.bit = 0;
        rx.byte = 0;
        rx.start_ns = now;
    } else if (level && rx.receiving && rx.bit == 0 && now - rx.start_ns < kGlitchNs) {
        rx.receiving = false;
    }
    rx.level = level;
}

void WatchOutputs(const PinChange& change)
{
    const double now = qln_chip_ns();
    ForEachGpio(change.ChangedOutputs() & change.new_oe & (GpioBit(kGpios) - 1),
                [&](unsigned gpio) { tmc_sample(gpio, change.new_out & GpioBit(gpio), now); });
}

// The line stays high after the last stop bit, so no edge may follow to complete the byte. The
// tick takes the samples that are due.
void SampleOnTick(uint64_t)
{
    const double now = qln_chip_ns();
    for (unsigned gpio = 0; gpio < kGpios; ++gpio) {
        if (receivers[gpio].receiving)
            SampleUntil(gpio, receivers[gpio], now);
    }
}

const PinWatcher kWatcher{PinWatchStage::TmcDrivers, WatchOutputs};
const TickStep kStep{TickStage::TmcDrivers, SampleOnTick};

} // namespace
} // namespace fw

using namespace fw;

// A negative `n` clears the nodes and returns the rejections since the last such call; a datagram
// still being received carries on. If not null, `regs7` needs room for seven values.
int qln_tmc_get(int n, uint32_t* regs7, int* seen_mask, int* gp)
{
    if (n < 0) {
        const int rejected = s_tmc_bad.exchange(0);
        for (Node& node : s_tmc) {
            node.accepted = 0;
            node.seen = 0;
            node.gp = 0;
            for (auto& reg : node.registers)
                reg = 0;
        }
        return rejected;
    }
    if (n > 3)
        return 0;
    const Node& node = s_tmc[n];
    for (int i = 0; regs7 && i < 7; ++i)
        regs7[i] = node.registers[i];
    if (seen_mask)
        *seen_mask = node.seen;
    if (gp)
        *gp = node.gp;
    return node.accepted;
}
