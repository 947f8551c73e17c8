// SELECT CASE. Like a block IF it keeps no record, so coming to a CASE from above means that the block is done.

#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/statements/flow/block_search.h"

namespace fw {
namespace {

// Moves `nextstmt` to the end of the next clause.
Clause PassToNextClause()
{
    const Clause clause = FindCaseClause(nextstmt);
    if (!clause.statement)
        error("No matching END SELECT");
    nextstmt = StatementEnd(clause.statement);
    return clause;
}

// Both are of one type.
bool IsAtMost(Value a, Value b)
{
    if (a.IsString())
        return Mstrcmp(a.s, b.s) <= 0;
    return a.IsInteger() ? a.i <= b.i : a.f <= b.f;
}

// [IS] operator expression
bool MatchesComparison(Text& p, Value selector)
{
    if (!IsOperator(*p))
        SyntaxError();
    Value result = selector;
    while (IsOperator(*p))
        result = doexpr(p, result);
    if (!result.IsInteger())
        SyntaxError();
    return result.i != 0;
}

// value | low TO high | [IS] operator expression
bool MatchesItem(Text& p, Value selector)
{
    if (const Text comparison = checkstring(p, "IS"))
        return MatchesComparison(p = comparison, selector);
    if (IsOperator(*p) && *p != TokenOf(Operator::Add) && *p != TokenOf(Operator::Subtract))
        return MatchesComparison(p, selector);

    const Value low = EvaluatePrefix(p, selector.type);
    const bool from_low = IsAtMost(low, selector);
    const Value high = *p == tokenTO ? evaluate(++p, selector.type) : low;
    return from_low && IsAtMost(selector, high);
}

bool MatchesList(Text p, Value selector)
{
    for (;; ++p) {
        const bool matches = MatchesItem(p = SkipSpaces(p), selector);
        if (g_TempMemoryIsChanged) // a long list of strings would use up the temporary blocks
            ClearTempMemory();
        if (matches)
            return true;
        if (*p != ',') {
            checkend(p);
            return false;
        }
    }
}

} // namespace

// SELECT CASE expression
void cmd_select()
{
    Value selector = DoExpression(cmdline);
    uint8_t string[kStringSize];
    if (selector.IsString())
        selector.s = StoreString(string, StringView(selector.s));
    else
        selector.RequireNumber();

    const Text own_line = CurrentLinePtr;
    for (bool chosen = false; !chosen;) {
        const Clause clause = PassToNextClause();
        if (clause.line)
            CurrentLinePtr = clause.line;
        const int command = commandtbl_at(clause.statement);
        const Text list = clause.statement + kCommandTokenSize;
        if (command == cmdCASE_ELSE)
            checkend(list);
        chosen = command != cmdCASE || MatchesList(list, selector);
    }
    CurrentLinePtr = own_line;
}

// CASE and CASE ELSE, at the end of the branch above them
void cmd_case()
{
    while (commandtbl_at(PassToNextClause().statement) != cmdEND_SELECT) {
    }
}

} // namespace fw
