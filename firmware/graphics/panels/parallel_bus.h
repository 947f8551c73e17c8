// The bus of the parallel panels: 8 or 16 data lines on consecutive GPIOs, DC (low for a command), and the write and
// read strobes, which act on their rising edge. Between transfers the data lines are outputs and the rest are high.
#pragma once

#include "firmware/graphics/display.h"
#include "firmware/graphics/panels/init_sequence.h"
#include "firmware/graphics/panels/panels.h"

namespace fw {

// Takes the lines from the options.
void OpenParallelBus();

extern const CommandPort kParallelPort;
extern const CommandPort kSlowParallelPort;     // for an SSD1963 whose PLL is not running yet
extern const CommandPort kRegisterParallelPort; // the IPS panel's controllers: command 0x2A is registers 0x2A00 and up

// Writes the same word again, which needs only the strobe.
void RepeatData();

void SetBusDirection(bool is_input);
int ReadData();
int ReadDataSlow();

// The IPS panel comes with either of two controllers, and the NT35510 runs in 18-bit colour.
extern bool panel_is_nt35510;

// The drawing entries.
DisplayDriver ParallelDriver();

} // namespace fw
