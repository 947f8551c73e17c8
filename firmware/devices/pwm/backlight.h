// The display's backlight.
#pragma once

namespace fw {

// At start-up: reserves the backlight pin, if there is one, and lights it at the stored level.
void dobacklight();

// The level is 0 to 100; a frequency of 0 is the panel's usual one. Does nothing for a display without such control.
void setBacklight(int level, int frequency);

} // namespace fw
