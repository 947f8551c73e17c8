// SELECT CASE. Like a block IF it keeps no record, so coming to a CASE from above means that the block is done.

#include <array>

#include "common/text/ascii.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/operators.h"
#include "firmware/interpreter/program/position_cache.h"
#include "firmware/interpreter/program/block_search.h"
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

// --- Known CASEs ----------------------------------------------------------------------------------------------------
//
// A SELECT is worked out once for its place: where each clause begins and ends, the line that its test names, and the
// items of each CASE that are whole numbers, ranges of them, or a comparison with one (IS >= 20, < 0). A numeric
// selector is compared with those as their text would compare it, which can raise no error, so that a SELECT goes to
// its clause without reading the lists that precede it; an integer selector from 0 to 63 looks its clause up. A CASE
// with any other item is read as text when the test reaches it, as the scan would read it there, so that its errors
// come where and when they did.

constexpr int kMostKnownClauses = 12;
constexpr int kMostKnownItems = 16;
constexpr int kMostDigits = 9; // fit in 32 bits
constexpr uint8_t kRange = 0;  // an item's relation that is no comparison: low [TO high]
constexpr int kSmallSelectors = 64; // integer selectors from 0 whose clause is looked up
constexpr uint8_t kToBeTested = 0xFF;

struct KnownItem {
    int32_t low;
    int32_t high;
    uint8_t relation; // kRange, or the token of the comparison of the selector with `low`
};

struct KnownClauses {
    bool usable = false; // false: the lists are read as text
    uint8_t count = 0;   // of CASEs before the CASE ELSE or END SELECT that ends the list
    uint16_t as_text = 0; // a bit for each CASE whose list is read as text
    std::array<uint8_t, kMostKnownClauses + 1> first_item{}; // CASE i has the items from first_item[i] on
    std::array<Text, kMostKnownClauses + 1> ends{};          // where each clause, and the last, ends
    std::array<Text, kMostKnownClauses> lists{};             // each CASE's list
    std::array<Text, kMostKnownClauses> lines{};             // the line that a list read as text names; null: its own
    std::array<KnownItem, kMostKnownItems> items{};
    std::array<uint8_t, kSmallSelectors> small{}; // the clause of each, or kToBeTested where a list is read as text
};

constinit PositionCache<KnownClauses, 16, 2> known_clauses;

// The whole number at `p`, with a minus that the evaluator would read as its own, which moves behind it and the spaces
// after it; false where the item is more than that.
bool ReadWholeNumber(Text& p, int32_t& number)
{
    const bool negative = *p == TokenOf(Operator::Subtract) && common::IsDigit(p[1]);
    const Text first = p += negative;
    number = 0;
    for (; common::IsDigit(*p); ++p) {
        if (p - first == kMostDigits)
            return false;
        number = number * 10 + (*p - '0');
    }
    if (p == first || !(*p == ' ' || *p == ',' || *p == tokenTO || AtStatementEnd(p)))
        return false;
    if (negative)
        number = -number;
    p = SkipSpaces(p);
    return true;
}

// One item at `p`, as MatchesItem reads it: a comparison with a whole number, or value [TO value].
bool ReadItem(Text& p, KnownItem& item)
{
    item.relation = kRange;
    if (const Text comparison = checkstring(p, "IS")) {
        p = comparison;
    } else if (!IsOperator(*p) || *p == TokenOf(Operator::Add) || *p == TokenOf(Operator::Subtract)) {
        if (!ReadWholeNumber(p, item.low))
            return false;
        item.high = item.low;
        return *p != tokenTO || ReadWholeNumber(p = SkipSpaces(p + 1), item.high);
    }
    // Any other operator may give a number where a comparison gives an integer; the text tells which.
    if (!IsComparison(*p))
        return false;
    item.relation = *p;
    return ReadWholeNumber(p = SkipSpaces(p + 1), item.low) && *p != tokenTO;
}

// The items of the list at `p`, added to `known` for its next CASE; false where the list is to be read as text.
bool ReadItems(Text p, KnownClauses& known)
{
    int item = known.first_item[known.count];
    for (;; ++p) {
        p = SkipSpaces(p);
        if (item == kMostKnownItems || !ReadItem(p, known.items[item]))
            return false;
        ++item;
        if (*p != ',')
            break;
    }
    known.first_item[known.count + 1] = static_cast<uint8_t>(item);
    return AtStatementEnd(p);
}

[[gnu::noinline]] bool MatchesKnownComparison(const KnownItem& item, Value selector)
{
    return ApplyOperator(static_cast<Operator>(item.relation), selector, Value::Integer(item.low)).i != 0;
}

template <typename Number>
[[gnu::always_inline]] inline bool MatchesKnownItem(const KnownItem& item, Value selector, Number number)
{
    if (item.relation == kRange)
        return static_cast<Number>(item.low) <= number && number <= static_cast<Number>(item.high);
    return MatchesKnownComparison(item, selector);
}

// The clause that the integer `number` chooses, or kToBeTested where a list read as text comes first.
uint8_t ClauseOfSmall(const KnownClauses& known, int64_t number)
{
    for (int clause = 0; clause < known.count; ++clause) {
        if (known.as_text & (1u << clause))
            return kToBeTested;
        for (int item = known.first_item[clause]; item < known.first_item[clause + 1]; ++item) {
            if (MatchesKnownItem(known.items[item], Value::Integer(number), number))
                return static_cast<uint8_t>(clause);
        }
    }
    return known.count;
}

