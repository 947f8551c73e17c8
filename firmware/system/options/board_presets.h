// CONFIGURE and OPTION RESET: the factory defaults, or the whole wiring of a known board, in one statement.
#pragma once

#include <cstdint>

namespace fw {

// Applies the preset that the text names (none: the defaults) and restarts; LIST only prints the names.
// `automatic` is for a board that start-up has recognised, and asks and prints nothing.
void configure(const uint8_t* text, bool automatic);

// OPTION RESET [board]: the same, and erases the library.
void ResetBoard(const uint8_t* text);

// At start-up, while no platform is recorded: looks for the boards that can be recognised.
void DetectBoard();

// Asks whether the contents of flash may go. Any answer but Y leaves for the prompt.
void ConfirmNewFlashLayout();

} // namespace fw
