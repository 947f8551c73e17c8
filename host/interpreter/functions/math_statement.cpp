/*
 * Carries out the MATH and ARRAY statements. The word after the statement name is looked up in one
 * table, and the handler found there scans its own arguments, computes and stores; text left over
 * after a successful handler is reported. Most numeric forms copy their inputs to vectors of
 * doubles, finish the result in a separate buffer and only then scan and write the output array,
 * so an output may also be an input. Errors are kept as a pending state that handlers test after
 * each scan, returning early when it is set. The scan position is shared too, and the forms with
 * an option behind the output move it back and forth.
 */
#include "host/interpreter/functions/math_statement.h"

#include "common/math/fft.h"
#include "common/math/matrix.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/formatting.h"
#include "host/interpreter/core/memory_budget.h"
#include "host/interpreter/core/options.h"
#include "host/interpreter/core/run/execution.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/core/variables/array_arguments.h"
#include "host/interpreter/core/variables/variables.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/functions/long_string_cipher.h"
#include "host/interpreter/functions/math_fusion.h"
#include "host/interpreter/functions/math_pid.h"
#include "host/interpreter/functions/random.h"
#include "platform/clock.h"

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace host {
namespace {

// Halves away from zero, held to the 64-bit range.
int64_t RoundAway(double x)
{
    // std::llround is undefined for NaN and outside the 64-bit range, so those cases are settled
    // first. The limit is 2 to the power 63, the first double above the largest integer.
    if (std::isnan(x))
        return 0;
    if (x >= 9.2233720368547758e18)
        return std::numeric_limits<int64_t>::max();
    if (x <= -9.2233720368547758e18)
        return std::numeric_limits<int64_t>::min();
    return std::llround(x);
}

std::string Join(const std::vector<std::string>& parts)
{
    std::string line;
    for (size_t k = 0; k < parts.size(); ++k)
        line += (k ? ", " : "") + parts[k];
    return line;
}

bool Comma(std::string_view usage)
{
    return ExpectCommaOrError(usage);
}

// ---- the forms the front end runs itself

void MathRandomize()
{
    // With no argument the seed is the elapsed time in milliseconds, so a run gets a repeatable
    // sequence only by giving a number.
    SeedRandom(AtStatementEnd() ? platform::ElapsedMilliseconds() : RoundAway(EvalNumber()));
}

void MathSet()
{
    // The value is evaluated once, before the array is scanned, and the same value goes to every
    // element.
    const InterpValue value = EvalExpression();
    if (ErrorPending() || !Comma("Use MATH SET value, array()"))
        return;
    const ArrayRef array = ScanArrayArgument();
    for (int64_t k = 0; array && k < array.Count() && !ErrorPending(); ++k)
        array.Set(k, value);
}

// Reached only from ADD with a string input array, so the input's type isn't checked again here.
void MathAddStrings(std::string_view usage)
{
    const ArrayRef in = ScanArrayArgument();
    if (!in || !Comma(usage))
        return;
    const InterpValue add = EvalExpression();
    if (ErrorPending() || !Require(add.IsString(), "Syntax") || !Comma(usage))
        return;
    const ArrayRef out = ScanArrayArgument();
    if (!out || !Require(out.IsString(), "Syntax") || !Require(out.Count() == in.Count(), "Array size mismatch"))
        return;
    // All results are built and their lengths checked before the first store, so a string over 255
    // characters leaves the output array unchanged.
    std::vector<std::u16string> results;
    for (int64_t k = 0; k < in.Count(); ++k) {
        results.push_back(in.ValueAt(k).text + add.text);
        if (!Require(results.back().size() < 256, "String too long"))
            return;
    }
    for (int64_t k = 0; k < out.Count() && !ErrorPending(); ++k)
        out.Set(k, StringValue(results[k]));
}

// SCALE, ADD and CLAMP: one scalar operation on every element.
void MathElementwise(std::string_view form)
{
    // ADD serves strings and numbers, so the first argument is scanned once just to learn its
    // type. The position is then put back and any error cleared, so that the chosen path scans the
    // argument afresh and reports its own error.
    if (form == "ADD") {
        const ScannerState saved = g_StatementText;
        const ArrayRef first = ScanArrayArgument();
        const bool strings = first && first.IsString();
        g_StatementText = saved;
        ClearInterpreterError();
        if (strings)
            return MathAddStrings("Use ARRAY ADD in$(), add$, out$()");
    }
    const std::string prefix = "MATH " + std::string(form);
    std::vector<double> in;
    // The input is copied here, before the output is scanned, which lets both name the same array.
    // A negative count means the scan failed.
    const int64_t count = CopyNumericArrayToDoubles(in);
    if (count < 0 || !Comma(prefix + ": expected , after the input array"))
        return;
    const double a = EvalNumber();
    double b = 0;
    if (form == "CLAMP") {
        if (ErrorPending() || !Comma("Use MATH CLAMP in(), lo, hi, out()"))
            return;
        b = EvalNumber();
        // Written as b >= a so that a NaN bound is refused as well; equal bounds pass and set
        // every ordinary number to that value.
        if (!ErrorPending() && !Require(b >= a, "MATH CLAMP: lo is greater than hi"))
            return;
    }
    if (ErrorPending() || !Comma(prefix + ": expected , and the output array"))
        return;
    const ArrayRef out = ScanArrayArgument();
    if (!out || !Require(!out.IsString(), prefix + " needs numeric arrays") ||
        !Require(out.Count() == count, "The two arrays must have the same number of elements"))
        return;
    for (int64_t k = 0; k < count && !ErrorPending(); ++k) {
        const double x = in[k];
        // Adding 0.0 turns a sum of minus zero into plain zero. For CLAMP with bounds 0 and 10, -3
        // gives 0, 12 gives 10 and 7 stays 7.
        const double result = form == "SCALE" ? x * a : form == "ADD" ? x + a + 0.0 : x < a ? a : x > b ? b : x;
        out.SetNumber(k, result);
    }
}

// V_PRINT writes all elements on one line. M_PRINT writes a line for each value of the second
// index of a 2D array, and treats an array of other dimensions like V_PRINT.
void MathPrint(bool matrix)
{
    const ArrayRef array = ScanArrayArgument();
    if (!array)
        return;
    bool hex = false;
    if (!matrix && AcceptText(",")) {
        if (!ExpectKeyword("HEX", "Use MATH V_PRINT array() [, HEX]"))
            return;
        hex = true;
    }
    FlushPendingConsoleText();
    auto element = [&](int64_t k) {
        const InterpValue value = array.ValueAt(k);
        if (value.IsString())
            return std::string(value.text.begin(), value.text.end());
        if (!hex)
            return PrintTextOfValue(value);
        // A float has no hexadecimal form here, so it is rounded to an integer first: 15.5 prints
        // as 10 hex.
        return FormatIntegerInBase(value.IsInteger() ? value.integer : RoundAway(value.number), 16);
    };
    // An array may hold billions of elements that take no room until written, so the text of a line counts against
    // the run's memory as it grows, and a stop is heard while it is made.
    std::vector<std::string> parts;
    // Returns false when the print must end, either because the memory charge failed or because
    // servicing events asked for a stop. The countdown keeps the event service from being called
    // for each element.
    const auto add = [&](int64_t k) {
        parts.push_back(element(k));
        return ChargeRunMemory(sizeof(std::string) + parts.back().size() + 1) &&
               (--g_StatementsUntilClockRead > 0 || ServiceEventsIfDue());
    };
    const ArrayShape shape = array.Shape();
    if (matrix && shape.dims == 2) {
        const int64_t columns = shape.FirstExtent();
        for (int64_t j = 0; j < shape.SecondExtent(); ++j) {
            parts.clear();
            // The first index runs along the printed line, because element (i, j) lies at i + j *
            // columns in the flat order.
            for (int64_t i = 0; i < columns; ++i)
                if (!add(i + j * columns))
                    return;
            WriteConsoleLine(Join(parts));
        }
        return;
    }
    for (int64_t k = 0; k < array.Count(); ++k)
        if (!add(k))
            return;
    WriteConsoleLine(Join(parts));
}

// ---- the back end

struct Operand {
    // The forms take the number of elements from count, not from the size of this vector.
    std::vector<double> values;
    // Stays -1 when the array could not be read, so a negative count is the failure test; the
    // shape fields are then still 0.
    int64_t count = -1;
    int64_t columns = 0;
    int64_t rows = 0;
    int dims = 0;
};

Operand ReadArray()
{
    Operand operand;
    operand.count = ScanNumericArrayArg(operand.values);
    if (operand.count >= 0) {
        // The shape comes from a global that describes the last array scanned, so it is copied at
        // once, before a further array is read.
        operand.columns = g_LastArrayShape.first;
        operand.rows = g_LastArrayShape.second;
        operand.dims = g_LastArrayShape.dims;
    }
    return operand;
}

// Reads `count` arrays, the usage's comma after each.
bool ReadArrays(std::string_view usage, std::initializer_list<Operand*> operands)
{
    // The comma is required after the last array too, since another argument follows in every
    // form. Forms that must check a pair of arrays before that comma call ReadArray themselves.
    for (Operand* operand : operands) {
        *operand = ReadArray();
        if (operand->count < 0 || !Comma(usage))
            return false;
    }
    return true;
}

// Scans the output array at the current position, so it must be called once the inputs and their
// commas have been read. Extents left at 0 mean that only the number of elements has to match.
void Store(const std::vector<double>& values, int64_t extent1 = 0, int64_t extent2 = 0)
{
    StoreDoublesToArray(values, static_cast<int64_t>(values.size()), extent1, extent2);
}

void MathInterpolate()
{
    constexpr std::string_view usage = "Use MATH INTERPOLATE in1(), in2(), ratio, out()";
    Operand a, b;
    if (!ReadArrays(usage, {&a}))
        return;
    b = ReadArray();
    if (b.count < 0 || !Require(a.count == b.count, "The arrays must have the same number of elements") ||
        !Comma(usage))
        return;
    const double ratio = EvalNumber();
    if (ErrorPending() || !Comma(usage))
        return;
    std::vector<double> out(a.count);
    // A ratio of 0 gives in1() and 1 gives in2(); it isn't limited to that range. From 10 to 20, a
    // ratio of 0.25 gives 12.5 and 1.5 gives 25.
    for (int64_t k = 0; k < a.count; ++k)
        out[k] = (b.values[k] - a.values[k]) * ratio + a.values[k];
    Store(out);
}

void MathWindow()
{
    constexpr std::string_view usage = "Use MATH WINDOW in(), minout, maxout, out() [, minin, maxin]";
    Operand in;
    if (!ReadArrays(usage, {&in}))
        return;
    const double min_out = EvalNumber();
    if (ErrorPending() || !Comma(usage))
        return;
    const double max_out = EvalNumber();
    if (ErrorPending() || !Comma(usage))
        return;
    // The input range is taken from the data itself, starting at the first element.
    double lo = in.values[0], hi = in.values[0];
    for (int64_t k = 1; k < in.count; ++k) {
        lo = in.values[k] < lo ? in.values[k] : lo;
        hi = in.values[k] > hi ? in.values[k] : hi;
    }
    std::vector<double> out(in.count);
    // Inputs 2, 4, 6 mapped to 0 and 1 give 0, 0.5, 1. When all inputs are equal the division
    // would be 0 by 0, so each output is set to minout instead.
    for (int64_t k = 0; k < in.count; ++k)
        out[k] = lo == hi ? min_out : (max_out - min_out) * ((in.values[k] - lo) / (hi - lo)) + min_out;
    Store(out);
    if (ErrorPending() || !AcceptText(","))
        return;
    // Both variables are found before either is assigned, so a bad maxin leaves minin unchanged.
    // The output array has been written by then.
    const VariableRef low = ScanVariableForWrite();
    if (!low || !Comma(usage))
        return;
    const VariableRef high = ScanVariableForWrite();
    if (!high)
        return;
    AssignVariable(low, FloatValue(lo));
    AssignVariable(high, FloatValue(hi));
}

// Copies between a 2D array and a vector along one index while the other is held fixed. SLICE
// reads from the array and INSERT writes to it; all checks and the index arithmetic are shared.
void MathSlice(const std::string& word)
{
    const std::string usage =
        "Use MATH " + word + " array(), [index1], [index2], vector()  (leave out the index that runs along the vector)";
    const ArrayRef array = ScanArrayArgument();
    if (!array)
        return;
    const ArrayShape shape = array.Shape();
    if (!Require(shape.dims == 2, "MATH " + word + ": Quillon does this for 2D arrays") || !Comma(usage))
        return;
    int64_t index[2] = {0, 0};
    bool given[2] = {false, false};
    for (int k = 0; k < 2; ++k) {
        // An index is left out when the next character is already the comma, which is why it is
        // tested before evaluating.
        if (PeekChar() != u',') {
            index[k] = RoundAway(EvalNumber());
            given[k] = true;
        }
        if (ErrorPending() || !Comma(usage))
            return;
    }
    // Exactly one index must be given: with both there is nothing to run along, and with neither
    // the line through the array is undefined.
    if (!Require(given[0] != given[1], usage))
        return;
    const ArrayRef vector = ScanArrayArgument();
    if (!vector)
        return;
    // The number of the index that varies: 1, the second, when the first was given, otherwise 0.
    const int along = given[0] ? 1 : 0;
    const int64_t n = along == 0 ? shape.FirstExtent() : shape.SecondExtent();
    const ArrayShape vector_shape = vector.Shape();
    if (!Require(vector_shape.dims == 1 && vector_shape.FirstExtent() == n && vector.IsString() == array.IsString(),
                 vector.Name() + "() must be a 1D array of " + std::to_string(n) + " elements of the same type"))
        return;
    const int base = g_InterpOptions.base;
    const int64_t fixed = index[1 - along];
    // The highest legal subscript of the fixed index, in the program's own numbering, so it is
    // compared before the base is taken off.
    const int64_t upper = along == 0 ? shape.d2 : shape.d1;
    if (!Require(fixed >= base && fixed <= upper, kIndexOutOfBounds))
        return;
    const int64_t columns = shape.FirstExtent();
    for (int64_t k = 0; k < n && !ErrorPending(); ++k) {
        // With a first extent of 3 and base 0, fixing the second index at 1 visits flat elements
        // 3, 4, 5, while fixing the first index at 1 visits 1, 4, 7.
        const int64_t flat = along == 0 ? k + (fixed - base) * columns : (fixed - base) + k * columns;
        if (word == "SLICE")
            vector.Set(k, array.ValueAt(flat));
        else
            array.Set(flat, vector.ValueAt(k));
    }
}

void MathPower()
{
    constexpr std::string_view usage = "Use MATH POWER in(), power, out()";
    Operand in;
    if (!ReadArrays(usage, {&in}))
        return;
    const double power = EvalNumber();
    if (ErrorPending() || !Comma(usage))
        return;
    std::vector<double> out(in.count);
    for (int64_t k = 0; k < in.count; ++k)
        out[k] = std::pow(in.values[k], power);
    Store(out);
}

// The integers are shifted and stored exactly: an element of an integer array never passes through a double.
void MathShift()
{
    constexpr std::string_view usage = "Use MATH SHIFT in%(), nbr, out%() [, U]";
    const ArrayRef in = ScanArrayArgument();
    if (!in || !Require(!in.IsString(), "A numeric array is needed, not " + in.Name() + "()") || !Comma(usage))
        return;
    const int64_t nbr = RoundAway(EvalNumber());
    if (ErrorPending() || !Require(nbr >= -63 && nbr <= 63, "MATH SHIFT: nbr must be -63 to 63") || !Comma(usage))
        return;
    // The optional U stands behind the output array but decides how the bits are shifted. The
    // output is therefore stepped over once here, and scanned again from this saved position when
    // the results are ready.
    const ScannerState at_output = g_StatementText;
    if (!ScanArrayArgument())
        return;
    bool unsigned_shift = false;
    if (AcceptText(",")) {
        if (!Require(AcceptKeyword("U"), usage))
            return;
        unsigned_shift = true;
    }
    // Remembers the end of the statement, to be restored after the second scan of the output.
    const size_t after = g_StatementText.position;
    std::vector<int64_t> results(in.Count());
    for (int64_t k = 0; k < in.Count(); ++k) {
        const int64_t v = in.IsInteger() ? in.IntegerAt(k) : RoundAway(in.NumberAt(k));
        // Shifting the unsigned pattern lets bits leave at the top without signed overflow and
        // brings in zeros when moving right.
        const auto bits = static_cast<uint64_t>(v);
        if (nbr > 0)
            results[k] = static_cast<int64_t>(bits << nbr);
        else if (nbr < 0)
            results[k] = unsigned_shift ? static_cast<int64_t>(bits >> -nbr) : v >> -nbr;
        else
            results[k] = v;
    }
    g_StatementText = at_output;
    const ArrayRef out = ScanArrayArgument();
    if (!out || !Require(!out.IsString(), "A numeric array is needed, not " + out.Name() + "()") ||
        !Require(out.Count() == in.Count(), out.Name() + "() is the wrong size for the result"))
        return;
    for (int64_t k = 0; k < out.Count() && !ErrorPending(); ++k) {
        // A float array takes the result as a double, which is exact only while the integer fits
        // in 53 bits.
        if (out.IsInteger())
            out.SetInteger(k, results[k]);
        else
            out.SetNumber(k, static_cast<double>(results[k]));
    }
    // The second scan stopped right after the output array, so without this an accepted U would be
    // reported as leftover text.
    g_StatementText.position = after;
}

// Gauss-Jordan elimination: the row operations that turn a into the identity are applied to b as
// well, which starts as the identity and ends as the inverse.
void MathInverse()
{
    constexpr std::string_view usage = "Use MATH M_INVERSE array(), inverse()";
    const Operand in = ReadArray();
    if (in.count < 0 ||
        !Require(in.dims == 2 && in.columns == in.rows, "MATH M_INVERSE needs a square 2D matrix") || !Comma(usage))
        return;
    const int n = static_cast<int>(in.columns);
    std::vector<double> a(in.values.begin(), in.values.begin() + in.count);
    // Turns a singular matrix away before the elimination below divides by its pivots. The
    // determinant routine overwrites its argument, which is why the matrix is loaded again
    // afterwards.
    if (!Require(MatrixDeterminant(a, n) != 0, "Determinant of the matrix is zero"))
        return;
    a.assign(in.values.begin(), in.values.begin() + in.count);
    std::vector<double> b(a.size(), 0.0);
    for (int k = 0; k < n; ++k)
        b[k + k * n] = 1;
    auto at = [n](std::vector<double>& m, int column, int row) -> double& { return m[column + row * n]; };
    for (int c = 0; c < n; ++c) {
        // The row with the largest absolute value in this column becomes the pivot row, which
        // avoids dividing by a zero and limits rounding errors. Rows above c are already finished
        // and must not be chosen.
        int pivot = c;
        for (int r = c + 1; r < n; ++r)
            pivot = std::fabs(at(a, c, r)) > std::fabs(at(a, c, pivot)) ? r : pivot;
        if (pivot != c) {
            for (int j = 0; j < n; ++j) {
                std::swap(at(a, j, c), at(a, j, pivot));
                std::swap(at(b, j, c), at(b, j, pivot));
            }
        }
        // Kept in a variable because the loop sets the pivot element itself to 1 when j reaches c,
        // while the rest of the row still needs the old value.
        const double divisor = at(a, c, c);
        for (int j = 0; j < n; ++j) {
            at(a, j, c) /= divisor;
            at(b, j, c) /= divisor;
        }
        for (int r = 0; r < n; ++r) {
            if (r == c)
                continue;
            // Also saved first, as this element becomes 0 during the loop. Rows above the pivot
            // are cleared too, so no back substitution is needed.
            const double f = at(a, c, r);
            for (int j = 0; j < n; ++j) {
                at(a, j, r) -= f * at(a, j, c);
                at(b, j, r) -= f * at(b, j, c);
            }
        }
    }
    Store(b, n, n);
}

void MathTranspose()
{
    constexpr std::string_view usage = "Use MATH M_TRANSPOSE in(), out()";
    Operand in;
    if (!ReadArrays(usage, {&in}))
        return;
    // A 1D array counts as a single row, so 4 elements need an output with a first extent of 1 and
    // a second of 4.
    const int columns = static_cast<int>(in.columns), rows = static_cast<int>(in.dims == 2 ? in.rows : 1);
    std::vector<double> out(in.count);
    common::TransposeMatrix({in.values.data(), columns, rows}, {out.data(), rows, columns});
    Store(out, rows, columns);
}

void MathMatrixProduct()
{
    constexpr std::string_view usage = "Use MATH M_MULT in1(), in2(), out()";
    Operand a, b;
    if (!ReadArrays(usage, {&a, &b}))
        return;
    // The first extent counts as columns and the second as rows. A 3 column, 2 row array times a 4
    // column, 3 row one needs an output of 4 columns and 2 rows.
    if (!Require(a.columns == b.rows, "MATH M_MULT: in1() has " + std::to_string(a.columns) + " columns but in2() has " +
                                          std::to_string(b.rows) + " rows"))
        return;
    std::vector<double> out(b.columns * a.rows);
    common::MultiplyMatrices({a.values.data(), int(a.columns), int(a.rows)}, {b.values.data(), int(b.columns), int(b.rows)},
                             {out.data(), int(b.columns), int(a.rows)});
    Store(out, b.columns, a.rows);
}

void MathNormalise()
{
    constexpr std::string_view usage = "Use MATH V_NORMALISE in(), out()";
    Operand in;
    if (!ReadArrays(usage, {&in}))
        return;
    const double m = common::Magnitude({in.values.data(), size_t(in.count)});
    std::vector<double> out(in.count, 0.0);
    // A vector of length 0 has no direction, so the loop is skipped and the output is all zeros.
    for (int64_t k = 0; m != 0 && k < in.count; ++k)
        out[k] = in.values[k] / m;
    Store(out);
}

void MathVectorProduct()
{
    constexpr std::string_view usage = "Use MATH V_MULT matrix(), in(), out()";
    Operand matrix, in;
    if (!ReadArrays(usage, {&matrix, &in}))
        return;
    if (!Require(in.count == matrix.columns, "MATH V_MULT: the matrix has " + std::to_string(matrix.columns) +
                                                 " columns but the vector has " + std::to_string(in.count) +
                                                 " elements"))
        return;
    std::vector<double> out(matrix.rows);
    // The vector is passed as a matrix of one column, so the result has one element for each row
    // of the matrix.
    common::MultiplyMatrices({matrix.values.data(), int(matrix.columns), int(matrix.rows)},
                             {in.values.data(), 1, int(in.count)}, {out.data(), 1, int(matrix.rows)});
    Store(out);
}

void MathCross()
{
    constexpr std::string_view usage = "Use MATH V_CROSS a(), b(), out()  (3 element vectors)";
    Operand a, b;
    // The size must be checked before the spans below are made, because a span of fixed extent 3
    // requires exactly 3 elements.
    if (!ReadArrays(usage, {&a, &b}) || !Require(a.count == 3 && b.count == 3, usage))
        return;
    const auto out = common::CrossProduct(std::span<const double, 3>(a.values.data(), 3),
                                          std::span<const double, 3>(b.values.data(), 3));
    Store({out.begin(), out.end()});
}

void MathRotate()
{
    constexpr std::string_view usage = "Use MATH V_ROTATE x, y, angle, xin(), yin(), xout(), yout()";
    // Holds x, y and the angle, the last in radians as std::cos and std::sin take it.
    double centre[3];
    for (double& value : centre) {
        value = EvalNumber();
        if (ErrorPending() || !Comma(usage))
            return;
    }
    Operand xs, ys;
    if (!ReadArrays(usage, {&xs}))
        return;
    ys = ReadArray();
    if (ys.count < 0 || !Require(xs.count == ys.count, "xin() and yin() must be the same size") || !Comma(usage))
        return;
    const double c = std::cos(centre[2]), s = std::sin(centre[2]);
    std::vector<double> x_out(xs.count), y_out(xs.count);
    for (int64_t k = 0; k < xs.count; ++k) {
        const double dx = xs.values[k] - centre[0], dy = ys.values[k] - centre[1];
        // Points are moved so that the centre is the origin, turned and moved back. About 0, 0 an
        // angle of half pi takes the point 1, 0 to 0, 1.
        x_out[k] = centre[0] + dx * c - dy * s;
        y_out[k] = centre[1] + dx * s + dy * c;
    }
    // Both result vectors are complete before this first store, so xout() and yout() may be the
    // input arrays.
    Store(x_out);
    if (!ErrorPending() && Comma(usage))
        Store(y_out);
}

// The output must have exactly 5 elements, in the same order ScanQuaternionArg reads them, so a
// result can be the input of the next form.
void StoreQuaternion(const common::Quaternion& q)
{
    Store({q.w, q.x, q.y, q.z, q.magnitude});
}

void MathQuaternion(std::string_view word)
{
    const std::string usage = word == "Q_INVERT" ? "Use MATH Q_INVERT in(), out()"
                              : word == "Q_MULT" ? "Use MATH Q_MULT a(), b(), out()"
                                                 : "Use MATH Q_ROTATE rq(), in(), out()";
    common::Quaternion a, b;
    if (!ScanQuaternionArg(a) || !Comma(usage))
        return;
    // The one form with a single input, so it must leave before the second quaternion is scanned.
    if (word == "Q_INVERT")
        return StoreQuaternion(a.Conjugate());
    if (!ScanQuaternionArg(b) || !Comma(usage))
        return;
    if (word == "Q_MULT")
        return StoreQuaternion(a * b);
    // The rotation is done with both magnitudes set to 1, then the magnitude of in() is put back,
    // so turning a vector doesn't change its recorded length.
    const double kept = b.magnitude;
    a.magnitude = b.magnitude = 1;
    common::Quaternion rotated = common::Rotate(a, b);
    rotated.magnitude = kept;
    StoreQuaternion(rotated);
}

// Expects a comma after the last number as well, because the output array follows it in each
// caller.
bool ReadNumbers(std::string_view usage, std::span<double> values)
{
    for (double& value : values) {
        value = EvalNumber();
        if (ErrorPending() || !Comma(usage))
            return false;
    }
    return true;
}

void MathQuaternionFrom(std::string_view word)
{
    double v[4];
    if (word == "Q_VECTOR") {
        if (!ReadNumbers("Use MATH Q_VECTOR x, y, z, out()", {v, 3}))
            return;
        // The vector is stored as a unit direction plus its length: 3, 4, 0 gives 0, 0.6, 0.8, 0,
        // 5. A zero vector gives five zeros instead of a division by 0.
        const double m = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return StoreQuaternion(m == 0 ? common::Quaternion{0, 0, 0, 0, 0}
                                      : common::Quaternion{0, v[0] / m, v[1] / m, v[2] / m, m});
    }
    if (word == "Q_EULER") {
        if (!ReadNumbers("Use MATH Q_EULER yaw, pitch, roll, out()", {v, 3}))
            return;
        return StoreQuaternion(common::QuaternionFromEuler(v[0], v[1], v[2]));
    }
    if (!ReadNumbers("Use MATH Q_CREATE theta, x, y, z, out()", {v, 4}))
        return;
    // The axis may have any length other than 0, as it is scaled to 1 here; theta is in radians
    // and enters by its half. An angle of pi about 0, 0, 2 gives about 0, 0, 0, 1 with magnitude
    // 1.
    const double m = std::sqrt(v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
    if (!Require(m != 0, "MATH Q_CREATE: the axis can't be 0, 0, 0"))
        return;
    const double s = std::sin(v[0] / 2);
    StoreQuaternion({std::cos(v[0] / 2), v[1] / m * s, v[2] / m * s, v[3] / m * s, 1});
}

void MathTwoArrays(const std::string& word)
{
    const std::string usage = "Use MATH " + word + " a(), b(), out()";
    Operand a, b;
    if (!ReadArrays(usage, {&a, &b}) || !Require(a.count == b.count, "The arrays must be the same size"))
        return;
    std::vector<double> out(a.count);
    for (int64_t k = 0; k < a.count; ++k) {
        const double x = a.values[k], y = b.values[k];
        // Checked while the results are still in the buffer, so a zero divisor leaves the output
        // array untouched.
        if (word == "C_DIV" && !Require(y != 0, "Divide by zero"))
            return;
        // Multiplication is the fall-through case and serves both C_MUL and C_MULT.
        out[k] = word == "C_ADD" ? x + y : word == "C_SUB" ? x - y : word == "C_DIV" ? x / y : x * y;
    }
    Store(out);
}

void MathFft()
{
    constexpr std::string_view usage = "Use MATH FFT signal(), fft(), MATH FFT INVERSE fft(), signal(), MATH FFT "
                                       "MAGNITUDE | PHASE signal(), out()";
    enum class Form { Forward, Inverse, Magnitude, Phase };
    // Without a keyword the form is the forward transform, so the next text is then taken as the
    // signal array.
    const Form form = AcceptKeyword("INVERSE")     ? Form::Inverse
                      : AcceptKeyword("MAGNITUDE") ? Form::Magnitude
                      : AcceptKeyword("PHASE")     ? Form::Phase
                                                   : Form::Forward;
    Operand in;
    if (!ReadArrays(usage, {&in}))
        return;
    std::vector<std::complex<double>> samples;
    if (form == Form::Inverse) {
        // The spectrum holds one pair for each value of the second index, the real part first,
        // which is the layout the forward form stores.
        if (!Require(in.dims == 2 && in.columns == 2, "MATH FFT INVERSE needs the fft(1, n) array that MATH FFT made"))
            return;
        for (int64_t k = 0; k < in.rows; ++k)
            samples.emplace_back(in.values[2 * k], in.values[2 * k + 1]);
    } else {
        // The signal is real, so each sample becomes a complex number with an imaginary part of 0.
        samples.assign(in.values.begin(), in.values.begin() + in.count);
    }
    const size_t n = samples.size();
    if (!Require(common::IsFftSize(n), "MATH FFT: the number of samples must be a power of 2"))
        return;
    std::vector<double> out;
    if (form == Form::Inverse) {
        common::InverseFft(samples);
        // Only the real parts are kept, as the output is a real signal; an imaginary part left by
        // an altered spectrum is dropped.
        for (const auto& sample : samples)
            out.push_back(sample.real());
        return Store(out);
    }
    common::Fft_transformRadix2(samples);
    for (const auto& bin : samples) {
        if (form == Form::Forward) {
            out.push_back(bin.real());
            out.push_back(bin.imag());
        } else {
            // The phase is in radians from -pi to pi; std::atan2 also copes with a real part of 0.
            out.push_back(form == Form::Magnitude ? std::abs(bin) : std::atan2(bin.imag(), bin.real()));
        }
    }
    // 8 samples give 16 numbers, stored as a 2 by 8 array. Magnitude and phase give one number per
    // bin, so only the element count has to match.
    if (form == Form::Forward)
        return Store(out, 2, static_cast<int64_t>(n));
    Store(out);
}

void StmtMathAes128()
{
    constexpr std::string_view usage = "Use MATH AES128 ENCRYPT | DECRYPT CBC | ECB | CTR key, in, out [, iv]";
    const bool encrypt = AcceptKeyword("ENCRYPT");
    if (!encrypt && !Require(AcceptKeyword("DECRYPT"), usage))
        return;
    // A word that names no mode becomes -1, which matches none of the three choices and is turned
    // into the usage error below.
    const AesChoice mode = AcceptKeyword("CBC")   ? AesChoice::Cbc
                           : AcceptKeyword("CTR") ? AesChoice::Ctr
                           : AcceptKeyword("ECB") ? AesChoice::Ecb
                                                  : static_cast<AesChoice>(-1);
    if (!Require(mode == AesChoice::Cbc || mode == AesChoice::Ctr || mode == AesChoice::Ecb, usage))
        return;
    // The comma between the mode and the key is optional.
    AcceptText(",");
    std::vector<uint8_t> key, input, iv;
    if (ScanByteDataArg(key) == ByteData::Failed || !Comma(usage) || ScanByteDataArg(input) == ByteData::Failed ||
        !Comma(usage))
        return;
    // The iv comes after the output, but is needed to compute it. The output is stepped over here
    // and scanned again from this position for the store.
    const ScannerState at_output = g_StatementText;
    if (IsArrayArgumentNext()) {
        if (!ScanArrayArgument())
            return;
    } else if (!ScanVariableForWrite()) {
        return;
    }
    const bool iv_given = AcceptText(",");
    if (iv_given && ScanByteDataArg(iv) == ByteData::Failed)
        return;
    const size_t after = g_StatementText.position;
    // Told apart from an empty iv by iv_given, so the routine knows whether the argument was
    // present at all.
    const auto output = RunAes128(encrypt, mode, key, input, iv, iv_given);
    if (!output)
        return;
    g_StatementText = at_output;
    StoreByteListResult(*output, "MATH AES128");
    // Moves past the iv again, which would otherwise be reported as leftover text.
    g_StatementText.position = after;
}

// A handler that serves several forms is told which one it runs.
struct MathForm {
    std::string_view name;
    // Each handler receives the word it was found under, and starts scanning right after that
    // word.
    void (*run)(const std::string& word);
};

// Wraps a handler that needs no form name so that it fits the table's function type; the name is
// dropped.
template <void (*Run)()>
void Alone(const std::string&)
{
    Run();
}

void Elementwise(const std::string& word)
{
    MathElementwise(word);
}

void Print(const std::string& word)
{
    MathPrint(word == "M_PRINT");
}

void Quaternion(const std::string& word)
{
    MathQuaternion(word);
}

void QuaternionFrom(const std::string& word)
{
    MathQuaternionFrom(word);
}

// Names are compared exactly, so a second spelling needs its own row, as for V_NORMALISE and
// V_NORMALIZE. A word passed on to a shared handler must also be one that the handler tests for,
// or it takes that handler's default branch.
constexpr MathForm kMathForms[] = {
    {"RANDOMIZE", Alone<MathRandomize>},
    {"SET", Alone<MathSet>},
    {"SCALE", Elementwise},
    {"ADD", Elementwise},
    {"CLAMP", Elementwise},
    {"V_PRINT", Print},
    {"M_PRINT", Print},
    {"INTERPOLATE", Alone<MathInterpolate>},
    {"WINDOW", Alone<MathWindow>},
    {"SLICE", MathSlice},
    {"INSERT", MathSlice},
    {"POWER", Alone<MathPower>},
    {"SHIFT", Alone<MathShift>},
    {"M_INVERSE", Alone<MathInverse>},
    {"M_TRANSPOSE", Alone<MathTranspose>},
    {"M_MULT", Alone<MathMatrixProduct>},
    {"V_NORMALISE", Alone<MathNormalise>},
    {"V_NORMALIZE", Alone<MathNormalise>},
    {"V_MULT", Alone<MathVectorProduct>},
    {"V_CROSS", Alone<MathCross>},
    {"V_ROTATE", Alone<MathRotate>},
    {"Q_INVERT", Quaternion},
    {"Q_MULT", Quaternion},
    {"Q_ROTATE", Quaternion},
    {"Q_VECTOR", QuaternionFrom},
    {"Q_CREATE", QuaternionFrom},
    {"Q_EULER", QuaternionFrom},
    {"C_ADD", MathTwoArrays},
    {"C_SUB", MathTwoArrays},
    {"C_MUL", MathTwoArrays},
    {"C_MULT", MathTwoArrays},
    {"C_DIV", MathTwoArrays},
    {"FFT", Alone<MathFft>},
    {"AES128", Alone<StmtMathAes128>},
    {"PID", Alone<StmtMathPid>},
    {"SENSORFUSION", Alone<StmtMathSensorFusion>},
};

void RunMathForm(const std::string& form)
{
    const auto found = std::ranges::find(kMathForms, form, &MathForm::name);
    if (found == std::end(kMathForms))
        return SetInterpreterError("MATH " + form + " is not a MATH command Quillon knows");
    found->run(form);
    // Checked only after success, so that the handler's own error isn't replaced by one about the
    // text it never reached.
    if (!ErrorPending())
        ReportLeftoverText();
}

} // namespace

void StmtMath()
{
    RunMathForm(ScanName());
}

// Admits four of the MATH words and runs the same handlers, so a change to one of those forms
// affects both statements.
void StmtArray()
{
    const std::string form = ScanName();
    if (!Require(form == "ADD" || form == "INSERT" || form == "SET" || form == "SLICE",
                 "Use ARRAY ADD | INSERT | SET | SLICE"))
        return;
    RunMathForm(form);
}

void StoreDoublesToArray(const std::vector<double>& values, int64_t count, int64_t extent1, int64_t extent2)
{
    const ArrayRef out = ScanArrayArgument();
    if (!out || !Require(!out.IsString(), "A numeric array is needed, not " + out.Name() + "()"))
        return;
    const ArrayShape shape = out.Shape();
    // Extents are compared only when extent1 is at least 1. A 2 by 8 result then refuses a 1D
    // array of 16 elements although the count agrees.
    const bool fits = out.Count() == count &&
                      (extent1 < 1 || (shape.FirstExtent() == extent1 && shape.SecondExtent() == extent2));
    if (!Require(fits, out.Name() + "() is the wrong size for the result"))
        return;
    // Stops at the first element that raises an error; elements before it keep their new values.
    for (int64_t k = 0; k < count && !ErrorPending(); ++k)
        out.SetNumber(k, values[k]);
}

// Takes either an array or a string variable as the output. An array may be longer than the
// result, and its remaining elements keep their old values.
void StoreByteListResult(const std::vector<uint8_t>& bytes, std::string_view context)
{
    const std::string prefix(context);
    const auto size = static_cast<int64_t>(bytes.size());
    if (IsArrayArgumentNext()) {
        const ArrayRef out = ScanArrayArgument();
        if (!out || !Require(!out.IsString(), prefix + ": a numeric array is needed, not " + out.Name() + "()") ||
            !Require(out.Count() >= size, prefix + ": " + out.Name() + "() is too small for the result (" +
                                              std::to_string(size) + " bytes)"))
            return;
        for (int64_t k = 0; k < size && !ErrorPending(); ++k)
            out.SetInteger(k, bytes[k]);
        return;
    }
    const VariableRef variable = ScanVariableForWrite();
    if (!variable || !Require(variable.IsString(), prefix + ": the output must be a string variable or an array") ||
        !Require(size < 256, prefix + ": the result is " + std::to_string(size) +
                                 " bytes, too long for a string (use arrays)"))
        return;
    AssignVariable(variable, StringValue(std::u16string(bytes.begin(), bytes.end())));
}

// Reduces the matrix to a triangle and multiplies its diagonal. The caller's vector is used as
// working space and is left changed, so a caller that still needs the matrix must keep a copy.
double MatrixDeterminant(std::vector<double>& a, int n)
{
    auto at = [&a, n](int column, int row) -> double& { return a[column + row * n]; };
    double det = 1;
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        for (int r = c + 1; r < n; ++r)
            pivot = std::fabs(at(c, r)) > std::fabs(at(c, pivot)) ? r : pivot;
        // The pivot is the largest value left in the column, so a 0 here means the whole remaining
        // column is 0 and so is the determinant.
        if (at(c, pivot) == 0)
            return 0;
        if (pivot != c) {
            for (int j = 0; j < n; ++j)
                std::swap(at(j, c), at(j, pivot));
            // Swapping two rows changes the sign. For rows 0, 2 and 3, 4 the swap gives -1, and
            // the pivots 3 and 2 make it -6.
            det = -det;
        }
        det *= at(c, c);
        for (int r = c + 1; r < n; ++r) {
            const double f = at(c, r) / at(c, c);
            // Starts at column c because the columns to its left are already 0 in both rows.
            for (int j = c; j < n; ++j)
                at(j, r) -= f * at(j, c);
        }
    }
    return det;
}

// Assigns the quaternion only on success. The fifth element is taken as the magnitude as it stands
// and isn't worked out from the other four.
bool ScanQuaternionArg(common::Quaternion& quaternion)
{
    std::vector<double> values;
    const int64_t count = ScanNumericArrayArg(values);
    if (count < 0 || !Require(count == 5, "A quaternion is a 5 element array (w, x, y, z, m)"))
        return false;
    quaternion = {values[0], values[1], values[2], values[3], values[4]};
    return true;
}

} // namespace host
