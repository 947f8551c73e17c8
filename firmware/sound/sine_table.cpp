#include "firmware/sound/sine_table.h"

#include <numbers>

namespace fw {
namespace {

constexpr int kEntries = 4096;

// sin(x) for |x| <= π by its series, which is exact to the last place of a double there.
constexpr double Sine(double x)
{
    double term = x;
    double sum = x;
    for (int n = 1; n < 30; ++n) {
        term *= -x * x / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

constexpr int64_t Floor(double x)
{
    const auto whole = static_cast<int64_t>(x);
    return whole > x ? whole - 1 : whole;
}

constexpr std::array<uint16_t, kEntries> MakeSine()
{
    std::array<uint16_t, kEntries> table{};
    for (int i = 0; i < kEntries; ++i) {
        const double angle = 2 * std::numbers::pi * (i < kEntries / 2 ? i : i - kEntries) / kEntries;
        table[i] = static_cast<uint16_t>(Floor(2000 + 1900 * Sine(angle) + 0.5));
    }
    return table;
}

// Up from 2000 to 3898 at entry 1023, down to 98 at entry 3071 and up again towards 2000, 1900/1024 a step.
constexpr std::array<uint16_t, kEntries> MakeTriangle()
{
    std::array<uint16_t, kEntries> table{};
    for (int i = 0; i < kEntries; ++i) {
        const int from_centre = i < 1024 ? i : i < 3072 ? 2046 - i : i - 4094;
        table[i] = static_cast<uint16_t>(2000 + Floor(from_centre * 1900.0 / 1024));
    }
    return table;
}

} // namespace

constinit const std::array<uint16_t, kEntries> SineTable = MakeSine();
constinit const std::array<uint16_t, kEntries> triangletable = MakeTriangle();

static_assert(MakeSine()[1024] == 3900 && MakeSine()[3072] == 100 && MakeSine()[0] == 2000);
static_assert(MakeTriangle()[1023] == 3898 && MakeTriangle()[3071] == 98);

} // namespace fw
