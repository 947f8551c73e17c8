// Declaring, finding and writing variables on behalf of statements.
#pragma once

#include "host/interpreter/core/variables/scopes.h"

#include <span>

namespace host {

// The type that the suffix gives, or OPTION DEFAULT when there is none.
ValueType TypeFromNameSuffix(std::string_view name);

// Reads the variable or element at the scan position for a statement that will write it. A variable that does not
// exist is created, as a global, unless OPTION EXPLICIT forbids that. Empty after an error.
VariableRef ScanVariableForWrite();

// The text must be exactly one float variable. The current statement is left as it was.
VariableRef ScanFloatVariable(std::u16string_view text);

// Does nothing while an error is pending.
void AssignVariable(const VariableRef& variable, const InterpValue& value);

// Creates a variable after checking that its key is allowed and new. nullptr after an error.
Variable* DeclareVariableChecked(int level, Symbol& symbol, ValueType type);

// A key that was found fit in this program and is new at the level needs no checking again: a parameter or LOCAL,
// at each call after the first.
inline Variable* DeclareVariable(int level, Symbol& symbol, ValueType type)
{
    if (symbol.approved_for == g_ProgramVersion && !FindVariableInScope(level, symbol)) [[likely]]
        return &AddVariable(level, symbol, type);
    return DeclareVariableChecked(level, symbol, type);
}

Variable* DeclareVariable(int level, std::string_view key, ValueType type);

// The same for an array ("A()") or an array of structures ("A{}").
Variable* DeclareArray(int level, std::string_view key, ValueType type, const ArrayShape& shape);

// These raise the error and are true when the name cannot be a variable's.
[[nodiscard]] bool CheckReservedVariableName(std::string_view key);
[[nodiscard]] bool CheckRoutineNameClash(std::string_view key);

// ---- By key, which here may also name an element: "A(3)" or "A(3,4)"

// Empty when the variable or the array does not exist, or the element lies outside it.
VariableRef FindReferenceInScope(int level, std::string_view key);

// 0 or an empty string, according to `type`, when it does not exist.
InterpValue ReadVariableInScope(int level, std::string_view key, ValueType type);

// Assigns, first creating a missing scalar with that type. No checks are made on the name.
void SetVariableInScope(int level, std::string_view key, ValueType type, const InterpValue& value);

// A device's delivery into the global variable of that name, made as a number when it does not exist. A string
// variable or a constant is left as it is, without an error. An empty name does nothing.
void SetVariableByName(std::string_view name, double value);

// ---- Arguments of statements and functions

// Stores what a bus received in the array, string or number that the scan position names.
void StoreReceivedData(std::span<const uint8_t> bytes);

// A bare name that is no variable, or else a string expression that gives the name. In upper case.
std::string ScanNameArgument();

// Empties every level from this one up, and forgets the STATIC variables.
void ClearVariables(int from_level = 0);

} // namespace host
