// The matrix and vector forms of MATH. A matrix m(column, row) keeps each row in consecutive elements.
#include <cmath>
#include <cstring>

#include "common/math/matrix.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/print_numbers.h"
#include "firmware/statements/math/math_forms.h"

namespace fw {
namespace {

common::Matrix AsMatrix(const FloatArray& array)
{
    return {array.data(), array.Extent(0), array.Extent(1)};
}

common::Matrix MatrixArgument(Text text, int argument, bool writable = false)
{
    return AsMatrix(parsefloatarray(text, {.argument = argument, .rank = 2, .writable = writable}));
}

FloatArray VectorArgument(Text text, int argument, bool writable = false)
{
    return parsefloatarray(text, {.argument = argument, .rank = 1, .writable = writable});
}

// Below this size an expansion takes microseconds, so the break key is polled only above it.
constexpr int kSizeBetweenPolls = 6;

// The matrix without one column and one row.
void Minor(const double* elements, int size, int column, int row, double* minor)
{
    for (int r = 0; r < size; ++r) {
        if (r == row)
            continue;
        for (int c = 0; c < size; ++c) {
            if (c != column)
                *minor++ = elements[c + r * size];
        }
    }
}

// `scratch` holds the minors of every level below this one.
double Expand(const double* elements, int size, double* scratch)
{
    if (size == 0)
        return 1;
    if (size == 1)
        return elements[0];
    if (size >= kSizeBetweenPolls)
        CheckAbort();
    double sum = 0;
    for (int column = 0; column < size; ++column) {
        Minor(elements, size, column, 0, scratch);
        const double term = elements[column] * Expand(scratch, size - 1, scratch + (size - 1) * (size - 1));
        sum += column % 2 == 0 ? term : -term;
    }
    return sum;
}

double* ScratchForMinors(int size)
{
    int64_t total = 1;
    for (int n = size - 1; n > 0; --n)
        total += static_cast<int64_t>(n) * n;
    return GetTempArray<double>(total);
}

void PrintRow(const NumberArray& array, int first, int count, bool hex)
{
    for (int i = first; i < first + count; ++i) {
        const bool comma = i != first;
        if (!array.is_integer)
            (comma ? PFltComma : PFlt)(array.floats()[i]);
        else if (hex)
            (comma ? PIntHC : PIntH)(array.integers()[i]);
        else
            (comma ? PIntComma : PInt)(array.integers()[i]);
    }
    PRet();
}

} // namespace

double Determinant(const double* elements, int size)
{
    return Expand(elements, size, ScratchForMinors(size));
}

// MATH M_INVERSE in(,), out(,): the adjugate over the determinant
void MathInverse(Text text)
{
    const Arguments args = ExactArguments(text, 2);
    const common::Matrix in = MatrixArgument(args[0], 1);
    const common::Matrix out = MatrixArgument(args[1], 2, true);
    if (!in.IsSquare())
        error("Array must be square");
    if (out.columns != in.columns || out.rows != in.rows)
        StandardError(Err::ArraySizeMismatch);
    if (in.elements == out.elements)
        error("Same array specified for input and output");
    const int n = in.columns;
    const double determinant = Determinant(in.elements, n);
    if (determinant == 0)
        error("Determinant of array is zero");
    auto* minor = GetTempArray<double>(n * n);
    double* scratch = ScratchForMinors(n);
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            Minor(in.elements, n, column, row, minor);
            const double cofactor = Expand(minor, n - 1, scratch);
            // The cofactor of (column, row) lands at (row, column): the transpose.
            out(row, column) = ((row + column) % 2 == 0 ? cofactor : -cofactor) / determinant;
        }
    }
}

// MATH M_TRANSPOSE in(,), out(,)
void MathTranspose(Text text)
{
    const Arguments args = ExactArguments(text, 2);
    const common::Matrix in = MatrixArgument(args[0], 1);
    const common::Matrix out = MatrixArgument(args[1], 2, true);
    if (out.columns != in.rows || out.rows != in.columns)
        StandardError(Err::ArraySizeMismatch);
    // Through a copy, so that a square array may be its own output.
    const common::Matrix copy = {GetTempArray<double>(in.Count()), in.columns, in.rows};
    std::memcpy(copy.elements, in.elements, in.Count() * sizeof(double));
    common::TransposeMatrix(copy, out);
}

// MATH M_MULT a(,), b(,), out(,)
void MathMatrixMultiply(Text text)
{
    const Arguments args = ExactArguments(text, 3);
    const common::Matrix a = MatrixArgument(args[0], 1);
    const common::Matrix b = MatrixArgument(args[1], 2);
    const common::Matrix out = MatrixArgument(args[2], 3, true);
    if (a.columns != b.rows)
        error("Input array size mismatch");
    if (out.columns != b.columns || out.rows != a.rows)
        error("Output array size mismatch");
    if (out.elements == a.elements || out.elements == b.elements)
        error("Destination array same as source");
    common::MultiplyMatrices(a, b, out);
}

// MATH M_PRINT a(,)
void MathMatrixPrint(Text text)
{
    const Arguments args = ExactArguments(text, 1);
    const NumberArray array = parsenumberarray(args[0], {.rank = 2});
    for (int row = 0; row < array.Extent(1); ++row)
        PrintRow(array, row * array.Extent(0), array.Extent(0), false);
}

// MATH V_MULT m(,), v(), out()
void MathVectorMultiply(Text text)
{
    const Arguments args = ExactArguments(text, 3);
    const common::Matrix m = MatrixArgument(args[0], 1);
    const FloatArray v = VectorArgument(args[1], 2);
    const FloatArray out = VectorArgument(args[2], 3, true);
    if (v.count != m.columns || out.count != m.rows)
        StandardError(Err::ArraySizeMismatch);
    if (out.data() == m.elements || out.data() == v.data())
        error("Destination array same as source");
    common::MultiplyMatrices(m, {v.data(), 1, v.count}, {out.data(), 1, out.count});
}

// MATH V_NORMALISE in(), out()
void MathNormalise(Text text)
{
    const Arguments args = ExactArguments(text, 2);
    const FloatArray in = VectorArgument(args[0], 1);
    const FloatArray out = VectorArgument(args[1], 2, true);
    if (in.count != out.count)
        StandardError(Err::ArraySizeMismatch);
    const double norm = common::Magnitude({in.data(), static_cast<size_t>(in.count)});
    for (int i = 0; i < in.count; ++i)
        out[i] = in[i] / norm;
}

// MATH V_CROSS a(), b(), out()
void MathCrossProduct(Text text)
{
    const Arguments args = ExactArguments(text, 3);
    double* vectors[3];
    for (int n = 0; n < 3; ++n) {
        const FloatArray vector = VectorArgument(args[n], n + 1, n == 2);
        if (vector.count != 3)
            error("Argument % must be a 3 element floating point array", n + 1);
        vectors[n] = vector.data();
    }
    const auto product =
        common::CrossProduct(std::span<const double, 3>(vectors[0], 3), std::span<const double, 3>(vectors[1], 3));
    std::memcpy(vectors[2], product.data(), sizeof(product));
}

// MATH V_PRINT a() [, HEX]
void MathVectorPrint(Text text)
{
    const Arguments args = ArgumentsBetween(text, 1, 2);
    const NumberArray array = parsenumberarray(args[0], {.rank = 1});
    if (args.Has(1) && !array.is_integer)
        error("Trying to print a float in HEX");
    if (args.Has(1) && !args.Is(1, "HEX"))
        SyntaxError();
    PrintRow(array, 0, array.count, args.Has(1));
}

} // namespace fw
