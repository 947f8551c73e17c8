// DEVICE SERIALRX and DEVICE SERIALTX: 8N1 serial on any pin, timed by the firmware itself with interrupts off.
#include <algorithm>
#include <string_view>

#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_io.h"
#include "firmware/devices/timing/pin_timing.h"
#include "firmware/devices/timing/tick_wait.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/chip/sio.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/boot/chip.h"

namespace fw {
namespace {

// The length is kept in the first byte of the buffer, which cannot count beyond 255.
constexpr int kMaxLength = 255;

enum ReceiveStatus : int { kTimedOut = -1, kFull = 2, kTerminated = 3 };

// The stopwatch that the receiver's time-out counts on.
constinit uint64_t uSecoffset = 0;

// Sets the stopwatch to read `us` at this moment; 0 restarts it.
void writeusclock(uint64_t us)
{
    uSecoffset = time_us_64() - us;
}

// The settings of one reception. The time-out covers the whole of it and does not start afresh
// with each byte.
struct Receiver {
    int pin;
    uint64_t timeout_us;
    uint64_t bit_us;
    uint8_t* buffer; // a counted string
    int most;
    std::string_view terminators;

    bool TimedOut() const { return time_us_64() - uSecoffset > timeout_us; }

    // False on the time-out.
    bool WaitWhileLevel(bool level) const
    {
        while (PinReadFunc(pin) == level) {
            if (TimedOut())
                return false;
            tight_loop_contents();
        }
        return true;
    }

    // The time-out is looked at only while there is still time to wait; a moment already past
    // returns true at once.
    bool WaitUntil(uint64_t when) const
    {
        while (time_us_64() < when) {
            if (TimedOut())
                return false;
        }
        return true;
    }
};

// Samples each bit in its middle, always counted from the falling edge of the start bit, so delays
// in the loop do not add up over a byte. At 9600 baud a bit is 104 µs: the start bit is checked at
// 52, the first data bit at 156 and the stop bit at 988.
int serialrx(const Receiver& rx)
{
    rx.buffer[0] = 0;
    bool start_seen = false;
    uint64_t start = 0;
    while (true) {
        if (!start_seen) {
            if (!rx.WaitWhileLevel(true))
                return kTimedOut;
            start = time_us_64();
        }
        start_seen = false;
        if (!rx.WaitUntil(start + rx.bit_us / 2))
            return kTimedOut;
        if (PinReadFunc(rx.pin)) {
            if (!rx.WaitWhileLevel(false))
                return kTimedOut;
            continue; // a glitch
        }
        uint8_t byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (!rx.WaitUntil(start + rx.bit_us / 2 + (bit + 1) * rx.bit_us))
                return kTimedOut;
            byte |= PinReadFunc(rx.pin) << bit;
        }
        if (!rx.WaitUntil(start + rx.bit_us / 2 + 9 * rx.bit_us))
            return kTimedOut;
        if (!PinReadFunc(rx.pin)) {
            // No stop bit: the low line is taken for the next start bit.
            start = time_us_64();
            // The byte just gathered is dropped, and the next pass skips its wait for a falling
            // edge because the line is already low.
            start_seen = true;
            continue;
        }
        // The length is raised before it serves as the index, so the first byte lands in element
        // 1.
        rx.buffer[++rx.buffer[0]] = byte;
        // Fullness is tested before the terminators, so a terminator that takes the last place is
        // reported as kFull. Otherwise it is stored like any other byte before the reception ends.
        if (rx.buffer[0] >= rx.most)
            return kFull;
        if (rx.terminators.find(static_cast<char>(byte)) != std::string_view::npos)
            return kTerminated;
    }
}

} // namespace

// SERIALRX pin, baud, string, timeout, status [, maximum length [, terminators]]
void DeviceSerialRx(Text text)
{
    const Arguments args(text, 13);
    if (args.items() < 9)
        StandardError(Err::ArgumentCount);
    const int pin = getpinarg(args[0]);
    if (!PinIsAnyOf(pin, PinMode::Off, PinMode::DigitalIn))
        error("Pin %/| is not off or an input", pin, pin);
    const int baud = static_cast<int>(args.Int(1, 110, 230400));
    const Variable target = FindWritable(args[2], kTypeString);
    const int64_t timeout_ms = args.Int(3, 1, 100000);
    const Variable status = FindWritable(args[4], kTypeNumber);
    // The string's declared length bounds what may be stored, as well as the limit given.
    const int capacity = std::min<int>(target.size, kMaxLength);
    const int most = static_cast<int>(args.Int(5, 1, kMaxLength, kMaxLength));
    const std::string_view terminators = args.Has(6) ? args.String(6) : std::string_view{};

    // The pull-up keeps an undriven line at the high idle level, which the framing check below
    // insists on.
    if (PinIs(pin, PinMode::Off))
        ExtCfg(pin, PinMode::DigitalIn, static_cast<int>(PinOp::PullUp));
    gpio_set_input_hysteresis_enabled(GpioOf(pin), true);
    writeusclock(0);
    if (!PinReadFunc(pin))
        error("Framing error");

    uint8_t buffer[kMaxLength + 1];
    // Adding half the baud rate rounds the bit time to the nearest microsecond: at 600 baud,
    // 1666.67 becomes 1667.
    const Receiver rx{pin,    static_cast<uint64_t>(timeout_ms) * 1000, static_cast<uint64_t>((baud / 2 + 1'000'000) / baud),
                      buffer, std::min(most, capacity),                 terminators};
    const uint32_t saved = save_and_disable_interrupts();
    const int result = serialrx(rx);
    restore_interrupts(saved);
    // The string is set whatever the result, so bytes received before a time-out still reach the
    // program.
    target.SetString({reinterpret_cast<const char*>(buffer + 1), buffer[0]});
    status.SetInteger(result);
}

// SERIALTX pin, baud, string
void DeviceSerialTx(Text text)
{
    const Arguments args(text, 5);
    if (args.items() != 5)
        StandardError(Err::ArgumentCount);
    const int pin = getpinarg(args[0]);
    if (!PinIsAnyOf(pin, PinMode::Off, PinMode::DigitalOut))
        error("Pin %/| is not off or an output", pin, pin);
    const int baud = static_cast<int>(args.Int(1, 110, 230400));
    const std::string_view characters = args.String(2);
    if (PinIs(pin, PinMode::Off))
        ExtCfg(pin, PinMode::DigitalOut);
    // The line must idle high first, or the first start bit would have no falling edge.
    PinSetBit(pin, PinOp::High);

    const unsigned gpio = GpioOf(pin);
    const uint32_t mask = 1u << (gpio & 31);
    const bool high_bank = gpio >= 32;
    const auto put = [&](bool level) {
        qln_sio_write(level ? (high_bank ? SioOp::HiOutSet : SioOp::OutSet)
                            : (high_bank ? SioOp::HiOutClear : SioOp::OutClear),
                      mask);
    };
    const int64_t bit_ticks = ticks_per_second / baud;
    // Interrupts stay off for the whole string at ten bits a character: 11 characters at 110 baud
    // take a full second.
    const uint32_t saved = save_and_disable_interrupts();
    for (const char c : characters) {
        const auto byte = static_cast<uint8_t>(c);
        put(false);
        WaitTicksExactly(bit_ticks);
        // Data bits go out least significant first, matching the order in which serialrx gathers
        // them.
        for (int bit = 0; bit < 8; ++bit) {
            put(byte >> bit & 1);
            WaitTicksExactly(bit_ticks);
        }
        put(true);
        WaitTicksExactly(bit_ticks);
    }
    restore_interrupts(saved);
}

} // namespace fw
