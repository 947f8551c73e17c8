// What the PIO statements share: the blocks' numbers and availability.
#pragma once

#include "firmware/interpreter/arguments.h"
#include "firmware/sim/sdk/pio.h"

namespace fw {

// A block number of the arguments, 0 to the last block, which programs may use; else the standard error.
int PioBlockArgument(const Arguments& args, int n);
// The same for a block number already read.
void RequirePioBlockFree(int block);

// pio_sm_init for a configuration whose pins are already numbered within the block's window.
void InitMachineInWindow(int pio, unsigned sm, unsigned initial_pc, const pio_sm_config& config);

} // namespace fw
