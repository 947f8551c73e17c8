// LOCAL and STATIC as compiled code runs them: the variables are made and linked as their handler makes and links
// them, from the same name texts.
#pragma once

#include <cstdint>

#include "firmware/interpreter/text.h"
#include "firmware/interpreter/value.h"
#include "firmware/interpreter/variables.h"

namespace fw::stream {

// Makes the `count` locals whose pairs of name words lie at `words`, and returns the position behind them. "Invalid
// here" outside a SUB or FUNCTION.
const uint8_t* RBLocal(Text statement, const uint8_t* words, int count);

// Makes the local named at `words` that a value is to be given: where its value lies, and its type word.
struct LocalTarget {
    void* destination;
    uint32_t type_word; // the value type, and from kLocalLengthShift on its longest string
};
LocalTarget RBLocalV(Text statement, const uint8_t* words);

// Gives a local just made its value, converted as LOCAL converts it.
void RBLocalSet(void* destination, uint32_t type_word, Value value);

// Links the `count` statics named at the offsets at `words` to their hidden globals. False, with nothing done, where
// one of them has not been made yet or the statement is outside a SUB: its handler then runs it.
bool RBStatic(Text statement, const uint8_t* words, int count);

} // namespace fw::stream
