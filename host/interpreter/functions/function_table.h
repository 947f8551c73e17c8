// The built-in functions. To add one, write its handler in a file of its own and give it a row in function_table.cpp.
#pragma once

#include "host/interpreter/core/value.h"
#include "host/interpreter/core/variables/scopes.h"

#include <span>

namespace host {

// The evaluated arguments of a function. Their number and kinds have been checked against its row.
struct Arguments : std::span<const InterpValue> {
    VariableRef last_variable; // for FunctionSyntax::ValuesAndVariable: the last argument, if it is a plain variable

    double Number(size_t i) const { return (*this)[i].number; }
    std::u16string_view Text(size_t i) const { return (*this)[i].text; }

    // A count or a position: halves round to even.
    int64_t Whole(size_t i) const { return RoundHalfEven(Number(i)); }

    // The same, but an exact integer keeps all its bits.
    int64_t Exact(size_t i) const { return (*this)[i].IsInteger() ? (*this)[i].integer : Whole(i); }
};

// The result is the number 0 when a handler is called.
using ValueFunction = void (*)(const Arguments& arguments, InterpValue& result);

// Called with the scan position just after the name. It reads its own brackets and arguments.
using ScanningFunction = void (*)(InterpValue& result);

enum class FunctionSyntax {
    Values,            // an optional list of expressions in brackets
    ValuesAndVariable, // the same, and the last may name a variable that gets a second result
    ValueOrNow,        // (NOW), which counts as no argument, or a list
    Brackets,          // the handler reads whatever stands in the brackets
    Bare,              // nothing follows the name
    VariableName,      // the handler reads a variable or element, with no brackets around it
};

inline constexpr int kAnyNumberOfArguments = 99;

struct ArgumentCount {
    int min = 0;
    int max = -1; // -1: the checker is told nothing about this function

    bool IsKnown() const { return max >= 0; }
};

struct BuiltinFunction {
    std::string_view name;
    FunctionSyntax syntax;
    ArgumentCount count;
    ScanningFunction scan = nullptr;
    ValueFunction compute = nullptr;
    std::string_view kinds;         // for `compute`, a letter for each argument: n number, s string, * either
    std::string_view wrong_count;   // for `compute`, what follows the name in the message
    bool (*is_offered)() = nullptr; // when it says no, the name is free for the program
    bool is_listed = true;          // by LIST FUNCTIONS
};

// nullptr when the name is none, or is a KX. system value.
const BuiltinFunction* FindBuiltinFunction(std::string_view name);

// The names that LIST FUNCTIONS shows.
std::span<const std::string_view> HostFunctionList();
bool IsHostFunction(std::string_view name);

// For the checker.
ArgumentCount GetFunctionArgumentCount(std::string_view name);

// Whether the part of the text before any "(" names a function that cannot do without arguments.
bool FunctionNeedsArguments(std::string_view text);

} // namespace host
