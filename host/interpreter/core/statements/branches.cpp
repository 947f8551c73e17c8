// Block IF and SELECT CASE. A failed test jumps to the next branch along the links of the pre-scan.
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/run/flow_state.h"
#include "host/interpreter/core/statements/handlers.h"

namespace host {
namespace {

constexpr size_t kMaxOpenSelectors = 33;
constexpr std::string_view kThen = "THEN";
constexpr std::string_view kExpectedThen = "Expected THEN";

void JumpToNextBranch()
{
    JumpTo(CurrentLine().link);
    g_Flow.branch_test_jumped = true;
}

// True, after leaving the block, when the branch before this one has run.
bool LeavesBlock()
{
    if (!g_Flow.arrived_from_branch_test)
        JumpTo(CurrentLine().block_end + 1);
    return !g_Flow.arrived_from_branch_test;
}

class BlockIf final : public Statement {
public:
    explicit BlockIf(Condition condition) : condition_(std::move(condition)) {}

    void Run() const override
    {
        const bool holds = condition_.IsTrue();
        if (!ErrorPending() && !RefuseInSingleLineIf("Multi-line IF") && !holds)
            JumpToNextBranch();
    }

private:
    Condition condition_;
};

class ElseIf final : public Statement {
public:
    explicit ElseIf(std::optional<Condition> condition) : condition_(std::move(condition)) {}

    void Run() const override
    {
        if (RefuseInSingleLineIf("ELSEIF") || LeavesBlock() || !Require(condition_.has_value(), kExpectedThen))
            return;
        if (!condition_->IsTrue() && !ErrorPending())
            JumpToNextBranch();
    }

private:
    std::optional<Condition> condition_;
};

void Else()
{
    if (!RefuseInSingleLineIf("ELSE"))
        LeavesBlock();
}

// The selector is needed no longer when there is no further CASE.
void JumpToNextCase()
{
    JumpToNextBranch();
    if (CurrentLine().link >= CurrentLine().block_end)
        g_Flow.select_stack.pop_back();
}

// IS operator value
bool MatchesComparison(const InterpValue& selector)
{
    static constexpr struct {
        std::string_view symbol;
        bool below, equal, above;
    } kComparisons[] = {
        {"<=", true, true, false}, {">=", false, true, true}, {"<>", true, false, true},
        {"<", true, false, false}, {">", false, false, true}, {"=", false, true, false},
    };
    for (const auto& comparison : kComparisons) {
        if (AcceptText(comparison.symbol)) {
            const int order = CompareValues(selector, EvalExpression());
            return order < 0 ? comparison.below : order > 0 ? comparison.above : comparison.equal;
        }
    }
    SetInterpreterError("Expected a comparison after IS");
    return false;
}

// value | low TO high | IS operator value
bool MatchesItem(const InterpValue& selector)
{
    if (AcceptKeyword("IS"))
        return MatchesComparison(selector);
    const InterpValue first = EvalExpression();
    if (!AcceptKeyword("TO"))
        return CompareValues(selector, first) == 0;
    const InterpValue last = EvalExpression();
    return CompareValues(selector, first) >= 0 && CompareValues(selector, last) <= 0;
}

// The selector is a copy, since a FUNCTION in the list may push selectors of its own.
bool CaseMatches(const InterpValue selector)
{
    if (ToUpperName(GetRestOfStatement()) == "ELSE")
        return true;
    do {
        if (MatchesItem(selector))
            return true;
    } while (!ErrorPending() && AcceptText(","));
    ExpectStatementEnd();
    return false;
}

} // namespace

void RefuseInlineStatement(std::string_view what)
{
    SetInterpreterError(std::string(what) + " cannot be used in a single-line IF");
}

// IF condition THEN [statements [ELSE statements]]
StatementPtr CompileIf()
{
    const std::u16string_view rest = GetRestOfStatement();
    const size_t then = FindWordOutsideQuotes(rest, kThen);
    if (then == kNotFound)
        return MakeRefusal(std::string(kExpectedThen));
    Condition condition(rest.substr(0, then));
    const std::u16string_view branches = TrimSpaces(rest.substr(then + kThen.size()));
    if (branches.empty())
        return std::make_unique<BlockIf>(std::move(condition));
    return CompileSingleLineIf(std::move(condition), branches);
}

// ELSEIF condition THEN
StatementPtr CompileElseIf()
{
    const std::u16string_view rest = GetRestOfStatement();
    const size_t then = FindWordOutsideQuotes(rest, kThen);
    return std::make_unique<ElseIf>(then == kNotFound ? std::nullopt : std::optional(Condition(rest.substr(0, then))));
}

StatementPtr CompileElse()
{
    return MakeAction<Else>();
}

// SELECT CASE selector
void StmtSelect()
{
    if (RefuseInSingleLineIf("SELECT CASE") || !ExpectKeyword("CASE", "Expected SELECT CASE") ||
        !Require(g_Flow.select_stack.size() < kMaxOpenSelectors, "SELECT CASE nested too deeply"))
        return;
    InterpValue selector = EvalExpression();
    if (!ExpectStatementEnd())
        return;
    g_Flow.select_stack.push_back(std::move(selector));
    JumpToNextCase();
}

// CASE item [, item ...] | CASE ELSE
void StmtCase()
{
    if (RefuseInSingleLineIf("CASE"))
        return;
    if (!g_Flow.arrived_from_branch_test)
        return JumpTo(CurrentLine().block_end);
    if (!Require(!g_Flow.select_stack.empty(), "CASE without SELECT CASE"))
        return;

    const size_t depth = g_Flow.select_stack.size();
    const bool matches = CaseMatches(g_Flow.select_stack.back());
    g_Flow.select_stack.resize(depth); // a FUNCTION in the list may have left one of its own behind
    if (ErrorPending()) {
        // As on the board, whose SELECT tests the cases itself: an ignored error leaves the block, selector and all.
        g_Flow.select_stack.pop_back();
        return JumpTo(CurrentLine().block_end);
    }
    if (matches)
        g_Flow.select_stack.pop_back();
    else
        JumpToNextCase();
}

} // namespace host
