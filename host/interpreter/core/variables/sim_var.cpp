#include "host/interpreter/core/variables/sim_var.h"

#include "host/interpreter/core/errors.h"

namespace host {

void AssignVariableSlowly(SimVar& variable, const InterpValue& value)
{
    if (variable.is_const)
        SetInterpreterError(kCannotChangeConstant);
    else if (variable.IsString() != value.IsString())
        SetInterpreterError(variable.IsString() ? kExpectedString : kExpectedNumber);
    else if (value.IsString())
        variable.text = value.text;
    else if (value.IsInteger())
        variable.SetInteger(value.integer);
    else
        variable.SetNumber(value.number);
}

void LoadVariableValue(const SimVar& variable, InterpValue& value)
{
    if (variable.IsString())
        SetValueString(value, variable.text);
    else if (variable.IsInteger())
        SetValueInteger(value, variable.integer);
    else
        SetValueFloat(value, variable.number);
}

} // namespace host
