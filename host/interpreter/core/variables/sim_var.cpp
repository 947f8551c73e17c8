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


} // namespace host
