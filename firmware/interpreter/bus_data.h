// The data arguments of the bus statements (I2C, SPI, 1-Wire ...): a list of values or variables, one array or one
// string. `first` is the number of the first such argument, and `count` the number of words in the transfer.
#pragma once

#include "firmware/interpreter/arguments.h"

#include <cstdint>

namespace fw {

// Fills `words` with the low 32 bits of each value.
void GetCommsTxData(const Arguments& args, int first, int count, uint32_t* words);

// Where received words go. It may be used until the end of the statement.
struct CommsDestination {
    enum class Kind : uint8_t { Floats, Integers, StringBytes, Variables };
    struct Target {
        void* data;
        bool is_integer;
    };

    Kind kind;
    int count;
    void* data;      // the first element or character
    Target* targets; // of Kind::Variables
};

// Checks the destination before the transfer starts; a string gets its new length here.
CommsDestination GetCommsRxDest(const Arguments& args, int first, int count);

// Stores the words as unsigned numbers; returns the position behind the last one used.
const uint32_t* PutCommsRxData(const CommsDestination& destination, const uint32_t* words);

} // namespace fw
