/*
 * Computes sums, means, medians, deviations and correlations, and tests contingency tables with
 * chi-square. Deviation and correlation share one helper that sums products about the means; the
 * table test takes its totals from Sum. The probability is looked up in a table of critical
 * values, not calculated.
 */
#include "common/math/statistics.h"

#include "common/math/chi_square_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace common {
namespace {

double SumOfProductsAboutMeans(std::span<const double> a, std::span<const double> b)
{
    // Both means are taken before the loop; `b` must have the length of `a`.
    const double mean_a = Mean(a);
    const double mean_b = Mean(b);
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += (a[i] - mean_a) * (b[i] - mean_b);
    return sum;
}

} // namespace

double Sum(std::span<const double> values)
{
    return std::accumulate(values.begin(), values.end(), 0.0);
}

double Mean(std::span<const double> values)
{
    // An empty span gives 0/0, which is NaN.
    return Sum(values) / values.size();
}

double Median(std::span<double> values)
{
    // NaN goes last: the sort needs a total order.
    std::ranges::sort(values, [](double a, double b) { return a < b || (std::isnan(b) && !std::isnan(a)); });
    // The lower of the two middle places: 4 values give 1, averaged with 2; 5 values give 2, used
    // alone.
    const std::size_t middle = (values.size() - 1) / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle] + values[middle + 1]) / 2;
}

double SampleDeviation(std::span<const double> values)
{
    return std::sqrt(SumOfProductsAboutMeans(values, values) / (values.size() - 1.0));
}

double Correlation(std::span<const double> a, std::span<const double> b)
{
    // If either series has no deviation from its mean, this is 0/0 and gives NaN.
    return SumOfProductsAboutMeans(a, b) / std::sqrt(SumOfProductsAboutMeans(a, a) * SumOfProductsAboutMeans(b, b));
}

double ChiSquare(const Matrix& observed, EmptyCells empty_cells)
{
    const double total = Sum({observed.elements, static_cast<std::size_t>(observed.Count())});
    double chi = 0;
    for (int row = 0; row < observed.rows; ++row) {
        // A row is contiguous, so a span covers it; a column has to be stepped through.
        const double row_total = Sum({&observed(0, row), static_cast<std::size_t>(observed.columns)});
        for (int column = 0; column < observed.columns; ++column) {
            double column_total = 0;
            for (int other_row = 0; other_row < observed.rows; ++other_row)
                column_total += observed(column, other_row);
            // With rows 10, 20 and 30, 40 the first cell expects 30 * 40 / 100 = 12 and adds 4 /
            // 12.
            const double expected = row_total * column_total / total;
            // Written as a negation so that NaN, from a table whose total is 0, is skipped too.
            if (empty_cells == EmptyCells::Skip && !(expected > 0))
                continue;
            const double difference = observed(column, row) - expected;
            chi += difference * difference / expected;
        }
    }
    return chi;
}

double ChiSquareProbability(int degrees_of_freedom, double chi)
{
    const auto& critical = kChiSquareTable[degrees_of_freedom];
    std::size_t column = critical.size() / 2;
    // The search needs critical values that ascend along the row. It walks outwards from the
    // middle, so a `chi` between two columns takes the one nearer the middle, and one beyond the
    // table takes the end column.
    if (chi > critical[column]) {
        while (column + 1 < critical.size() && critical[column + 1] <= chi)
            ++column;
    } else {
        while (column > 0 && critical[column - 1] >= chi)
            --column;
    }
    return kChiSquareTable[0][column] * 100;
}

} // namespace common
