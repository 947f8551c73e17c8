// A Wii Nunchuck or Classic controller on the system I2C bus, polled in the background. Firmware thread.
#pragma once

#include <array>
#include <cstdint>

#include "firmware/system/interrupts/interrupts.h"

namespace fw {

// The controller records that DEVICE( and the pointer read: 0 the Classic, 1 to 4 the USB game pads and mice, 5 the
// Nunchuck. The PS/2 mouse is record 2.
struct ControllerRecord {
    int32_t x, y, z;       // Classic: left stick X and Y, and 0. Nunchuck: joystick X and Y, and 0. Mouse: the pixel
    int32_t rx, ry, l, r;  // Classic: right stick and triggers; game pads: the same. Mouse: l and r are the buttons
    uint16_t buttons;      // 1 is pressed
    uint16_t hat;          // game pads only
    uint16_t mask;         // the buttons whose changes interrupt
    uint16_t reserved;
    uint64_t type;
    std::array<uint8_t, 6> raw;
    int16_t gyro[3], accel[3]; // game pads
    int32_t ax, ay, az;        // Nunchuck: the accelerometer, 10 bits
    int32_t c, zb;             // Nunchuck: the buttons, 1 pressed
    uint16_t calibration[6];   // Nunchuck: accelerometer 0 g and 1 g, never filled here
    uint8_t joystick_calibration[6];
    // Mice.
    int32_t wheel;          // the wheel's count
    int32_t middle;         // the middle button, 1 down
    int32_t double_click;   // two left presses in quick succession; DEVICE( clears it when read
    uint16_t column, row;   // the character cell under the pointer, for a mouse without a wheel
    uint64_t click_ms;      // since the last left press, counted every millisecond
};
inline constexpr int kClassicRecord = 0;
inline constexpr int kNunchuckRecord = 5;
inline constexpr int kPs2MouseRecord = 2;
extern std::array<ControllerRecord, 6> nunstruct;

// Whether a controller is open, for DEVICE(.
bool ClassicIsOpen();
bool NunchuckIsOpen();

// A read of the controller is half done; the clock must not use the bus meanwhile.
bool WiiReadInProgress();
// Between statements: one step of each open controller's poll every 10 ms.
void PollWiiControllers();
// The routine of the first record whose event is due.
InterruptRoutine ControllerInterruptDue();
// A record's routine, or none, for the drivers of the other controllers; the event as interrupt work.
InterruptRoutine& ControllerRoutine(int record);
void ClearControllerEvent(int record);

// For the other devices that fill a record (the PS/2 and USB mice and the USB game pads): the record's event is due,
// and its routine, if any, is signalled.
void SignalController(int record);
// A routine for the record's events, or null for none; a new routine forgets an event that came before it.
void SetControllerRoutine(int record, InterruptRoutine routine);

} // namespace fw
