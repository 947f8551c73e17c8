#include "firmware/statements/math/math_random.h"

#include <optional>
#include <random>

#include "firmware/sim/sdk/time.h"

namespace fw {
namespace {

constexpr uint32_t kSeedInPlaceOfZero = 4357;

// Fills the Mersenne Twister's state by the 69069 recurrence. Programs rely on the sequence that a seed gives.
struct MultiplicativeSeeder {
    using result_type = uint32_t;

    template <typename Iterator>
    void generate(Iterator word, Iterator end)
    {
        for (; word != end; ++word, next *= 69069)
            *word = next;
    }

    uint32_t next;
};

constinit std::optional<std::mt19937> g_myrand;

} // namespace

void seedRand(uint32_t seed)
{
    MultiplicativeSeeder seeder{seed != 0 ? seed : kSeedInPlaceOfZero};
    g_myrand.emplace(seeder);
}

double genRand()
{
    if (!g_myrand)
        seedRand(time_us_32());
    return (*g_myrand)() * 0x1p-32;
}

void ForgetMathRandomSeed()
{
    g_myrand.reset();
}

} // namespace fw
