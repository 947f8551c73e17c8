#include "host/interpreter/hardware/buses/bus_data.h"

#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/integers.h"
#include "host/interpreter/core/options.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/core/variables/arrays.h"

namespace host {
namespace {

constexpr std::string_view kInsufficientData = "Insufficient data";
constexpr std::string_view kArgumentCount = "Argument count";

// Commas outside quotes and brackets, to the end of the statement, plus one.
int64_t CountArguments()
{
    const std::u16string_view rest = GetRestOfStatement();
    int64_t arguments = 1;
    int depth = 0;
    bool in_quotes = false;
    for (const char16_t c : rest) {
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

void TakeArray(std::string_view name, int64_t count, std::vector<uint8_t>& bytes)
{
    const ArrayRef array = FindArray(name);
    if (!Require(array && !array.IsString() && array.Shape().dims == 1, "Dimensions") ||
        !Require(array.Shape().d1 - g_InterpOptions.base + 1 >= count, kInsufficientData))
        return;
    for (int64_t k = 0; k < count && !ErrorPending(); ++k)
        bytes.push_back(static_cast<uint8_t>(array.IntegerAt(k) & 0xFF));
}

void TakeString(const SimVar& variable, int64_t count, std::vector<uint8_t>& bytes)
{
    if (!Require(std::ssize(variable.text) >= count, kInsufficientData))
        return;
    for (int64_t k = 0; k < count; ++k)
        bytes.push_back(static_cast<uint8_t>(variable.text[k] & 0xFF));
}

// A lone array or string variable; false, with the position back where it was, for anything else.
bool TakeWholeVariable(int64_t count, std::vector<uint8_t>& bytes)
{
    const size_t start = g_StatementText.position;
    const char16_t first = PeekChar();
    if (!IsNameStartChar(first))
        return false;
    const std::string name = ScanName();
    if (!IsFunctionName(name)) {
        const size_t after_name = g_StatementText.position;
        if (AcceptText("(") && AcceptText(")") && AtStatementEnd())
            return TakeArray(name, count, bytes), true;
        g_StatementText.position = after_name;
        if (const Variable* variable = FindVariable(name);
            variable && AtStatementEnd() && variable->value.IsString() && !variable->IsArray())
            return TakeString(variable->value, count, bytes), true;
    }
    g_StatementText.position = start;
    return false;
}

void TakeExpressions(int64_t count, std::vector<uint8_t>& bytes)
{
    if (!Require(CountArguments() == count, kArgumentCount))
        return;
    for (int64_t k = 0; k < count; ++k) {
        if (k > 0 && !Require(AcceptText(","), kArgumentCount))
            return;
        if (!Require(!IsArrayArgumentNext(), "Dimensions"))
            return;
        const InterpValue value = EvalExpression();
        if (ErrorPending() || !Require(!value.IsString(), "Expected a number"))
            return;
        bytes.push_back(static_cast<uint8_t>(ValueToInteger(value) & 0xFF));
    }
}

} // namespace

void ParseBusDataArgs(int64_t count, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    SkipBlanks();
    if (CountArguments() == 1 && TakeWholeVariable(count, bytes))
        return;
    TakeExpressions(count, bytes);
}

} // namespace host
