// The generator behind MATH(RAND), which is independent of RND.
#pragma once

#include <cstdint>

#include "firmware/system/statement_calls.h"

namespace fw {

void seedRand(uint32_t seed);

// From 0 up to but not including 1. Seeds itself from the clock when it has no seed.
double genRand();

// ForgetMathRandomSeed, for when a run ends or starts, is declared in firmware/system/statement_calls.h.

} // namespace fw
