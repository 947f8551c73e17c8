// Matrices and vectors as BASIC stores them: m(column, row), one row after another.
#pragma once

#include <array>
#include <span>

namespace common {

// A view of storage that the caller owns.
struct Matrix {
    double* elements;
    int columns;
    int rows;

    double& operator()(int column, int row) const { return elements[column + row * columns]; }
    int Count() const { return columns * rows; }
    bool IsSquare() const { return columns == rows; }
};

// The shapes must fit, and `out` must not share storage with an input. A vector is a matrix of one column.
void MultiplyMatrices(const Matrix& a, const Matrix& b, const Matrix& out);
void TransposeMatrix(const Matrix& in, const Matrix& out);

double DotProduct(std::span<const double> a, std::span<const double> b);
double Magnitude(std::span<const double> vector);
std::array<double, 3> CrossProduct(std::span<const double, 3> a, std::span<const double, 3> b);

} // namespace common
