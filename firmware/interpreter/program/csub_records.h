// Finding the binary record that saving made of a CSUB block.
#pragma once

#include <cstdint>

#include "firmware/interpreter/program/images.h"

namespace fw {

// The record of the CSUB or DEFINEFONT statement at `definition` in the image that starts at `image`, or null. The
// list may be null.
const BinaryRecord* FindCFunction(const BinaryRecord* records, Text definition, Text image);

// The address of the entry point of the CSUB at this place in `subfun`, as the board's processor would be given it
// without its code marker; 0 when the image holds no record of it.
uint32_t GetCFunAddr(const BinaryRecord* records, int routine, Text image);

} // namespace fw
