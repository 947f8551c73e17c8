// Long strings: texts of any length kept in a one-dimensional integer array. The element at OPTION BASE holds the
// whole text, with its length as the element's integer; the array's size only says how much it may hold, the room
// that the board's eight bytes an element give.
#pragma once

#include "host/interpreter/core/variables/arrays.h"

namespace host {

// Reads "name%()" and checks that it can hold a long string. Empty after an error.
ArrayRef CheckLongStringArray();

// The characters the array may hold: (upper bound - OPTION BASE) x 8.
int64_t LongStringCapacity(const ArrayRef& array);

// The length held, limited to the room there is, so that a number written into the element cannot make a text
// larger than the array.
std::u16string GetLongStringText(const ArrayRef& array);

// Raises "Long string too long for ..." and changes nothing when the text does not fit.
void StoreLongString(const ArrayRef& array, std::u16string_view text);

} // namespace host
