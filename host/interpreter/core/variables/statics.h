// Keeps the values of STATIC variables between the calls of their routine.
#pragma once

#include <span>
#include <string>

namespace host {

// Marks the names as static in the running routine, and brings back what it last left in them.
// False when there was nothing: they have yet to be declared.
bool RestoreStaticVariables(std::span<const std::string> names);

// For the end of the routine that runs at that level.
void SaveStaticVariables(int level);

// After SaveStaticVariables at the end of a recursive call: the outer call of the same routine goes on with the
// values that this one left.
void HandStaticVariablesBack(int level);

void ForgetStaticVariables();

} // namespace host
