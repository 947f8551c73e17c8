// The release of a level's variables, inline for a routine's end, which releases a level at every call. The records
// go back to the free list that AddVariable takes them from.
#pragma once

#include "host/interpreter/core/variables/scopes.h"

namespace host {

// Records are never freed, only used again, so that a stale VariableRef can still read the serial number. The free
// ones are chained through Variable::outer, which a free record has no use for.
inline Variable* g_FreeRecords = nullptr;

// Out of line, for what a scalar of a routine's level seldom needs: its name's link when a deeper level holds the
// name too, an array's elements or a text's room, and the work that a level left without its end forgets.
void UnlinkBelowDeeperLevels(Variable& variable);
void ReleaseStorage(Variable& variable);
void ForgetEndWork(ScopeRecord& scope);

// A routine's variables go in bulk when it returns, so this is kept short for a scalar. They are then the innermost
// of their names, as no deeper level holds any.
[[gnu::always_inline]] inline void ReleaseRecord(Variable& variable)
{
    Symbol& symbol = *variable.symbol;
    if (symbol.innermost == &variable) [[likely]]
        symbol.innermost = variable.outer;
    else
        UnlinkBelowDeeperLevels(variable);
    ++variable.serial;
    if (variable.Shape().dims != 0 || !variable.value.text.empty()) [[unlikely]]
        ReleaseStorage(variable);
    variable.outer = g_FreeRecords;
    g_FreeRecords = &variable;
}

// ClearScope of the level's own record.
[[gnu::always_inline]] inline void ReleaseScope(ScopeRecord& scope)
{
    if (scope.end_work != 0) [[unlikely]]
        ForgetEndWork(scope);
    for (Variable* variable : scope.variables)
        ReleaseRecord(*variable);
    scope.variables.clear();
    scope.bindings.clear();
    scope.rest_of_line.clear();
}

} // namespace host
