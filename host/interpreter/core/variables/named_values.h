// Reading the host interpreter's variables by name, for the debugger's panes and Break On rows. Nothing is created.
#pragma once

#include "host/interpreter/core/variables/scopes.h"

#include <optional>
#include <string>
#include <string_view>

namespace host {

// The deepest level from the current one down to 0 that holds the key, or nullptr.
Variable* FindVisibleVariable(std::string_view key, int* level = nullptr);

struct HostValue {
    std::string text; // a string without quotes, or the number as FormatNumber writes it
    double number = 0;
    bool is_string = false;
};

// Of a scalar or of an element written "A(3)" or "A(2,3)"; an element never written reads as empty or 0.
// Nothing when neither the variable nor the array exists.
std::optional<HostValue> ReadHostValue(std::string_view name);

// Of an element of an array that exists.
HostValue ReadHostElement(const Variable& array, std::string_view element_key);

// "array (10)" or "array (3, 4)".
std::string DescribeArrayShape(const ArrayShape& shape);

// An integer's exact value, or FormatNumber of any other number.
std::string FormatValueRecordText(const SimVar& value);

// The key of the element that the program last used, "A(3)" or "A(2,3)"; empty when it has used none.
std::string LastUsedElementKey(const Variable& array);

// What a Break On row on the name sees: a scalar, an element, or of a whole array "A()" the element last used, which
// it names. Nothing when there is no such variable yet, or the program has used none of the array's elements.
struct WatchedReading {
    HostValue value;
    std::string element; // of a whole array
};
std::optional<WatchedReading> ReadWatchedName(std::string_view name);

} // namespace host
