/*
 * Computes products, transposes, dot products, lengths and cross products on storage the caller
 * provides; no shape or length is checked here.
 */
#include "common/math/matrix.h"

#include <cmath>
#include <numeric>

namespace common {

void MultiplyMatrices(const Matrix& a, const Matrix& b, const Matrix& out)
{
    // An entry is a row of `a` times a column of `b`, so `a.columns` must equal `b.rows`.
    for (int row = 0; row < out.rows; ++row) {
        for (int column = 0; column < out.columns; ++column) {
            double sum = 0;
            for (int k = 0; k < a.columns; ++k)
                sum += a(k, row) * b(column, k);
            out(column, row) = sum;
        }
    }
}

void TransposeMatrix(const Matrix& in, const Matrix& out)
{
    for (int i = 0; i < in.columns; ++i)
        for (int j = 0; j < in.rows; ++j)
            out(j, i) = in(i, j);
}

double DotProduct(std::span<const double> a, std::span<const double> b)
{
    // The length of `a` governs, so `b` must be at least as long; empty spans give 0.
    return std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
}

double Magnitude(std::span<const double> vector)
{
    return std::sqrt(DotProduct(vector, vector));
}

std::array<double, 3> CrossProduct(std::span<const double, 3> a, std::span<const double, 3> b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

} // namespace common
