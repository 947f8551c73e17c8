// What a call of a FUNCTION and a call of a SUB share where each binds its parameters straight from the call's
// numbers: inline in both, so that neither call's code depends on how the other's is laid out.
#pragma once

#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/run/calls.h"
#include "host/interpreter/core/run/flow_state.h"
#include "host/interpreter/core/variables/level_records.h"

#include <span>

namespace host {

// 1 while a binding may be noted in the parameter's record; 0 with QLN_NO_KEPT_FACTS=1, which puts every binding in the
// level's list, so that the tests compare the two ways; -1 until the first binding reads the switch, which is not
// read before the program starts: the desktop program takes it out of its environment.
inline int8_t g_binds_in_records = -1;

// The parameter takes the caller's variable back at the routine's end, as the level's first binding in its records
// or one after those bound so before it.
[[gnu::always_inline]] inline void NoteInRecord(ScopeRecord& scope, Variable& parameter, Variable& caller)
{
    parameter.bound_to = &caller;
    parameter.bound_serial = caller.serial;
    if (!(scope.end_work & kCopiesRecordsBack)) {
        scope.end_work |= kCopiesRecordsBack;
        scope.bound_from = static_cast<int>(scope.variables.size()); // the parameter is the level's last variable
    }
}

// The parameters of a plain signature bound to the call's numbers as the binding's pass for numbers binds them from
// the arguments' records, each of its own type, a reference noted in its record. False at the first that would not
// be, with what was bound so far released.
[[gnu::always_inline]] inline bool BindNumbers(const Signature& signature, std::span<const NumberArgument> arguments,
                                               int level, ScopeRecord& scope)
{
    const ValueType default_type = g_InterpOptions.default_type;
    const uint32_t version = g_ProgramVersion;
    const bool notes_in_records = g_binds_in_records == 1;
    const NumberArgument* given = arguments.data();
    for (const Parameter *parameter = signature.parameters.data(), *end = parameter + signature.count; parameter != end;
         ++parameter, ++given) {
        uint8_t number_type = parameter->number_type;
        if (number_type == Parameter::kTypeByDefault) [[unlikely]]
            number_type =
                default_type == ValueType::String ? Parameter::kNeverNumber : static_cast<uint8_t>(default_type);
        Variable* caller = parameter->passing == Passing::ByValue ? nullptr : given->variable;
        if (static_cast<uint8_t>(given->type) != number_type || parameter->symbol->approved_for != version ||
            (caller && !notes_in_records) ||
            (parameter->passing == Passing::ByReference &&
             (!caller || static_cast<uint8_t>(caller->value.type) != number_type))) [[unlikely]] {
            ClearScope(scope);
            return false;
        }
        const auto type = static_cast<ValueType>(number_type);
        Variable& variable = AddLocalVariable(scope, level, *parameter->symbol, type);
        if (type == ValueType::Integer)
            variable.value.integer = given->integer;
        else
            variable.value.number = given->number;
        if (caller)
            NoteInRecord(scope, variable, *caller);
    }
    return true;
}

// The level above the caller's, where a routine whose arguments are all numbers of their forms may be bound straight
// from them, with its signature: null, with nothing done, where an error is pending, the signature is not read yet or
// not plain, the count of arguments differs, no level is left above the caller's or that level still holds variables.
// What the general way would refuse, or read first, is left to it.
[[gnu::always_inline]] inline ScopeRecord* LevelForNumbers(const Routine& routine, size_t count,
                                                           const Signature*& signature)
{
    signature = routine.signature ? &*routine.signature : nullptr;
    if (ErrorPending() || !signature || !signature->plain || count != signature->count ||
        g_ScopeLevel >= kMaxScopeLevel)
        return nullptr;
    ScopeRecord& scope = ScopeAt(g_ScopeLevel + 1);
    return scope.variables.empty() ? &scope : nullptr;
}

// The parameters bound to the call's numbers, and a FUNCTION's result made: false where some parameter would not take
// its number so, with `taken` false and nothing bound, or where the memory ran out, with the level released.
[[gnu::always_inline]] inline bool BindLevelFromNumbers(const Routine& routine, const Signature& signature,
                                                        std::span<const NumberArgument> arguments, CallKind kind,
                                                        int level, ScopeRecord& scope, bool& taken)
{
    try {
        if (!BindNumbers(signature, arguments, level, scope)) {
            taken = false;
            return false;
        }
        if (kind == CallKind::Function)
            AddLocalVariable(scope, level, *routine.name, signature.result_type.value_or(g_InterpOptions.default_type));
    } catch (const std::bad_alloc&) {
        SetInterpreterError(kNotEnoughMemory);
    }
    if (ErrorPending()) {
        ClearScope(scope);
        return false;
    }
    return true;
}

// The level whose parameters are bound made the current one, a call of the kind that returns to the line given.
[[gnu::always_inline]] inline void EnterBoundLevel(ScopeRecord& scope, int level, const Routine& routine, CallKind kind,
                                                   int return_line)
{
    scope.call_kind = kind;
    scope.routine = routine.name;
    scope.return_line = return_line;
    scope.for_depth = static_cast<int>(g_Flow.for_stack.size());
    g_ScopeLevel = level;
}

} // namespace host
