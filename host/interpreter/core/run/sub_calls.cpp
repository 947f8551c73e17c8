// A SUB's call whose arguments are all numbers of their forms, bound straight from them. Kept apart from the
// FUNCTION's calls, which bind the same way (number_binding.h), so that neither is laid out around the other.
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/memory_budget.h"
#include "host/interpreter/core/run/flow_state.h"
#include "host/interpreter/core/run/number_binding.h"

namespace host {

bool EnterSubCallWithNumbers(Routine& routine, std::span<const NumberArgument> arguments, CallKind kind,
                             int return_line, bool& taken)
{
    // What EnterSubCall would refuse, or read first, is left to it.
    const Signature* signature = routine.signature ? &*routine.signature : nullptr;
    const int caller_level = g_ScopeLevel;
    taken = false;
    if (ErrorPending() || !signature || !signature->plain || arguments.size() != signature->count ||
        caller_level >= kMaxScopeLevel)
        return false;
    const int level = caller_level + 1;
    ScopeRecord& scope = ScopeAt(level);
    if (!scope.variables.empty())
        return false;

    taken = true;
    try {
        if (!BindNumbers(*signature, arguments, level, scope)) {
            taken = false;
            return false;
        }
        if (kind == CallKind::Function)
            AddLocalVariable(scope, level, *routine.name, signature->result_type.value_or(g_InterpOptions.default_type));
    } catch (const std::bad_alloc&) {
        SetInterpreterError(kNotEnoughMemory);
    }
    if (ErrorPending()) {
        ClearScope(scope);
        return false;
    }

    scope.call_kind = kind;
    scope.routine = routine.name;
    scope.return_line = return_line;
    scope.for_depth = static_cast<int>(g_Flow.for_stack.size());
    g_ScopeLevel = level;
    return true;
}

} // namespace host
