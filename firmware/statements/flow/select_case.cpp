// SELECT CASE. Like a block IF it keeps no record, so coming to a CASE from above means that the block is done.

#include <array>

#include "common/text/ascii.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program/position_cache.h"
#include "firmware/statements/flow/block_search.h"
#include "firmware/system/profiler/profiler.h"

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

    const Value low = EvaluatePrefixToCompare(p, selector.type);
    if (low.IsString() && *p != tokenTO) // one string, which only its bytes can equal
        return StringView(low.s) == StringView(selector.s);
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

// --- CASEs of whole numbers -----------------------------------------------------------------------------------------
//
// A SELECT whose CASEs list only whole numbers and ranges of them is worked out once for its place: where each clause
// ends and the numbers that it matches. A numeric selector is then compared with them as the lists would compare it,
// which can raise no error, instead of their text being read and evaluated item by item.

constexpr int kMostKnownClauses = 8;
constexpr int kMostKnownRanges = 12;
constexpr int kMostDigits = 9; // fit in 32 bits

struct Range {
    int32_t low;
    int32_t high;
};

struct KnownClauses {
    bool usable = false; // false: the lists are read as text
    uint8_t count = 0;   // of CASEs before the CASE ELSE or END SELECT that ends the list
    std::array<uint8_t, kMostKnownClauses + 1> first_range{}; // CASE i has the ranges from first_range[i] on
    std::array<Text, kMostKnownClauses + 1> ends{};           // where each clause, and the last, ends
    std::array<Range, kMostKnownRanges> ranges{};
};

constinit PositionCache<KnownClauses, 32, 2> known_clauses;

// The whole number at `p`, which moves behind it and the spaces after it; false where the item is more than that.
bool ReadWholeNumber(Text& p, int32_t& number)
{
    const Text first = p;
    number = 0;
    for (; common::IsDigit(*p); ++p) {
        if (p - first == kMostDigits)
            return false;
        number = number * 10 + (*p - '0');
    }
    if (p == first || !(*p == ' ' || *p == ',' || *p == tokenTO || AtStatementEnd(p)))
        return false;
    p = SkipSpaces(p);
    return true;
}

// The ranges of the list at `p` (value [TO value] {, value [TO value]}), added to `known` for its next CASE.
bool ReadRanges(Text p, KnownClauses& known)
{
    int range = known.first_range[known.count];
    for (;; ++p) {
        p = SkipSpaces(p);
        if (range == kMostKnownRanges || !ReadWholeNumber(p, known.ranges[range].low))
            return false;
        known.ranges[range].high = known.ranges[range].low;
        if (*p == tokenTO && !ReadWholeNumber(p = SkipSpaces(p + 1), known.ranges[range].high))
            return false;
        ++range;
        if (*p != ',')
            break;
    }
    known.first_range[known.count + 1] = static_cast<uint8_t>(range);
    return AtStatementEnd(p);
}

// The clauses after the SELECT statement that ends at `from`, as PassToNextClause meets them.
KnownClauses WorkOutClauses(Text from)
{
    KnownClauses known;
    for (;;) {
        const Clause clause = FindCaseClause(from);
        if (!clause.statement)
            return {}; // the text path names the missing END SELECT when it gets there
        from = known.ends[known.count] = StatementEnd(clause.statement);
        const int command = commandtbl_at(clause.statement);
        const Text list = SkipSpaces(clause.statement + kCommandTokenSize);
        if (command != cmdCASE) {
            known.usable = command != cmdCASE_ELSE || AtStatementEnd(list);
            return known;
        }
        if (known.count == kMostKnownClauses || !ReadRanges(list, known))
            return {};
        ++known.count;
    }
}

template <typename Number>
Text ChooseClause(const KnownClauses& known, Number selector)
{
    for (int clause = 0; clause < known.count; ++clause) {
        for (int range = known.first_range[clause]; range < known.first_range[clause + 1]; ++range) {
            if (static_cast<Number>(known.ranges[range].low) <= selector &&
                selector <= static_cast<Number>(known.ranges[range].high))
                return known.ends[clause];
        }
    }
    return known.ends[known.count];
}

// Where the clause that a numeric selector chooses ends, or null where the lists must be read as text.
Text ChooseKnownClause(Value selector)
{
    if (g_option_profiling) // which counts the clauses' lines as the text path reaches them
        return nullptr;
    const KnownClauses* known = known_clauses.Find(nextstmt);
    KnownClauses outside_program; // for text that is never kept, such as a typed line
    if (!known) {
        outside_program = WorkOutClauses(nextstmt);
        known_clauses.Keep(nextstmt, outside_program);
        known = &outside_program;
    }
    if (!known->usable)
        return nullptr;
    return selector.IsInteger() ? ChooseClause(*known, selector.i) : ChooseClause(*known, selector.f);
}

} // namespace

// SELECT CASE expression
void cmd_select()
{
    Value selector = DoExpression(cmdline);
    uint8_t string[kStringSize];
    if (selector.IsString()) {
        selector.s = StoreString(string, StringView(selector.s));
    } else {
        selector.RequireNumber();
        if (const Text end = ChooseKnownClause(selector)) {
            nextstmt = end;
            return;
        }
    }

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
