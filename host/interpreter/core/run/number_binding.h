// What a call of a FUNCTION and a call of a SUB share where each binds its parameters straight from the call's
// numbers: inline in both, so that neither call's code depends on how the other's is laid out.
#pragma once

#include "host/interpreter/core/run/calls.h"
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
    for (const Parameter* parameter = signature.parameters.data(), *end = parameter + signature.count;
         parameter != end; ++parameter, ++given) {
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

} // namespace host
