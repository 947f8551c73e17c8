/*
 * Receives a byte one falling clock edge at a time and sends one by polling the same two wires.
 * ClockInBit returns at once and keeps its progress in the caller's Ps2Receiver, while SendPs2Byte
 * blocks until the device has clocked the whole byte. The two share no state, so the caller must
 * keep edges away from the receiver during a send.
 */
#include "firmware/devices/keyboard/ps2_link.h"

#include <bit>

#include "firmware/devices/pins/pin_io.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/time/timers.h"

namespace fw {
namespace {

constexpr uint32_t kFrameTimeoutMs = 5;
constexpr uint32_t kCommandTimeoutMs = 500;

// Waits for the line to reach the level; false once the command has taken too long.
bool WaitFor(unsigned gpio, bool level)
{
    while (gpio_get(gpio) != level) {
        if (InkeyTimer >= kCommandTimeoutMs)
            return false;
    }
    return true;
}

} // namespace

FrameEvent ClockInBit(Ps2Receiver& r, bool data, volatile uint32_t& timeout)
{
    // A frame left unfinished when the count-down reaches 0 is abandoned here, so this edge can
    // count as a new start bit.
    if (timeout == 0 || r.PS2State == Ps2Receiver::kError)
        r.PS2State = Ps2Receiver::kIdle;
    switch (r.PS2State) {
    case Ps2Receiver::kIdle:
        if (!data) {
            r.PS2State = Ps2Receiver::kData;
            r.KCount = 8;
            r.KParity = 0;
            r.Code = 0;
            timeout = kFrameTimeoutMs;
        }
        return FrameEvent::None;
    case Ps2Receiver::kData:
        r.Code = static_cast<uint8_t>(r.Code >> 1 | (data ? 0x80 : 0));
        // The newest bit sits in bit 7 of Code, so bit 7 of KParity collects the parity; the lower
        // bits are leftovers.
        r.KParity ^= r.Code;
        if (--r.KCount == 0)
            r.PS2State = Ps2Receiver::kParity;
        return FrameEvent::None;
    case Ps2Receiver::kParity:
        if (data)
            r.KParity ^= 0x80;
        // Odd parity leaves bit 7 set: 0x16 has three ones and parity bit 0, which passes.
        if (r.KParity & 0x80) {
            r.PS2State = Ps2Receiver::kStop;
            return FrameEvent::None;
        }
        r.PS2State = Ps2Receiver::kError;
        return FrameEvent::ParityError;
    default:
        r.PS2State = Ps2Receiver::kIdle;
        return data ? FrameEvent::Byte : FrameEvent::None;
    }
}

bool SendPs2Byte(uint8_t byte, int clock_pin, int data_pin, bool pause_before_release)
{
    const unsigned clock = GpioOf(clock_pin), data = GpioOf(data_pin);
    PinSetBit(clock_pin, PinOp::Low);
    PinSetBit(clock_pin, PinOp::MakeOutput);
    busy_wait_us(250);
    PinSetBit(data_pin, PinOp::Low);
    PinSetBit(data_pin, PinOp::MakeOutput);
    if (pause_before_release)
        busy_wait_us(2);
    PinSetBit(clock_pin, PinOp::MakeInput);
    // Reset once, so the 500 ms cover the whole exchange and not each wait.
    InkeyTimer = 0;
    busy_wait_us(2);
    if (!WaitFor(clock, false))
        return false;
    // Nine bits: the data, then the parity bit that makes the count of ones odd.
    const uint16_t bits = static_cast<uint16_t>(byte | (std::popcount(byte) % 2 == 0) << 8);
    for (int bit = 0; bit < 9; ++bit) {
        PinSetBit(data_pin, bits >> bit & 1 ? PinOp::High : PinOp::Low);
        if (!WaitFor(clock, true) || !WaitFor(clock, false))
            return false;
    }
    PinSetBit(data_pin, PinOp::MakeInput);
    // The device acknowledges by pulling data low for one clock; both lines must be high again
    // before the byte counts as sent.
    return WaitFor(data, false) && WaitFor(clock, false) && WaitFor(clock, true) && WaitFor(data, true);
}

} // namespace fw
