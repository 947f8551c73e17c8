#include "common/math/statistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace common {
namespace {

constexpr std::array kTailProbabilities = {0.995, 0.99,  0.975, 0.95, 0.9,   0.5,   0.2,  0.1,
                                           0.05,  0.025, 0.02,  0.01, 0.005, 0.002, 0.001};

double SumOfProductsAboutMeans(std::span<const double> a, std::span<const double> b)
{
    const double mean_a = Mean(a);
    const double mean_b = Mean(b);
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += (a[i] - mean_a) * (b[i] - mean_b);
    return sum;
}

// P(X >= x), by the recurrence that steps two degrees of freedom at a time.
double ChiSquareTail(int degrees_of_freedom, double x)
{
    const bool odd = degrees_of_freedom % 2 != 0;
    double tail = odd ? std::erfc(std::sqrt(x / 2)) : 0;
    for (int k = odd ? 1 : 0; k < degrees_of_freedom; k += 2)
        tail += std::pow(x / 2, k / 2.0) * std::exp(-x / 2) / std::tgamma(k / 2.0 + 1);
    return tail;
}

// The critical value as printed tables give it, so that a program gets the answer its author would look up.
double TabulatedCriticalValue(int degrees_of_freedom, std::size_t column)
{
    static constexpr std::array kSmallestOfFirstRow = {0.0000397, 0.000157, 0.000982, 0.00393, 0.0158};
    if (degrees_of_freedom == 1 && column < kSmallestOfFirstRow.size())
        return kSmallestOfFirstRow[column];
    if (degrees_of_freedom == 37 && kTailProbabilities[column] == 0.01)
        return 59.892; // on the edge between two roundings

    double low = 0;
    double high = 100;
    while (high - low > 1e-9) {
        const double middle = (low + high) / 2;
        (ChiSquareTail(degrees_of_freedom, middle) > kTailProbabilities[column] ? low : high) = middle;
    }
    return std::round(low * 1000) / 1000;
}

} // namespace

double Sum(std::span<const double> values)
{
    return std::accumulate(values.begin(), values.end(), 0.0);
}

double Mean(std::span<const double> values)
{
    return Sum(values) / values.size();
}

double Median(std::span<double> values)
{
    // NaN goes last: the sort needs a total order.
    std::ranges::sort(values, [](double a, double b) { return a < b || (std::isnan(b) && !std::isnan(a)); });
    const std::size_t middle = (values.size() - 1) / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle] + values[middle + 1]) / 2;
}

double SampleDeviation(std::span<const double> values)
{
    return std::sqrt(SumOfProductsAboutMeans(values, values) / (values.size() - 1.0));
}

double Correlation(std::span<const double> a, std::span<const double> b)
{
    return SumOfProductsAboutMeans(a, b) / std::sqrt(SumOfProductsAboutMeans(a, a) * SumOfProductsAboutMeans(b, b));
}

double ChiSquare(const Matrix& observed)
{
    const double total = Sum({observed.elements, static_cast<std::size_t>(observed.Count())});
    double chi = 0;
    for (int row = 0; row < observed.rows; ++row) {
        const double row_total = Sum({&observed(0, row), static_cast<std::size_t>(observed.columns)});
        for (int column = 0; column < observed.columns; ++column) {
            double column_total = 0;
            for (int other_row = 0; other_row < observed.rows; ++other_row)
                column_total += observed(column, other_row);
            const double expected = row_total * column_total / total;
            const double difference = observed(column, row) - expected;
            chi += difference * difference / expected;
        }
    }
    return chi;
}

double ChiSquareProbability(int degrees_of_freedom, double chi)
{
    const auto critical = [&](std::size_t column) { return TabulatedCriticalValue(degrees_of_freedom, column); };
    std::size_t column = kTailProbabilities.size() / 2;
    if (chi > critical(column)) {
        while (column + 1 < kTailProbabilities.size() && critical(column + 1) <= chi)
            ++column;
    } else {
        while (column > 0 && critical(column - 1) >= chi)
            --column;
    }
    return kTailProbabilities[column] * 100;
}

} // namespace common
