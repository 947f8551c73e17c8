// The built-in 10 x 5 key matrix of the RP2350 boards without video: scanned every 10 ms, it types into the console.
#pragma once

#include <cstdint>

namespace fw {

// The modifiers held at the last scan: 8 shift, 4 function, 2 control, in the seventh word.
extern uint16_t LocalKeyDown[8];

// Set once start-up has given the matrix its pins: before that every key would read as down.
extern bool LocalKeyboardWired;

// One scan of the matrix.
void cmd_keyscan();

// Whether a key held for `scans` scans types a character now: at once, after the repeat delay, then at the rate.
bool checkpressedtime(int scans);

} // namespace fw
