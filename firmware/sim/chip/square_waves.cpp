// The square waves that the host feeds to pins, delivered as edge interrupts.
#include <algorithm>
#include <array>
#include <atomic>

#include "firmware/sim/chip/pin_levels.h"
#include "firmware/sim/chip/registers.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/sdk/gpio.h"

namespace fw {
namespace {

constexpr uint64_t kMaxElapsedUs = 20'000;
constexpr double kMaxEdgesPerTick = 5000;

struct Generator {
    std::atomic<double> hz = 0;
    double edges_due = 0;
    bool level = false;
};

constinit std::array<Generator, kMaxGpios> generators;
uint64_t s_gen_last = 0;

void RunGenerator(unsigned gpio, uint64_t elapsed_us)
{
    Generator& generator = generators[gpio];
    const double hz = generator.hz;
    if (hz <= 0 || !IsGpioEdgeEnabled(gpio, GPIO_IRQ_EDGE_BOTH))
        return;
    // Edges beyond the limit are lost: saved up, they would go on arriving long after the frequency was lowered.
    generator.edges_due =
        std::min(generator.edges_due + 2 * hz * static_cast<double>(elapsed_us) / 1e6, kMaxEdgesPerTick);
    for (; generator.edges_due >= 1; --generator.edges_due) {
        generator.level = !generator.level;
        RaiseGpioEdge(gpio, EdgeTo(generator.level));
    }
}

void RunGenerators(uint64_t now)
{
    const uint64_t elapsed_us = s_gen_last == 0 ? 0 : std::min(now - s_gen_last, kMaxElapsedUs);
    s_gen_last = now;
    for (unsigned gpio = 0; gpio < kMaxGpios; ++gpio)
        RunGenerator(gpio, elapsed_us);
}

const TickStep kStep{TickStage::FrequencyGenerators, RunGenerators};

} // namespace

double GeneratorHz(unsigned gpio)
{
    return generators[gpio].hz;
}
void SetGeneratorHz(unsigned gpio, double hz)
{
    generators[gpio].hz = hz;
}

} // namespace fw
