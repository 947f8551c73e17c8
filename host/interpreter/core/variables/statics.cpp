#include "host/interpreter/core/variables/statics.h"

#include "host/interpreter/core/syntax.h"
#include "host/interpreter/core/variables/scopes.h"

namespace host {
namespace {

// By routine, then by variable.
std::map<const Symbol*, std::map<const Symbol*, VariableCopy>> g_StaticStore;

// Whether the key is that of a scalar, an array, a structure or a member that one of the names declares.
bool BelongsTo(std::string_view key, std::span<const std::string> names)
{
    return std::ranges::any_of(
        names, [&](const std::string& name) { return NameBeforeParen(key) == name || StripMemberSuffix(key) == name; });
}

// The nearest level below that runs the same routine and has STATIC variables: a recursive call shares them with it.
// 0 when there is none.
int OuterCallWithStatics(int level)
{
    for (int outer = level - 1; outer > 0; --outer) {
        const ScopeRecord& scope = g_ScopeTable[outer];
        if (scope.routine == g_ScopeTable[level].routine && !scope.static_names.empty())
            return outer;
    }
    return 0;
}

void RestoreInto(int level, std::span<const std::string> names)
{
    for (const auto& [symbol, copy] : g_StaticStore[g_ScopeTable[level].routine]) {
        if (BelongsTo(symbol->key, names))
            RestoreVariable(level, copy);
    }
}

} // namespace

bool RestoreStaticVariables(std::span<const std::string> names)
{
    if (const int outer = OuterCallWithStatics(g_ScopeLevel))
        SaveStaticVariables(outer);
    ScopeRecord& scope = g_ScopeTable[g_ScopeLevel];
    for (const std::string& name : names) {
        if (std::ranges::count(scope.static_names, name) == 0) {
            scope.static_names.push_back(name);
            scope.end_work |= kKeepsStatics;
        }
    }

    bool restored = false;
    for (const auto& [symbol, copy] : g_StaticStore[scope.routine]) {
        if (BelongsTo(symbol->key, names)) {
            RestoreVariable(g_ScopeLevel, copy);
            restored = true;
        }
    }
    return restored;
}

void SaveStaticVariables(int level)
{
    const ScopeRecord& scope = g_ScopeTable[level];
    for (const Variable* variable : scope.variables) {
        if (BelongsTo(variable->Key(), scope.static_names))
            g_StaticStore[scope.routine].insert_or_assign(variable->symbol, CopyVariable(*variable));
    }
}

void HandStaticVariablesBack(int level)
{
    if (const int outer = OuterCallWithStatics(level))
        RestoreInto(outer, g_ScopeTable[outer].static_names);
}

void ForgetStaticVariables()
{
    g_StaticStore.clear();
}

} // namespace host
