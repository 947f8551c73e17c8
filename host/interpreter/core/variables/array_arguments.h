// Whole numeric arrays and byte data as the arguments of statements, handed over as plain lists so that handlers
// never walk element records themselves.
#pragma once

#include "host/interpreter/core/variables/arrays.h"

#include <vector>

namespace host {

// Of the array last read by ScanNumericArrayArg: its dimensions, and the number of indexes along each (1 along the
// second of a one-dimensional array). The MATH forms take rows and columns from it.
struct LastArrayShape {
    int dims = 0;
    int64_t first = 0;
    int64_t second = 0;
};

inline LastArrayShape g_LastArrayShape;

// Reads "name()" of a numeric array and gives its elements' numbers, the first index varying fastest, with one slot
// more at the end. The element count, or -1 after an error, when `values` stays as it was.
int64_t ScanNumericArrayArg(std::vector<double>& values);

// The same, but g_LastArrayShape stays as it was.
int64_t CopyNumericArrayToDoubles(std::vector<double>& values);

// The same for an array that must be an integer one, or a float one.
int64_t ScanTypedNumericArray(std::vector<double>& values, bool want_integer, ArrayRef* array = nullptr);

enum class ByteData { Failed = 0, String = 1, Array = 2 };

// An array's elements rounded (halves to even) or a string's characters, each cut to its low 8 bits.
ByteData ScanByteDataArg(std::vector<uint8_t>& bytes);

} // namespace host
