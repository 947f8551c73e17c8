/*
 * Draws whole numbers and fractions from one shared generator, which starts from the system's
 * random device until a seed replaces its state.
 */
#include "host/interpreter/functions/random.h"

#include "host/interpreter/core/evaluator.h"
#include "platform/clock.h"

#include <random>

namespace host {
namespace {

constexpr int64_t kFractionSteps = 2147483647;

std::mt19937_64 g_generator{std::random_device()()};

} // namespace

void SeedRandom(int64_t seed)
{
    g_generator.seed(static_cast<uint64_t>(seed));
}

int64_t RandomUpTo(int64_t highest)
{
    return std::uniform_int_distribution<int64_t>(0, std::max<int64_t>(highest, 0))(g_generator);
}

double RandomFraction()
{
    // The largest draw is 2147483646, one less than the divisor, so the quotient stays below 1.
    return static_cast<double>(RandomUpTo(kFractionSteps - 1)) / kFractionSteps;
}

void StmtRandomize()
{
    // Without an argument the clock supplies the seed.
    const int64_t seed = AtStatementEnd() ? platform::ElapsedMilliseconds() : EvalInteger();
    if (ExpectStatementEnd())
        SeedRandom(seed);
}

} // namespace host
