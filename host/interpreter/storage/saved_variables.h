// Whole sets of variables: SAVE and LOAD CONTEXT, LIST VARIABLES, and VAR SAVE, RESTORE and CLEAR, whose store is
// "savedvars.txt" in the simulated flash folder.
//
// A store line is a key ("N%", "A()" for an array's shape, "A(3)" or "A(1,2)" for an element), a tab and a record
// of tab-separated fields: kind (0 number, 1 string), integer flag, dimensions, first and second upper bound, the
// double's IEEE bits in hexadecimal, the text as four hexadecimal digits a unit, and, for an integer, its exact
// value in decimal. Lines of seven fields, without the last, are read as well.
#pragma once

#include "host/interpreter/core/variables/scopes.h"

#include <map>
#include <string>

namespace host {

using SavedStore = std::map<std::string, std::string>;

std::string FormatVariableForSave(const SimVar& value, const ArrayShape& shape);
std::string EncodeTextHex(std::u16string_view text);

// The store of saved variables, read afresh.
SavedStore LoadSavedVars();

// False, with an error raised and the file left as it was, when the store is too large or cannot be written.
bool WriteSavedVariables(const SavedStore& store);

// One line of LIST VARIABLES.
std::string FormatVariableLine(const Variable& variable);

void StmtContext(bool is_save);
void ListVariables();
void StmtVar();

} // namespace host
