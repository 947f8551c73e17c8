// Whole numbers as a user types them into a device window.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace common {

// "&H1F", "0x1F" or "$1F" in hexadecimal, "&B101" in binary, or decimal with an optional sign, in any letter case
// and with blanks around it; nothing for anything else, or for a number beyond 64 bits.
std::optional<int64_t> ParseTypedNumber(std::string_view text);

// Whether more typing could still make the text a number: empty, a sign or a prefix alone, and the like.
bool CouldBecomeTypedNumber(std::string_view text);

} // namespace common
