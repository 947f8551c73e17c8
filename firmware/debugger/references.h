// Finds what a debugger expression names: a variable, an element or a member. The interpreter's own evaluator is
// not used, because it could make a variable, run a FUNCTION or raise an error in the program that is being looked at.
#pragma once

#include "firmware/debugger/stored_value.h"

#include <optional>

namespace fw {

struct DebugReference {
    std::string problem; // in brackets, for the user; empty when `value` is a number or a string
    StoredValue value;

    // For "A()" and "P().X": the array, of whose first element `value` is then the part named.
    std::optional<StoredValue> whole_array;
};

// A plain variable is taken as it was that many lines back.
DebugReference FindDebugReference(std::string_view expression, int lines_back = 0);

struct DebugValueText {
    std::string text;
    bool is_value; // else a problem
};

DebugValueText EvaluateForDebugger(std::string_view expression, int lines_back = 0);

} // namespace fw
