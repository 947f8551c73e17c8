// The data arguments of the bus WRITE statements (I2C, I2C SLAVE and SPI): count bytes given as a list of
// expressions, as a numeric array "a()" or as a string variable.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

// Reads them at the scan position into `bytes`, which is emptied first. Each value's low 8 bits are kept.
void ParseBusDataArgs(int64_t count, std::vector<uint8_t>& bytes);

} // namespace host
