// The touch panel over the display: a resistive controller on the system SPI bus, or a capacitive FT6336 or GT911
// on the system I2C bus. Raw readings become pixels through the calibration kept in the options. Firmware thread.
#pragma once

#include <cstdint>

#include "firmware/graphics/rect.h"
#include "firmware/interpreter/basic.h"

namespace fw {

// Resistive conversion commands: the channel of each axis.
inline constexpr int kTouchCommandY = 0x90;
inline constexpr int kTouchCommandX = 0xD0;

// Axes of GetTouch: the second touch adds this.
inline constexpr int kTouchSecondFinger = 0x10;

// 1 while no read is under way, so that the periodic touch check may look at the pins.
extern volatile uint8_t TOUCH_GETIRQTRIS;
// Set while the calibration reads the raw controller.
extern bool calibrate;

// Whether the panel was touched at the last background look; that look also feeds the gestures.
extern volatile bool TouchPanelDown;
void PollTouchPanel();

// OPTION TOUCH [FT6336 | GT911] first pin, second pin [, click pin [, threshold]]; the caller saves the options.
void ConfigTouch(Text text);
// Start-up: wakes the controller the options name.
void InitTouch();
// The resistive controller's idle state, after the panel was reset.
void PrimeTouchController();

// Pixel coordinates, -1 when not touched, not calibrated or off the screen. `axis` 0 is X, 1 Y; add
// kTouchSecondFinger for the second touch.
int GetTouch(int axis);
int GetTouchN(int index, int axis);
int GetTouchCount();

// Raw readings: one 12-bit resistive conversion, the filtered resistive reading, and the first capacitive touch.
int GetTouchValue(int command);
int GetTouchAxis(int command);
int GetTouchAxisCap(int axis);

void GT911Poll();
int GT911TouchDown();
int GT911ResetProbe(int level, int address);

// Shows one calibration target at (x, y) and returns the raw reading of the touch on it.
Point GetCalibration(int x, int y);

// Both calibration zeros clear, or the never-set marker: there is no calibration.
bool TouchIsCalibrated();

// The middle four of eight sorted samples, averaged: the filter of GetTouchAxis.
int MiddleMean(const int (&samples)[8]);

} // namespace fw
