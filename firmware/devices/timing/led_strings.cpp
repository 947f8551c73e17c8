// WS2812 kind, pin, count, colour(s): strings of addressable LEDs, bit-banged with interrupts off.
#include <cctype>

#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_io.h"
#include "firmware/devices/timing/tick_wait.h"
#include "firmware/interpreter/array_arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/heap.h"
#include "firmware/sim/chip/sio.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/sim/sdk/time.h"

namespace fw {
namespace {

constexpr int kMaxLeds = 256;

// High and low times of each bit value, in twentieths of a microsecond, and the gap that latches the previous frame.
struct StringTiming {
    char kind;
    int bytes_per_led;
    double zero_high, zero_low, one_high, one_low;
    int reset_us;
};

// Read the times as twentieths: kind O sends a zero as 7/20 = 0.35 µs high and 13/20 = 0.65 µs
// low. Kind W has the timing of S but takes four bytes per LED.
constexpr StringTiming kTimings[] = {
    {'O', 3, 7, 13, 14, 9.5, 50},
    {'B', 3, 8, 14, 16, 6.5, 280},
    {'S', 3, 6, 15, 12, 9, 80},
    {'W', 4, 6, 15, 12, 9, 80},
};

// Swaps the nibbles, then the pairs, then the single bits: 0x01 becomes 0x10, 0x40 and finally
// 0x80.
uint8_t Reversed(uint8_t byte)
{
    byte = static_cast<uint8_t>((byte & 0xF0) >> 4 | (byte & 0x0F) << 4);
    byte = static_cast<uint8_t>((byte & 0xCC) >> 2 | (byte & 0x33) << 2);
    return static_cast<uint8_t>((byte & 0xAA) >> 1 | (byte & 0x55) << 1);
}

// Each byte goes out least significant bit first, so the bytes are stored reversed.
void WS2812e(unsigned gpio, int64_t one_high, int64_t one_low, int64_t zero_high, int64_t zero_low, int count,
             const uint8_t* bytes)
{
    // Each bank of the SIO registers covers 32 pins, so GPIO 35 is bit 3 of the high bank.
    const uint32_t mask = 1u << (gpio & 31);
    const SioOp set = gpio < 32 ? SioOp::OutSet : SioOp::HiOutSet;
    const SioOp clear = gpio < 32 ? SioOp::OutClear : SioOp::HiOutClear;
    for (int i = 0; i < count; ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            // Both bit values start with a rising edge; only the lengths of the high and low parts
            // tell them apart.
            const bool one = bytes[i] >> bit & 1;
            qln_sio_write(set, mask);
            WaitTicks(one ? one_high : zero_high);
            qln_sio_write(clear, mask);
            WaitTicks(one ? one_low : zero_low);
        }
    }
}

} // namespace

void cmd_WS2812()
{
    const Arguments args(cmdline, 7);
    if (args.items() != 7)
        StandardError(Err::ArgumentCount);
    const char letter = static_cast<char>(std::toupper(*args[0]));
    const StringTiming* timing = nullptr;
    for (const StringTiming& row : kTimings) {
        if (row.kind == letter)
            timing = &row;
    }
    // Lower case is accepted, but anything behind the single letter is refused.
    if (!timing || args[0][1] != 0)
        SyntaxError();
    const int pin = getpinarg(args[1]);
    const int count = static_cast<int>(args.Int(2, 1, kMaxLeds));

    auto* colours = GetTempArray<int64_t>(count);
    // A single LED takes its colour as a plain number; from two LEDs on, an array is expected, and
    // its surplus elements are ignored.
    if (count == 1) {
        colours[0] = args.Int(3);
    } else {
        const IntegerArray given = parseintegerarray(args[3]);
        if (given.count < count)
            error("Array too small");
        for (int i = 0; i < count; ++i)
            colours[i] = given[i];
    }
    if (!PinIsAnyOf(pin, PinMode::Off, PinMode::DigitalOut))
        error("Pin %/| is not off or an output", pin, pin);
    if (PinIs(pin, PinMode::Off))
        ExtCfg(pin, PinMode::DigitalOut);

    // The gap is timed from before the bytes are packed, so the packing counts towards it and the
    // loop below waits only for the rest.
    const uint64_t deadline = time_us_64() + timing->reset_us;
    auto* bytes = static_cast<uint8_t*>(GetTempMemory(timing->bytes_per_led * (count + 1)));
    int length = 0;
    for (int i = 0; i < count; ++i) {
        const uint64_t colour = static_cast<uint64_t>(colours[i]);
        // The middle byte goes first: 0x112233 is sent as 0x22, 0x11, 0x33. A four-byte LED gets
        // bits 24 to 31 last.
        for (const int shift : {8, 16, 0})
            bytes[length++] = Reversed(static_cast<uint8_t>(colour >> shift));
        if (timing->bytes_per_led == 4)
            bytes[length++] = Reversed(static_cast<uint8_t>(colour >> 24));
    }
    const auto ticks = [](double twentieths) { return TicksFor20ths(twentieths); };
    while (time_us_64() < deadline)
        tight_loop_contents();
    const uint32_t status = save_and_disable_interrupts();
    // The times for a one come before those for a zero, the reverse of the order in StringTiming.
    // All four have the same type, so a swap would still compile.
    WS2812e(GpioOf(pin), ticks(timing->one_high), ticks(timing->one_low), ticks(timing->zero_high),
            ticks(timing->zero_low), length, bytes);
    restore_interrupts(status);
}

} // namespace fw
