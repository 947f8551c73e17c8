// Whole arrays as arguments, written a(), or a().x for one member of every element of a structure array.
//
//     const FloatArray samples = parsefloatarray(args[0], {.argument = 1, .rank = 1, .writable = true});
//     for (int i = 0; i < samples.count; ++i)
//         samples[i] = 0;
#pragma once

#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/variables.h"

#include <array>
#include <cstdint>

namespace fw {

// What a statement asks of an array. Each breach has its own message, such as "Argument 2 must be a 1D floating point
// array".
struct ArrayRules {
    int argument = 1; // its number in messages
    int rank = 0;     // 1 or 2 dimensions; 0 for any shape
    bool writable = false;
    bool members = false; // a().x is accepted, so the elements may lie further apart than 8 bytes
};

struct ArrayShape {
    uint8_t* bytes = nullptr; // the first element
    int count = 0;            // of elements; the first subscript varies fastest
    int stride = 0;           // bytes from one to the next
    int rank = 0;
    std::array<int, kMaxDimensions> bounds{}; // upper bounds; 0 beyond the rank

    int Extent(int dimension) const { return bounds[dimension] + 1 - g_OptionBase; }
    uint8_t* Element(int64_t index) const { return bytes + index * stride; }
};

template <typename T>
struct ArrayOf : ArrayShape {
    T& operator[](int64_t index) const { return *reinterpret_cast<T*>(Element(index)); }
    T* data() const { return reinterpret_cast<T*>(bytes); } // contiguous unless the rules allowed members
};
using FloatArray = ArrayOf<double>;
using IntegerArray = ArrayOf<int64_t>;

// Floats or integers; the accessors convert, rounding as FloatToInt64 does.
struct NumberArray : ArrayShape {
    bool is_integer = false;

    FloatArray floats() const { return {*this}; }
    IntegerArray integers() const { return {*this}; }

    double Get(int64_t index) const { return is_integer ? static_cast<double>(integers()[index]) : floats()[index]; }
    int64_t GetInteger(int64_t index) const { return is_integer ? integers()[index] : FloatToInt64(floats()[index]); }
    void Set(int64_t index, double number) const
    {
        if (is_integer)
            integers()[index] = FloatToInt64(number);
        else
            floats()[index] = number;
    }
    void SetInteger(int64_t index, int64_t number) const
    {
        if (is_integer)
            integers()[index] = number;
        else
            floats()[index] = static_cast<double>(number);
    }
};

struct StringArray : ArrayShape {
    int MaxLength() const { return stride - 1; }
    uint8_t* operator[](int64_t index) const { return Element(index); }
};

FloatArray parsefloatarray(Text text, ArrayRules rules = {});
IntegerArray parseintegerarray(Text text, ArrayRules rules = {});
NumberArray parsenumberarray(Text text, ArrayRules rules = {});
StringArray parsestringarray(Text text, ArrayRules rules = {});

// A row of data: a one-dimensional numeric array, or the characters of a string variable.
struct DataArgument {
    NumberArray numbers;       // when `string` is null
    uint8_t* string = nullptr; // its length byte
    int length = 0;            // in elements or characters

    int64_t At(int index) const { return string ? string[1 + index] : numbers.GetInteger(index); }
};

// A `length` of 0 takes all that there is; more than there is raises "Array size" or "String size".
DataArgument parseany(Text text, int length = 0);

// "a(), b(), result()": three arrays of one type and size, the last writable.
std::array<NumberArray, 3> parsearrays(Text text, bool members = false);

} // namespace fw
