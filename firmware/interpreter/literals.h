// Number and string literals in tokenised text. Each reader moves `p` behind the literal.
#pragma once

#include "firmware/interpreter/text.h"
#include "firmware/interpreter/value.h"

#include <cstdint>
#include <string_view>

namespace fw {

// Digits alone make an integer; a full stop or an exponent makes a float.
Value ReadDecimalLiteral(Text& p);

// At the "&" of &H, &O or &B; "Type prefix" for any other letter.
Value ReadRadixLiteral(Text& p);

// At the opening quote. The string is temporary.
Value ReadStringLiteral(Text& p);

// The value of the digits that follow the letter H, O or B at the start of `text`, and the characters used; none when
// the letter is another.
struct RadixNumber {
    int64_t value;
    int length;
};
RadixNumber ParseRadixNumber(std::string_view text);

// Stores the characters of a literal with its backslash escapes resolved, as OPTION ESCAPE asks.
uint8_t* StoreUnescaped(uint8_t* destination, std::string_view characters);

} // namespace fw
