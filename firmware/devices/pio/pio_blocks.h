// What the PIO statements share: the blocks' numbers and availability.
#pragma once

#include "firmware/interpreter/arguments.h"

namespace fw {

// A block number of the arguments, 0 to the last block, which programs may use; else the standard error.
int PioBlockArgument(const Arguments& args, int n);
// The same for a block number already read.
void RequirePioBlockFree(int block);

} // namespace fw
