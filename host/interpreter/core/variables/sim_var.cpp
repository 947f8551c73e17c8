/*
 * Raises the error or does the conversion when an assignment can't be a plain copy, testing for a
 * constant first so that it wins over a mismatch of kind.
 */
#include "host/interpreter/core/variables/sim_var.h"

#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/memory_budget.h"

namespace host {

void AssignVariableSlowly(SimVar& variable, const InterpValue& value)
{
    if (variable.is_const) {
        SetInterpreterError(kCannotChangeConstant);
    } else if (variable.IsString() != value.IsString()) {
        SetInterpreterError(variable.IsString() ? kExpectedString : kExpectedNumber);
    } else if (value.IsString()) {
        // When the charge is refused, the old text stays.
        if (ChargeRunMemory(value.text.size() * sizeof(char16_t)))
            variable.text = value.text;
    } else if (value.IsInteger()) {
        variable.SetInteger(value.integer);
    } else {
        variable.SetNumber(value.number);
    }
}

} // namespace host
