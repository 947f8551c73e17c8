// The two wires of a PS/2 device: the frames it clocks in, one bit at each falling edge of its clock, and the bytes
// that the firmware clocks out to it. The keyboard and the mouse each have one of their own.
#pragma once

#include <cstdint>

namespace fw {

// A frame is a start bit 0, eight data bits least significant first, odd parity and a stop bit 1.
struct Ps2Receiver {
    enum State : int32_t { kIdle = 0, kData = 1, kParity = 2, kStop = 3, kError = 9 };
    int32_t PS2State = kIdle;
    uint8_t Code = 0;
    int32_t KCount = 0;
    uint8_t KParity = 0; // bit 7 is the XOR of the data bits so far
};

enum class FrameEvent { None, Byte, ParityError };

// One falling clock edge with the data line's level, as interrupt work. `timeout` is a millisecond count-down that
// the start bit sets to 5: a frame that takes longer is dropped. A receiver in the error state starts afresh.
FrameEvent ClockInBit(Ps2Receiver& receiver, bool data, volatile uint32_t& timeout);

// Sends one byte to the device, on the firmware thread with the clock's interrupt off. False when the device does
// not clock it in within 500 ms. The mouse's driver releases the clock without the keyboard's pause.
bool SendPs2Byte(uint8_t byte, int clock_pin, int data_pin, bool pause_before_release);

} // namespace fw
