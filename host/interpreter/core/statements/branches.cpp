// Block IF and SELECT CASE. A failed test jumps to the next branch along the links of the pre-scan.
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/expressions/parser.h"
#include "host/interpreter/core/run/flow_state.h"
#include "host/interpreter/core/run/statement_step.h"
#include "host/interpreter/core/statements/handlers.h"

#include <typeinfo>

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

void Else();

// A plain ELSE: reached from a failed test it only lets the branch after it begin.
class ElseStatement final : public Statement {
public:
    ElseStatement() { only_opens_next_ = true; }
    void Run() const override { Else(); }
};

// After a failed test of a block IF or ELSEIF. A next branch that is a plain ELSE, or the END IF itself, does nothing
// when the test reaches it: it is passed here as the step would pass it, its record noted, where it has run before.
[[gnu::noinline]] void GoToNextBranch()
{
    const int next = CurrentLine().link;
    const ProgramLine& line = ProgramLineAt(next);
    if (line.statement && line.statement->OnlyOpensNext() && IsInProgram(next) && MayPassRecordsInPlace()) {
        NoteRecordBegun(line, next);
        return JumpTo(next + 1);
    }
    JumpToNextBranch();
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
            GoToNextBranch();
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
            GoToNextBranch();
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

// One item of a CASE, read once with its record: value | low TO high | IS operator value. An item that cannot be read
// raises its error when the test reaches it, as a parser's fault does.
class CaseItem {
public:
    CaseItem()
    {
        if (AcceptKeyword("IS")) {
            comparison_ = AcceptComparison();
            if (!comparison_) {
                failure_ = "Expected a comparison after IS";
                return;
            }
            first_ = ReadValue();
            return;
        }
        first_ = ReadValue();
        if (!failed_ && AcceptKeyword("TO"))
            last_ = ReadValue();
    }

    // Whether a parse fault ended the item, after which nothing more of the list can be read.
    bool Failed() const { return failed_ || !failure_.empty(); }

    // Whether the item compares a selector of that kind with literals alone, which can neither fail nor run code.
    bool IsLiteralFor(bool string_selector) const
    {
        if (Failed())
            return false;
        const auto literal = [string_selector](const Value& value) {
            return !value.tree || (string_selector ? value.tree->StringConstant() != nullptr : value.constant != nullptr);
        };
        return first_.tree && literal(first_) && literal(last_);
    }

    bool Matches(const InterpValue& selector, InterpValue& scratch) const
    {
        if (!failure_.empty()) {
            SetInterpreterError(failure_);
            return false;
        }
        const int order = Compare(selector, first_, scratch);
        if (comparison_)
            return order < 0 ? comparison_->below : order > 0 ? comparison_->above : comparison_->equal;
        if (!last_.tree)
            return order == 0;
        return order >= 0 && Compare(selector, last_, scratch) <= 0;
    }

private:
    struct Comparison {
        std::string_view symbol;
        bool below, equal, above;
    };

    static const Comparison* AcceptComparison()
    {
        static constexpr Comparison kComparisons[] = {
            {"<=", true, true, false}, {">=", false, true, true}, {"<>", true, false, true},
            {"<", true, false, false}, {">", false, false, true}, {"=", false, true, false},
        };
        for (const Comparison& comparison : kComparisons) {
            if (AcceptText(comparison.symbol))
                return &comparison;
        }
        return nullptr;
    }

    // A literal number, which most items are, is compared without evaluating it.
    struct Value {
        ExpressionPtr tree;
        const Operand* constant = nullptr;
    };

    Value ReadValue()
    {
        Parser parser;
        Value value{.tree = parser.ParseExpression()};
        value.constant = value.tree->Constant();
        failed_ = failed_ || !parser.Failure().empty();
        return value;
    }

    static int Compare(const InterpValue& selector, const Value& value, InterpValue& scratch)
    {
        if (value.constant && !selector.IsString()) {
            const double number = value.constant->AsNumber();
            return (selector.number > number) - (selector.number < number);
        }
        if (const std::u16string* text = selector.IsString() ? value.tree->StringConstant() : nullptr)
            return (selector.text > *text) - (selector.text < *text);
        SetValueFloat(scratch, 0);
        value.tree->EvaluateInto(scratch);
        return CompareValues(selector, scratch);
    }

    const Comparison* comparison_ = nullptr;
    Value first_;
    Value last_;
    bool failed_ = false;
    std::string failure_;
};

// CASE item [, item ...] | CASE ELSE
class CaseClause final : public Statement {
public:
    CaseClause() : is_else_(ToUpperName(GetRestOfStatement()) == "ELSE")
    {
        if (is_else_)
            return;
        do {
            items_.emplace_back();
        } while (!items_.back().Failed() && AcceptText(","));
        if (!items_.back().Failed() && !AtStatementEnd())
            unexpected_ = SyntaxErrorHere();
        const auto literal_for = [this](bool string_selector) {
            return unexpected_.empty() &&
                   std::ranges::all_of(items_, [&](const CaseItem& item) { return item.IsLiteralFor(string_selector); });
        };
        is_literal_for_numbers_ = literal_for(false);
        is_literal_for_strings_ = literal_for(true);
    }

    // The clause of the record, when it is one.
    static const CaseClause* Of(const ProgramLine& line)
    {
        const Statement* statement = line.statement;
        return statement && typeid(*statement) == typeid(CaseClause) ? static_cast<const CaseClause*>(statement)
                                                                       : nullptr;
    }

    // Whether testing the selector against the list can neither fail nor run code, so that SELECT may do it.
    bool IsLiteralFor(const InterpValue& selector) const
    {
        return is_else_ || (selector.IsString() ? is_literal_for_strings_ : is_literal_for_numbers_);
    }

    bool Chooses(const InterpValue& selector) const { return is_else_ || Matches(selector); }

    void Run() const override
    {
        if (RefuseInSingleLineIf("CASE"))
            return;
        if (!g_Flow.arrived_from_branch_test)
            return LeaveBlock();
        if (!Require(!g_Flow.select_stack.empty(), "CASE without SELECT CASE"))
            return;

        const size_t depth = g_Flow.select_stack.size();
        const bool matches = Chooses(SelectorCopy(g_Flow.select_stack.back()));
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

private:
    // After the chosen branch. END SELECT, which does nothing, is passed here when it has run before.
    static void LeaveBlock()
    {
        const int block_end = CurrentLine().block_end;
        const ProgramLine& end = ProgramLineAt(block_end);
        if (IsInProgram(block_end) && end.statement && DoesNothing(*end.statement) && MayPassRecordsInPlace()) {
            NoteRecordBegun(end, block_end);
            return JumpTo(block_end + 1);
        }
        JumpTo(block_end);
    }

    // The selector is a copy, since a FUNCTION in the list may push selectors of its own. A number's has no text to
    // copy.
    static InterpValue SelectorCopy(const InterpValue& selector)
    {
        if (selector.IsString())
            return selector;
        return {.type = selector.type, .number = selector.number, .integer = selector.integer};
    }

    bool Matches(const InterpValue& selector) const
    {
        InterpValue scratch;
        for (const CaseItem& item : items_) {
            if (item.Matches(selector, scratch))
                return true;
            if (ErrorPending())
                return false;
        }
        if (!unexpected_.empty())
            SetInterpreterError(unexpected_);
        return false;
    }

    bool is_else_;
    std::vector<CaseItem> items_;
    std::string unexpected_; // what stands after the list, when that is not the statement's end
    bool is_literal_for_numbers_ = false;
    bool is_literal_for_strings_ = false;
};

// SELECT CASE selector
class SelectCase final : public Statement {
public:
    SelectCase() : has_case_(AcceptKeyword("CASE"))
    {
        if (has_case_)
            selector_ = Parser().ParseFinalExpression();
    }

    void Run() const override
    {
        if (RefuseInSingleLineIf("SELECT CASE") || !Require(has_case_, "Expected SELECT CASE") ||
            !Require(g_Flow.select_stack.size() < kMaxOpenSelectors, "SELECT CASE nested too deeply"))
            return;
        InterpValue selector;
        SetValueFloat(selector, 0);
        if (CheckStackRoom())
            selector_->EvaluateInto(selector);
        if (ErrorPending())
            return;
        GoToCase(selector);
    }

private:
    // The CASEs of literals of the selector's kind are tested here, one after the other, each record passed as the
    // step passes it: their tests can neither fail nor run code. The first CASE of another kind, or not read yet, runs
    // as a statement of its own, with the selector kept for it as before.
    static void GoToCase(InterpValue& selector)
    {
        const int block_end = CurrentLine().block_end;
        int next = CurrentLine().link;
        if (MayPassRecordsInPlace()) {
            while (next < block_end) {
                const ProgramLine& line = ProgramLineAt(next);
                const CaseClause* clause = CaseClause::Of(line);
                if (!clause || !clause->IsLiteralFor(selector))
                    break;
                NoteRecordBegun(line, next);
                if (clause->Chooses(selector))
                    return JumpTo(next + 1);
                next = line.link;
            }
        }
        JumpTo(next);
        g_Flow.branch_test_jumped = true;
        if (next < block_end)
            g_Flow.select_stack.push_back(std::move(selector));
    }

    bool has_case_;
    ExpressionPtr selector_;
};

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
    return std::make_unique<ElseStatement>();
}

StatementPtr CompileSelect()
{
    return std::make_unique<SelectCase>();
}

StatementPtr CompileCase()
{
    return std::make_unique<CaseClause>();
}

} // namespace host
