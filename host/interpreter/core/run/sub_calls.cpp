// A SUB's call whose arguments are all numbers of their forms, bound straight from them. Kept apart from the
// FUNCTION's calls, which bind the same way (number_binding.h), so that neither is laid out around the other.
#include "host/interpreter/core/expressions/call_nodes.h"
#include "host/interpreter/core/run/number_binding.h"

namespace host {
namespace {

// EnterSubCall for a call whose arguments are all numbers of their forms, bound straight from them: `taken` false,
// and nothing done, where some parameter would not take its number so.
[[gnu::always_inline]] inline bool EnterLevelWithNumbers(Routine& routine, std::span<const NumberArgument> arguments,
                                                         CallKind kind, int return_line, bool& taken)
{
    taken = false;
    const Signature* signature;
    ScopeRecord* const scope = LevelForNumbers(routine, arguments.size(), signature);
    if (!scope)
        return false;

    taken = true;
    const int level = g_ScopeLevel + 1;
    if (!BindLevelFromNumbers(routine, *signature, arguments, kind, level, *scope, taken))
        return false;
    EnterBoundLevel(*scope, level, routine, kind, return_line);
    return true;
}

} // namespace

bool CallSubWithNumbers(Routine& routine, const ArgumentList& list, CallKind kind)
{
    NumberArgument numbers[kMostNumberArguments];
    bool taken = false;
    if (!ReadNumberArguments(list, numbers))
        return false;
    const int return_line = g_CurrentLineIndex + 1;
    if (EnterLevelWithNumbers(routine, {numbers, list.size()}, kind, return_line, taken))
        JumpTo(routine.header + 1);
    return taken;
}

} // namespace host
