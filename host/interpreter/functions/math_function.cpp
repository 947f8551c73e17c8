/*
 * Evaluates MATH( ) by reading the selector word and trying three groups in turn: single number
 * functions and RAND, whole array statistics, then the named handlers of the back end. Each
 * handler scans its own arguments from the shared statement position, so the order of scanning
 * calls is the syntax. Failures are raised as pending interpreter errors, not returned; handlers
 * stop at them, and the closing bracket is read in one place, only when none is pending.
 */
#include "host/interpreter/functions/math_function.h"

#include "common/codec/crc.h"
#include "common/math/statistics.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/options.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/core/variables/array_arguments.h"
#include "host/interpreter/core/variables/variables.h"
#include "host/interpreter/functions/long_string_cipher.h"
#include "host/interpreter/functions/math_pid.h"
#include "host/interpreter/functions/math_statement.h"
#include "host/interpreter/functions/random.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace host {
namespace {

int64_t RoundAway(double x)
{
    return std::isfinite(x) && std::fabs(x) < 9.2e18 ? std::llround(x) : 0;
}

// A view, not a copy: the vector must outlive it, and count must not be negative or exceed the
// vector's size.
std::span<const double> Span(const std::vector<double>& values, int64_t count)
{
    return {values.data(), static_cast<size_t>(count)};
}

// SUM, MEAN, MEDIAN, MAX, MIN, SD, MAGNITUDE and DOTPRODUCT: one array, or two.
bool OneArrayForm(const std::string& name, InterpValue& result)
{
    static constexpr std::string_view kForms[] = {"SUM", "MEAN", "MEDIAN", "MAX", "MIN", "SD", "MAGNITUDE",
                                                  "DOTPRODUCT"};
    // False means the word is not one of these and no argument has been read, so the caller can
    // try the next group. After this, true is returned even on an error.
    if (std::ranges::find(kForms, name) == std::end(kForms))
        return false;
    std::vector<double> x;
    const int64_t n = CopyNumericArrayToDoubles(x);
    // A negative count means the array could not be read; the function then ends without raising a
    // second message.
    if (n < 0 || !Require(n >= 1, "The array is empty"))
        return true;
    const auto values = Span(x, n);
    if (name == "SUM" || name == "MEAN") {
        const double sum = common::Sum(values);
        SetValueFloat(result, name == "SUM" ? sum : sum / static_cast<double>(n));
    } else if (name == "MEDIAN") {
        SetValueFloat(result, common::Median({x.data(), static_cast<size_t>(n)}));
    } else if (name == "MAX" || name == "MIN") {
        // The comparisons are strict, so the first of equal elements wins: for 3, 7, 7 the maximum
        // is at offset 1.
        int64_t at = 0;
        for (int64_t k = 1; k < n; ++k)
            at = (name == "MAX" ? x[k] > x[at] : x[k] < x[at]) ? k : at;
        SetValueFloat(result, x[at]);
        // An optional variable receives the element's index in the program's own numbering: offset
        // 1 is stored as 2 with base 1.
        if (AcceptText(",")) {
            const VariableRef position = ScanVariableForWrite();
            if (position)
                AssignVariable(position, FloatValue(static_cast<double>(at + g_InterpOptions.base)));
        }
    } else if (name == "SD") {
        // The sample deviation divides by n - 1, so a single element is answered with 0 here.
        SetValueFloat(result, n < 2 ? 0.0 : common::SampleDeviation(values));
    } else if (name == "MAGNITUDE") {
        SetValueFloat(result, common::Magnitude(values));
    } else {
        if (!ExpectCommaOrError("MATH(DOTPRODUCT a(), b()) needs two arrays"))
            return true;
        std::vector<double> y;
        const int64_t m = CopyNumericArrayToDoubles(y);
        if (m >= 0 && Require(m == n, "The two arrays must be the same size"))
            SetValueFloat(result, common::DotProduct(values, Span(y, m)));
    }
    return true;
}

// MATH(CRCn data [, length [, polynomial [, initial [, final XOR [, reflect in [, reflect out]]]]]]). An element
// counts as its low eight bits once rounded (256 is 0), a length past the data takes all of it, and a parameter
// left empty keeps its default.
void CrcOfData(const std::string& name, InterpValue& result)
{
    // The caller passes on any word starting with CRC, so unknown widths such as CRC64 end here
    // with the usage error.
    const common::CrcModel* model = name == "CRC8"    ? &common::kCrc8
                                    : name == "CRC12" ? &common::kCrc12
                                    : name == "CRC16" ? &common::kCrc16
                                    : name == "CRC32" ? &common::kCrc32
                                                      : nullptr;
    if (!Require(model, "Use MATH(CRC8 | CRC12 | CRC16 | CRC32 data ...)"))
        return;
    std::vector<uint8_t> bytes;
    // Looks ahead for a name followed by "()", which marks a whole array. The position is then put
    // back, because both branches read the argument from its start.
    const ScannerState start = g_StatementText;
    const bool array = !ScanName().empty() && AcceptText("(") && AcceptText(")");
    g_StatementText = start;
    if (array) {
        std::vector<double> values;
        const int64_t count = CopyNumericArrayToDoubles(values);
        if (count < 0)
            return;
        // Negative elements wrap the same way: -1 becomes 255.
        for (int64_t k = 0; k < count; ++k)
            bytes.push_back(static_cast<uint8_t>(RoundAway(values[k]) & 0xFF));
    } else {
        const std::u16string text = EvalString();
        for (char16_t c : text)
            bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    }
    if (ErrorPending())
        return;
    common::CrcModel chosen = *model;
    // Left without values on purpose of the flags below: an entry may be read only where given is
    // true.
    double parameters[6];
    bool given[6] = {};
    for (int k = 0; k < 6 && AcceptText(","); ++k) {
        // A comma or bracket straight after the comma is an empty slot. In "a(), , 7" slot 0, the
        // length, stays unset and 7 goes to slot 1, the polynomial.
        if (PeekChar() == u',' || PeekChar() == u')')
            continue;
        parameters[k] = EvalNumber();
        given[k] = true;
        if (ErrorPending())
            return;
    }
    // The conversion keeps the low 32 bits, so -1 gives a word of all ones.
    const auto word = [&](int k, uint32_t fallback) {
        return given[k] ? static_cast<uint32_t>(RoundAway(parameters[k])) : fallback;
    };
    // The length can only shorten the data: of 10 bytes, 4 keeps the first four, 20 keeps all, and
    // a negative one keeps none.
    if (given[0] && parameters[0] < static_cast<double>(bytes.size()))
        bytes.resize(static_cast<size_t>(std::max<int64_t>(0, RoundAway(parameters[0]))));
    // Only the polynomial falls back on the chosen model, cut to its width. The initial value and
    // final XOR start from 0 and both reflections from off, whatever the model holds.
    chosen.polynomial = word(1, chosen.polynomial) & chosen.Mask();
    chosen.initial = word(2, 0);
    chosen.final_xor = word(3, 0);
    chosen.reflect_in = given[4] && parameters[4] != 0;
    chosen.reflect_out = given[5] && parameters[5] != 0;
    SetValueFloat(result, common::CrcOf(chosen, bytes));
}

void Correlation(InterpValue& result)
{
    std::vector<double> a, b;
    const int64_t n = ScanNumericArrayArg(a);
    if (n < 0 || !ExpectCommaOrError("Use MATH(CORREL a(), b())"))
        return;
    const int64_t m = ScanNumericArrayArg(b);
    // One pair of values has no correlation, so at least two elements are needed as well as equal
    // sizes.
    if (m < 0 || !Require(m == n && n > 1, "MATH(CORREL): the arrays must be the same size"))
        return;
    const double r = common::Correlation(Span(a, n), Span(b, m));
    // A coefficient that is not finite, as a division by zero spread gives, is returned as 0.
    SetValueFloat(result, std::isfinite(r) ? r : 0.0);
}

// Both selectors share the checks and the statistic; CHI returns the statistic itself, CHI_P goes
// on to its probability.
void ChiSquare(const std::string& name, InterpValue& result)
{
    std::vector<double> table;
    if (ScanNumericArrayArg(table) < 0)
        return;
    // The shape is a global left by the array scan just made, so it must be read before another
    // array is scanned.
    const LastArrayShape shape = g_LastArrayShape;
    if (!Require(shape.dims == 2 && shape.first >= 2 && shape.second >= 2,
                 "MATH(" + name + ") needs a 2D array of at least 2 x 2"))
        return;
    // The matrix refers to the table's storage, so table must stay alive and unresized while it is
    // used.
    const common::Matrix observed{table.data(), static_cast<int>(shape.first), static_cast<int>(shape.second)};
    if (!Require(common::Sum({table.data(), static_cast<size_t>(observed.Count())}) != 0,
                 "MATH(" + name + "): the table is empty"))
        return;
    const double chi = common::ChiSquare(observed, common::EmptyCells::Skip);
    if (name == "CHI")
        return SetValueFloat(result, chi);
    const auto degrees = common::DegreesOfFreedom(observed.columns, observed.rows);
    // The limit applies to CHI_P alone; CHI has already returned for tables of any size.
    if (Require(degrees <= common::kMaxDegreesOfFreedom, "Too many degrees of freedom (max 50)"))
        SetValueFloat(result, common::ChiSquareProbability(degrees, chi));
}

// Returns the index of the first element that passes the level in the given direction and stays
// past it for the asked number of elements, or -1. A value equal to the level counts as past it.
void Crossing(InterpValue& result)
{
    std::vector<double> a;
    const int64_t n = ScanNumericArrayArg(a);
    if (n < 0)
        return;
    double level = 0;
    int64_t direction = 1;
    int64_t held = 1; // the elements from the crossing on that must all be past the level
    if (AcceptText(",")) {
        // The level may be left empty, as in "a(), , -1", and is then 0.
        if (PeekChar() != u',')
            level = EvalNumber();
        if (!ErrorPending() && AcceptText(","))
            direction = RoundAway(EvalNumber());
    }
    if (ErrorPending() || !Require(direction == 1 || direction == -1, "MATH(CROSSING): direction must be 1 or -1"))
        return;
    if (AcceptText(","))
        held = EvalIntInRange(1, n);
    if (ErrorPending())
        return;
    const auto is_past = [&](double x) { return direction == 1 ? x >= level : x <= level; };
    // Starts at 1 because a crossing needs an element before it, and stops where the held run
    // would pass the end. For 1, 5, 2, 6, 7 with level 4, direction 1 and two held, offset 1 fails
    // on the 2 and offset 3 is found.
    for (int64_t i = 1; i < n && i + held <= n; ++i) {
        const bool crosses = direction == 1 ? a[i - 1] < level && level <= a[i] : a[i - 1] > level && level >= a[i];
        if (crosses && std::all_of(a.begin() + i, a.begin() + i + held, is_past))
            return SetValueFloat(result, static_cast<double>(i + g_InterpOptions.base));
    }
    SetValueFloat(result, -1);
}

void Determinant(InterpValue& result)
{
    std::vector<double> m;
    const int64_t count = ScanNumericArrayArg(m);
    if (count < 0 || !Require(g_LastArrayShape.dims == 2 && g_LastArrayShape.first == g_LastArrayShape.second,
                              "MATH(M_DETERMINANT) needs a square 2D matrix"))
        return;
    // Cuts the vector to the elements scanned, so that the square matrix is all it holds.
    m.resize(static_cast<size_t>(count));
    SetValueFloat(result, MatrixDeterminant(m, static_cast<int>(g_LastArrayShape.first)));
}

void Base64(InterpValue& result)
{
    constexpr std::string_view usage = "Use MATH(BASE64 ENCODE | DECODE in, out)";
    const bool encode = AcceptKeyword("ENCODE");
    if (!encode && !Require(AcceptKeyword("DECODE"), usage))
        return;
    AcceptText(",");
    std::vector<uint8_t> input;
    if (ScanByteDataArg(input) == ByteData::Failed || !ExpectCommaOrError(usage))
        return;
    const std::vector<uint8_t> output = ConvertBase64Bytes(encode, input);
    // The output argument is still unread at this point; it is scanned after the conversion, and
    // the result is the number of bytes produced.
    StoreByteListResult(output, "MATH(BASE64)");
    if (!ErrorPending())
        SetValueFloat(result, static_cast<double>(output.size()));
}

// The last group: a word that matches nothing here is an error. The test for CRC is on the prefix,
// so any new selector starting with CRC must come before it.
void MathFunctionBackEnd(const std::string& name, InterpValue& result)
{
    if (name == "ATAN3") {
        // y is read before x, the order atan2 takes them.
        const double y = EvalNumber();
        if (ErrorPending() || !ExpectCommaOrError("Use MATH(ATAN3 y, x)"))
            return;
        // The angle of the point in radians, -pi to pi: OPTION ANGLE does not apply here.
        const double x = EvalNumber();
        if (!ErrorPending())
            SetValueFloat(result, std::atan2(y, x));
    } else if (name.starts_with("CRC")) {
        CrcOfData(name, result);
    } else if (name == "CORREL") {
        Correlation(result);
    } else if (name == "CHI" || name == "CHI_P") {
        ChiSquare(name, result);
    } else if (name == "CROSSING") {
        Crossing(result);
    } else if (name == "M_DETERMINANT") {
        Determinant(result);
    } else if (name == "BASE64") {
        Base64(result);
    } else if (name == "PID") {
        PidStep(result);
    } else {
        SetInterpreterError("MATH(" + name + ") is not a MATH function Quillon knows");
    }
}

} // namespace

void FnMath(InterpValue& result)
{
    if (!ExpectText("(", "Expected ("))
        return;
    const std::string name = ScanName();
    if (name == "LOG10" || name == "COSH" || name == "SINH" || name == "TANH") {
        const double x = EvalNumber();
        // The logarithm has no finite value at 0 or below, so this is refused before the call; the
        // other three take any number.
        if (ErrorPending() || (name == "LOG10" && !Require(x > 0, kOutOfBounds)))
            return;
        SetValueFloat(result, name == "LOG10" ? std::log10(x)
                              : name == "COSH" ? std::cosh(x)
                              : name == "SINH" ? std::sinh(x)
                                               : std::tanh(x));
    } else if (name == "RAND") {
        // The divisor is one more than the limit passed, so a draw up to that limit gives a value
        // below 1.
        SetValueFloat(result, static_cast<double>(RandomUpTo(2147483646)) / 2147483647.0);
    } else if (!OneArrayForm(name, result)) {
        MathFunctionBackEnd(name, result);
    }
    if (!ErrorPending())
        ReadText(")", "Expected )");
}

} // namespace host
