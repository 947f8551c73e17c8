// Functions of the board's firmware that a PC build never reaches. Should one be reached after all, the firmware
// restarts with a panic that names it, rather than doing something that looks right.
#pragma once

#include <cstdint>

namespace fw {

// The 1-Wire search with its CRC check.
[[noreturn]] uint8_t docrc8(uint8_t value);
[[noreturn]] void setcrc8(uint8_t value);

} // namespace fw
