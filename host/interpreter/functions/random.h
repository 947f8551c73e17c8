// The one generator behind RND, MATH(RAND) and the simulated sensors' noise.
#pragma once

#include <cstdint>

namespace host {

void SeedRandom(int64_t seed);

// From 0 to `highest`, inclusive.
int64_t RandomUpTo(int64_t highest);

// At least 0 and below 1.
double RandomFraction();

// RANDOMIZE [seed]
void StmtRandomize();

} // namespace host
