/*
 * Turns the data part of a bus WRITE into bytes, whichever of its three forms the program used.
 * ParseBusDataArgs first counts the arguments without moving the scan position. A single argument
 * is offered to TakeNamedData as a whole array or string variable; if that declines, it restores
 * the position and the text is read as a list of expressions. Errors are left pending, so callers
 * must test ErrorPending before they use the bytes.
 */
#include "host/interpreter/hardware/buses/bus_data.h"

#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/options.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/variables/arrays.h"

namespace host {
namespace {

constexpr std::string_view kInsufficientData = "Insufficient data";
constexpr std::string_view kArgumentCount = "Argument count";
constexpr std::string_view kDimensions = "Dimensions";

// Commas outside quotes and brackets, up to the end of the statement.
int64_t CountArguments()
{
    // Starts at one, so empty text also counts as one argument. For a(1,2), "x,y", 5 the commas in
    // the brackets and in the quotes are passed over, and the result is 3.
    int64_t arguments = 1;
    bool in_quotes = false;
    int depth = 0;
    for (size_t at = g_StatementText.position; at < g_StatementText.text.size(); ++at) {
        const char16_t c = g_StatementText.text[at];
        if (c == u'"')
            in_quotes = !in_quotes;
        else if (in_quotes)
            continue;
        else if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (c == u',' && depth == 0)
            ++arguments;
    }
    return arguments;
}

void TakeArrayBytes(const std::string& name, int64_t count, std::vector<uint8_t>& bytes)
{
    const ArrayRef array = FindArray(name);
    if (!array)
        return ReportUndeclaredArray(name);
    // The array may be longer than count, and the extra elements are ignored. The checks come
    // before the first push, so a failure adds no bytes.
    if (!Require(!array.IsString() && array.Shape().dims == 1, kDimensions) ||
        !Require(array.Shape().FirstExtent() >= count, kInsufficientData))
        return;
    for (int64_t k = 0; k < count; ++k)
        bytes.push_back(static_cast<uint8_t>(array.IntegerAt(k)));
}

void TakeStringBytes(const Variable& variable, int64_t count, std::vector<uint8_t>& bytes)
{
    const std::u16string& text = variable.value.text;
    if (!Require(std::ssize(text) >= count, kInsufficientData))
        return;
    for (int64_t k = 0; k < count; ++k)
        bytes.push_back(static_cast<uint8_t>(text[k]));
}

// One argument that names a whole array or a string variable. False when it is some other expression.
bool TakeNamedData(int64_t count, std::vector<uint8_t>& bytes)
{
    const size_t start = g_StatementText.position;
    const char16_t first = PeekChar();
    if (!IsNameStartChar(first))
        return false;
    const std::string name = ScanName();
    // A function name is left to the expression evaluator.
    if (!IsFunctionName(name)) {
        if (AcceptText("(") && AcceptText(")") && AtStatementEnd()) {
            TakeArrayBytes(name, count, bytes);
            return true;
        }
        // The attempt above may have read the bracket of an element such as a(3), so the name is
        // scanned again from the start. A plain name then counts only when it ends the statement
        // and is a string variable; a number falls through to the expressions.
        g_StatementText.position = start;
        ScanName();
        const Variable* variable = AtStatementEnd() ? FindVariable(name) : nullptr;
        if (variable && !variable->IsArray() && variable->value.IsString()) {
            TakeStringBytes(*variable, count, bytes);
            return true;
        }
    }
    g_StatementText.position = start;
    return false;
}

// Looks ahead and always goes back. It lets "a(), 5" fail with the Dimensions message before the
// evaluator sees the empty brackets.
bool IsWholeArrayNext()
{
    const size_t start = g_StatementText.position;
    const bool is_array = !ScanName().empty() && AcceptText("(") && AcceptText(")");
    g_StatementText.position = start;
    return is_array;
}

} // namespace

void ParseBusDataArgs(int64_t count, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    SkipBlanks();
    const int64_t arguments = CountArguments();
    if (arguments == 1 && TakeNamedData(count, bytes))
        return;
    // Checked before anything is evaluated, so a wrong count runs no function in the list. As the
    // count of arguments is at least 1, a count of 0 passes only with an array or string variable.
    if (!Require(arguments == count, kArgumentCount))
        return;
    for (int64_t i = 0; i < count; ++i) {
        if (i > 0 && !Require(AcceptText(","), kArgumentCount))
            return;
        if (!Require(!IsWholeArrayNext(), kDimensions))
            return;
        InterpValue value;
        EvalExpression(value);
        if (ErrorPending() || !ExpectNumberValue(value))
            return;
        // Keeps the low 8 bits: the list 1, 258, -1 gives the bytes 1, 2 and 255.
        bytes.push_back(static_cast<uint8_t>(ValueToInteger(value)));
    }
}

} // namespace host
