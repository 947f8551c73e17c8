// The characters of a program line as a board's tokeniser takes them in: ASCII text, on which every other byte is
// folded, so that no byte of a stored line can be taken for a token or a marker of the line format. So "25°C" (the
// degree sign as byte 0xB0) is the string "250C" on a board. The host interpreter keeps the user's characters.
#pragma once

#include <cstdint>

namespace common {

// Control bytes (0x00-0x1F, 0x80-0x9F), DEL and 0xFF become a space; 0xA0-0xFE lose bit 7.
constexpr char BoardSourceCharacter(uint8_t byte)
{
    const uint8_t c = byte & 0x7F;
    return c < ' ' || c == 0x7F ? ' ' : static_cast<char>(c);
}

static_assert(BoardSourceCharacter(uint8_t{0xB0}) == '0' && BoardSourceCharacter(uint8_t{0x85}) == ' ' &&
              BoardSourceCharacter(uint8_t{0xFF}) == ' ');

} // namespace common
