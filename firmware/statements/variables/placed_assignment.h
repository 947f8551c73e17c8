// An assignment that another statement runs straight from what LET keeps for its place, as a single-line IF runs its
// branch, without the dispatch and without LET's own look for it.
#pragma once

#include <cstdint>

#include "firmware/interpreter/basic.h"

namespace fw {

// The target that LET keeps for the place of an assignment's arguments (assignment.cpp).
struct KnownTarget;

// The target kept for the assignment whose arguments begin at `arguments`, where it is one that a recursion's levels
// run from their frame's places (a scalar among the locals that a routine's ready frame makes); else null.
KnownTarget* PlacedTargetAt(Text arguments);

// The assignment whose arguments `cmdline` holds, run from `known`, which PlacedTargetAt gave for them, as LET runs it:
// by LET's own way (cmd_let) where the entry no longer holds that target, or LET would take another way at the running
// level. `level_frame`, where not 0, is a ready frame that the caller has seen made the running level's locals, with
// nothing run since that could change them.
void LetFromPlacedTarget(KnownTarget& known, uint32_t level_frame = 0);

} // namespace fw
