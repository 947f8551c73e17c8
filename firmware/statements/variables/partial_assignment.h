// Assignments to a part of a variable.
#pragma once

#include <cstdint>
#include <span>

#include "firmware/interpreter/arguments.h"
#include "firmware/statements/variables/flags.h"
#include "firmware/statements/variables/target_witness.h"

namespace fw {

// The arguments in the brackets of a statement such as MID$(s$, 1) = ..., whose keyword holds the opening one.
Arguments BracketedArguments(int minimum, int maximum);

// What MID$( ) = and LMID( ) = have in common, from the second argument on. `storage` holds a text of `length` bytes
// and belongs to `target`; returns its new length.
int AssignMiddle(const Arguments& args, std::span<uint8_t> storage, int length, const TargetWitness& target);

} // namespace fw
