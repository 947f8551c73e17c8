// Descriptive statistics and the chi-square test. Sums run in element order, and nothing here allocates.
#pragma once

#include <cstddef>
#include <span>

#include "common/math/matrix.h"

namespace common {

double Sum(std::span<const double> values);
double Mean(std::span<const double> values);

// Sorts `values`, which must not be empty.
double Median(std::span<double> values);

// With the divisor n - 1, so a single value gives NaN.
double SampleDeviation(std::span<const double> values);

// Pearson's coefficient of two series of the same length.
double Correlation(std::span<const double> a, std::span<const double> b);

inline constexpr int kMaxDegreesOfFreedom = 50;

constexpr int DegreesOfFreedom(int columns, int rows)
{
    return (columns - 1) * (rows - 1);
}

// The statistic of a contingency table of observed counts. A cell whose row or column holds nothing expects no
// count; the firmware divides by that nought as it always has, while the host leaves such cells out.
enum class EmptyCells { Divide, Skip };
double ChiSquare(const Matrix& observed, EmptyCells empty_cells = EmptyCells::Divide);

// The upper-tail probability, in percent, of the column of kChiSquareTable (chi_square_table.h) that `chi` reaches
// with 1 to 50 degrees of freedom.
double ChiSquareProbability(int degrees_of_freedom, double chi);

} // namespace common
