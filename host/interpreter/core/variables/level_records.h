// The records of a routine's level, made and released inline for a call and its end, which make and release some at
// every call. The records go back to the free list that they are taken from.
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

// A free record taken for a new variable and linked in front of its name's variables at the level, as AddVariable
// takes one: there must be a free record and room in the level's list.
[[gnu::always_inline]] inline Variable& TakeFreeRecord(std::vector<Variable*>& variables, Variable*& link, int level,
                                                      Symbol& symbol, ValueType type)
{
    Variable& variable = *g_FreeRecords;
    variables.push_back(&variable);
    g_FreeRecords = variable.outer;

    variable.symbol = &symbol;
    variable.level = level;
    variable.predeclared = false;
    variable.last_used.reset();
    variable.value.type = type;
    variable.value.is_const = false;
    variable.value.integer = 0; // also the float 0

    variable.outer = link;
    link = &variable;
    return variable;
}

// AddVariable for a routine's level, above the globals', whose record the caller holds: a call makes its parameters
// and its result so.
[[gnu::always_inline]] inline Variable& AddLocalVariable(ScopeRecord& scope, int level, Symbol& symbol, ValueType type)
{
    std::vector<Variable*>& variables = scope.variables;
    if (!g_FreeRecords || variables.size() == variables.capacity()) [[unlikely]]
        return AddVariable(level, symbol, type);
    Variable** link = &symbol.innermost;
    while (*link && (*link)->level > level) [[unlikely]]
        link = &(*link)->outer;
    return TakeFreeRecord(variables, *link, level, symbol, type);
}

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

struct NothingBeforeRelease {
    void operator()(Variable&) const {}
};

// ClearScope of the level's own record. `before` sees each record just ahead of its release.
template <class BeforeRelease = NothingBeforeRelease>
[[gnu::always_inline]] inline void ReleaseScope(ScopeRecord& scope, BeforeRelease before = {})
{
    if (scope.end_work != 0) [[unlikely]]
        ForgetEndWork(scope);
    for (Variable* variable : scope.variables) {
        before(*variable);
        ReleaseRecord(*variable);
    }
    scope.variables.clear();
    scope.bindings.clear();
    scope.rest_of_line.clear();
}

} // namespace host
