/*
 * Evaluates what stands at the scan position by way of parsed trees kept with the source text, so
 * a statement in a loop is parsed once and then only evaluated. The typed readers all go through
 * EvalExpression and turn its value into a number, string or integer. They give a harmless value
 * once an error is pending, so callers may read on and test later.
 */
#include "host/interpreter/core/evaluator.h"

#include "common/text/encoding.h"
#include "host/interpreter/core/expressions/parser.h"
#include "host/interpreter/core/source.h"
#include "host/interpreter/core/variables/variables.h"

namespace host {
namespace {

// Hands `use` the tree of what stands at the scan position, parsing it the first time, and leaves the position after
// it.
template <class Tree, class Use>
void UseParsed(std::vector<Source::Parsed<Tree>> Source::*cache, std::unique_ptr<Tree> (Parser::*parse)(), Use use)
{
    if (ErrorPending() || !CheckStackRoom())
        return;
    SkipBlanks();
    const size_t start = g_StatementText.position;
    // The shared pointer keeps the text and its cache alive even if the evaluation makes another
    // source current.
    const std::shared_ptr<Source> source = g_StatementText.source;
    auto& known = (*source).*cache;

    // The cache is sorted by start position; inserting at the place that the search found keeps it
    // so.
    auto entry = std::ranges::lower_bound(known, start, {}, &Source::Parsed<Tree>::start);
    if (entry == known.end() || entry->start != start) {
        Parser parser;
        auto tree = (parser.*parse)();
        entry = known.insert(entry, {start, g_StatementText.position, std::move(tree)});
    }

    // A recursive FUNCTION may add to the same cache, so the entry is not held.
    const size_t end = entry->end;
    try {
        use(*entry->tree);
    } catch (const std::bad_alloc&) {
        SetInterpreterError(kNotEnoughMemory);
    }
    // Evaluation may have moved the scan, for instance through a function that reads its own
    // arguments, so the position is set from the stored end.
    ScanFrom(*source, end);
}

} // namespace

void EvalExpression(InterpValue& value)
{
    // UseParsed may return without evaluating anything, and the caller then finds 0 rather than an
    // old value.
    SetValueFloat(value, 0);
    UseParsed(&Source::expressions, &Parser::ParseExpression,
              [&](const Expression& expression) { expression.EvaluateInto(value); });
}

InterpValue EvalExpression()
{
    InterpValue value;
    EvalExpression(value);
    return value;
}

VariableRef ScanVariableForWrite()
{
    VariableRef variable;
    UseParsed(&Source::targets, &Parser::ParseTarget, [&](const Target& target) { variable = target.Resolve(); });
    return variable;
}

double EvalNumber()
{
    const InterpValue value = EvalExpression();
    return ExpectNumberValue(value) ? value.number : 0;
}

std::u16string EvalString()
{
    InterpValue value = EvalExpression();
    return ExpectStringValue(value) ? std::move(value.text) : std::u16string();
}

std::string EvalUtf8String()
{
    return common::ToUtf8(EvalString());
}

int64_t EvalInteger()
{
    return RoundHalfAway(EvalNumber());
}

int64_t EvalExactInteger()
{
    // Skips EvalNumber because a double cannot hold every 64-bit integer: 9007199254740993 would
    // come out as 9007199254740992.
    const InterpValue value = EvalExpression();
    return ExpectNumberValue(value) ? ValueToInteger(value) : 0;
}

int64_t EvalIntInRange(int64_t low, int64_t high)
{
    const int64_t n = EvalInteger();
    // For 12 in a range of 1 to 10 the message is "12 is invalid (valid is 1 to 10)" and the
    // result 1. If an error is already pending, n is 0 and a message raised here is dropped, as
    // the first one wins.
    if (n < low || n > high) {
        SetInterpreterError(std::to_string(n) + " is invalid (valid is " + std::to_string(low) + " to " +
                            std::to_string(high) + ")");
    }
    return ErrorPending() ? low : n;
}

bool AcceptOptionalArgument()
{
    // The comma is consumed even when the result is false. In "a,,b" the first call stops before
    // the second comma, which is left for the next call.
    return !ErrorPending() && AcceptText(",") && PeekChar() != ',' && !AtStatementEnd();
}

bool ScanOptionalCommaInt(int64_t& value)
{
    if (!AcceptOptionalArgument())
        return false;
    const int64_t n = EvalInteger();
    if (!ErrorPending())
        value = n;
    return !ErrorPending();
}

double EvalNumberText(std::u16string_view text)
{
    const ScannerGuard guard(text);
    const double x = EvalNumber();
    return ExpectStatementEnd() ? x : 0;
}

bool LooksLikeStringExpr(std::u16string_view text)
{
    if (text.starts_with(u'"'))
        return true;

    const ScannerGuard guard(text);
    const Variable* variable = FindVariable(ScanName());
    if (variable && variable->value.IsString() && PeekChar() != '(')
        return true;

    // The first $ or comma outside parentheses decides. LEFT$(a$, 2) is a string expression by its
    // own $, while in LEN(a$) + 1 the only $ is inside parentheses and the answer is false.
    int depth = 0;
    for (const char16_t c : g_StatementText.text) {
        depth += (c == '(') - (c == ')');
        if (depth == 0 && (c == '$' || c == ','))
            return c == '$';
    }
    return false;
}

} // namespace host
