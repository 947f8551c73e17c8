// The data of a bus WRITE, shared by the buses of the host interpreter.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

// Reads `count` bytes at the scan position into `bytes`, which is emptied first: one array "a()" or one string
// variable that holds at least that many, or else exactly `count` numeric expressions, each kept to its low 8 bits.
void ParseBusDataArgs(int64_t count, std::vector<uint8_t>& bytes);

} // namespace host
