// What DIM, LOCAL and STATIC share with parameter lists and the statement compiler. The statements define it
// (statements/variables/declarations.cpp), as each keeps its own parsing.
#pragma once

#include "firmware/interpreter/text.h"
#include "firmware/interpreter/variables.h"

namespace fw {

// Reads INTEGER, STRING, FLOAT or the name of a TYPE, and returns the position behind it. `type` gets the value type
// with kTypeExplicit, and g_StructArg the TYPE or -1. Without such a word `type` gets DefaultType, or "Variable type"
// is raised.
Text CheckIfTypeSpecified(Text text, int* type, bool allow_default);

// The name of the hidden global behind a STATIC of the running SUB, followed by the rest of its text. In temporary
// memory.
Text StaticVarName(Text variable);

// The hidden global behind a STATIC of the running SUB when it has been made; else null, as it is outside a SUB or
// where the hidden name would be too long.
VarSlot* ExistingStatic(Text variable);

// Declares `variable` at the current SUB level as another name for `global`.
void StaticLink(Text variable, VarSlot& global);

// Makes the variable that DIM, LOCAL or a STATIC's hidden global declares under `name`, bounds and length included:
// `type` as CheckIfTypeSpecified gives it, `struct_type` its TYPE or -1, `mode` kDeclareLocal or 0. "Array
// dimensions" for empty brackets.
VarSlot& DeclareVariable(Text name, int type, int struct_type, int mode);

// A global that the firmware itself sets, such as "KX.ANSWER!". It is declared if need be, whatever the program's
// OPTION EXPLICIT and OPTION DEFAULT.
Variable SystemVariable(const char* name_with_suffix);

// Makes a freshly declared variable share the storage, the shape and the size of another.
void ShareStorage(VarSlot& reference, void* data, const VarSlot& shape);

} // namespace fw