// The clauses after the SELECT statement that ends at `from`, as PassToNextClause meets them.
KnownClauses WorkOutClauses(Text from)
{
    KnownClauses known;
    Text line = nullptr;
    for (;;) {
        const Clause clause = FindCaseClause(from);
        if (!clause.statement)
            return {}; // the text path names the missing END SELECT when it gets there
        if (clause.line)
            line = clause.line;
        from = known.ends[known.count] = StatementEnd(clause.statement);
        const int command = commandtbl_at(clause.statement);
        const Text list = clause.statement + kCommandTokenSize;
        if (command != cmdCASE) {
            known.usable = command != cmdCASE_ELSE || AtStatementEnd(SkipSpaces(list));
            return known;
        }
        if (known.count == kMostKnownClauses)
            return {};
        known.lists[known.count] = list;
        known.lines[known.count] = line;
        if (!ReadItems(list, known)) {
            known.as_text |= 1u << known.count;
            known.first_item[known.count + 1] = known.first_item[known.count];
        }
        ++known.count;
    }
}

// Counts the sets of clauses worked out: each takes an entry of the cache, and the scratch entry below, either of which
// may be the one that a SELECT is reading.
constinit uint32_t clauses_worked_out = 0;

// The clauses of the SELECT that ends at `from`, kept for its place where it lies in the program. Text that is never
// kept, such as a typed line, has them in a scratch entry of its own.
[[gnu::noinline]] const KnownClauses* WorkOutAndKeep(Text from)
{
    static constinit KnownClauses outside_program;
    ++clauses_worked_out;
    outside_program = WorkOutClauses(from);
    // Only where they are kept do the small selectors' clauses repay working them out.
    outside_program.small.fill(kToBeTested);
    for (int number = 0; InKeptText(from) && number < kSmallSelectors; ++number)
        outside_program.small[number] = ClauseOfSmall(outside_program, number);
    known_clauses.Keep(from, outside_program);
    return &outside_program;
}

const KnownClauses* FindOrWorkOut(Text from)
{
    const KnownClauses* const known = known_clauses.Find(from);
    return known ? known : WorkOutAndKeep(from);
}

// The clauses of the SELECT that ends at `from`, from `clause` on, some or all of their lists read as text. Such a
// list may call a FUNCTION whose own SELECT takes the entry that `known` lies in; the clauses are then found again.
[[gnu::noinline]] Text ChooseFromText(const KnownClauses* known, Text from, int clause, Value selector);

template <typename Number>
Text ChooseClause(const KnownClauses& known, Text from, Value selector, Number number)
{
    for (int clause = 0; clause < known.count; ++clause) {
        if (known.as_text & (1u << clause))
            return ChooseFromText(&known, from, clause, selector);
        for (int item = known.first_item[clause]; item < known.first_item[clause + 1]; ++item) {
            if (MatchesKnownItem(known.items[item], selector, number))
                return known.ends[clause];
        }
    }
    return known.ends[known.count];
}

Text ChooseFromText(const KnownClauses* known, Text from, int clause, Value selector)
{
    for (; clause < known->count; ++clause) {
        bool matches = false;
        if (selector.IsString() || known->as_text & (1u << clause)) {
            if (known->lines[clause])
                CurrentLinePtr = known->lines[clause];
            const uint32_t seen = clauses_worked_out;
            matches = MatchesList(known->lists[clause], selector);
            if (clauses_worked_out != seen)
                known = FindOrWorkOut(from);
        } else {
            for (int item = known->first_item[clause]; !matches && item < known->first_item[clause + 1]; ++item)
                matches = selector.IsInteger() ? MatchesKnownItem(known->items[item], selector, selector.i)
                                               : MatchesKnownItem(known->items[item], selector, selector.f);
        }
        if (matches)
            return known->ends[clause];
    }
    return known->ends[known->count];
}

// Where the clause that the selector chooses ends, or null where the scan must find the clauses. The lists of a string
// selector are all read as text, from where the clauses are known to be.
Text ChooseKnownClause(Value selector)
{
    if (g_option_profiling) // which counts the clauses' lines as the text path reaches them
        return nullptr;
    const Text from = nextstmt;
    const KnownClauses* const known = FindOrWorkOut(from);
    if (!known->usable)
        return nullptr;
    if (selector.IsString())
        return ChooseFromText(known, from, 0, selector);
    if (selector.IsInteger() && static_cast<uint64_t>(selector.i) < kSmallSelectors) {
        if (const uint8_t clause = known->small[selector.i]; clause != kToBeTested)
            return known->ends[clause];
    }
    return selector.IsInteger() ? ChooseClause(*known, from, selector, selector.i)
                                : ChooseClause(*known, from, selector, selector.f);
}

// The end of the END SELECT that a CASE reached from the branch above it leads to, kept for the CASE's place.
constinit PositionCache<Text, 32, 2> select_ends;

} // namespace

// SELECT CASE expression
void cmd_select()
{
    Value selector = DoExpression(cmdline);
    uint8_t string[kStringSize];
    const Text own_line = CurrentLinePtr;
    if (selector.IsString())
        selector.s = StoreString(string, StringView(selector.s));
    else
        selector.RequireNumber();
    if (const Text end = ChooseKnownClause(selector)) {
        nextstmt = end;
        CurrentLinePtr = own_line; // which a list read as text moved
        return;
    }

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
    if (const Text* const end = select_ends.Find(nextstmt)) {
        nextstmt = *end;
        return;
    }
    const Text from = nextstmt;
    while (commandtbl_at(PassToNextClause().statement) != cmdEND_SELECT) {
    }
    select_ends.Keep(from, nextstmt);
}

} // namespace fw
