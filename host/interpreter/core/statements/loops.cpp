// DO, WHILE and FOR loops, with EXIT and CONTINUE.
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/expressions/parser.h"
#include "host/interpreter/core/run/flow_state.h"
#include "host/interpreter/core/run/statement_step.h"
#include "host/interpreter/core/statements/handlers.h"
#include "host/interpreter/core/variables/variables.h"

#include <typeinfo>

namespace host {
namespace {

constexpr size_t kMaxOpenForLoops = 65;
constexpr std::string_view kNextWithoutFor = "NEXT without FOR";

// Either end of a DO or WHILE loop. The opener jumps past the closer when the loop is not to go on,
// and the closer jumps back to the opener when it is.
class LoopEnd final : public Statement {
public:
    enum class Role { Opener, Closer };

    LoopEnd(std::string_view keyword, Role role) : keyword_(keyword), role_(role) {}

    void ReadCondition(bool goes_on_when)
    {
        condition_.emplace(GetRestOfStatement());
        goes_on_when_ = goes_on_when;
    }

    // [WHILE condition | UNTIL condition]
    void ReadClause()
    {
        if (AcceptKeyword("WHILE"))
            ReadCondition(true);
        else if (AcceptKeyword("UNTIL"))
            ReadCondition(false);
        else
            has_bad_clause_ = !AtStatementEnd();
    }

    void Run() const override
    {
        if (g_Flow.inline_mode || has_bad_clause_)
            return Refuse();
        const bool goes_on = !condition_ || condition_->IsTrue() == goes_on_when_;
        if (ErrorPending())
            return;
        if (role_ == Role::Closer && goes_on)
            GoBackToOpener();
        else if (role_ == Role::Opener && !goes_on)
            JumpTo(CurrentLine().link + 1);
    }

private:
    // The opener that has run before is run here, as the step would run it next: one without a condition of its own
    // is only passed, and the test of one with a condition is made here, as its record.
    static void GoBackToOpener()
    {
        const int opener = CurrentLine().link;
        const ProgramLine& line = ProgramLineAt(opener);
        if (!IsInProgram(opener) || !line.statement || !MayPassRecordsInPlace())
            return JumpTo(opener);
        const Statement& statement = *line.statement;
        if (typeid(statement) != typeid(LoopEnd) || !static_cast<const LoopEnd&>(statement).IsReadOpener())
            return RunRecordInPlace(opener);
        const LoopEnd& loop = static_cast<const LoopEnd&>(statement);
        NoteRecordBegun(line, opener);
        if (!loop.condition_)
            return JumpTo(opener + 1);
        g_CurrentLineIndex = opener;
        g_NextLineIndex = opener + 1;
        g_Flow.arrived_from_branch_test = std::exchange(g_Flow.branch_test_jumped, false);
        const bool goes_on = loop.condition_->IsTrue() == loop.goes_on_when_;
        if (!goes_on && !ErrorPending())
            JumpTo(line.link + 1);
    }

    // An opener whose clause was read, which runs as Run runs it where the run is not inline.
    bool IsReadOpener() const { return role_ == Role::Opener && !has_bad_clause_; }

    void Refuse() const
    {
        if (!RefuseInSingleLineIf(keyword_))
            SetInterpreterError("Expected WHILE or UNTIL after " + std::string(keyword_));
    }

    std::string_view keyword_;
    Role role_;
    std::optional<Condition> condition_;
    bool goes_on_when_ = true;
    bool has_bad_clause_ = false;
};

// Below this, integers and their sums with a step below it are exact as floats.
constexpr int64_t kExactStepBound = int64_t{1} << 52;

bool IsWithinLimit(double value, const ForRecord& loop)
{
    return loop.step < 0 ? value >= loop.limit : value <= loop.limit;
}

// The number of open loops up to and including the variable's; 0 when the running routine has none with it.
size_t DepthOfLoop(const VariableRef& variable)
{
    for (size_t depth = g_Flow.for_stack.size(); depth > ForStackFloor(); --depth) {
        if (g_Flow.for_stack[depth - 1].variable == variable)
            return depth;
    }
    return 0;
}

// NEXT [variable]
class Next final : public Statement {
public:
    Next()
    {
        if (!AtStatementEnd())
            variable_ = Parser().ParseTarget();
        if (!AtStatementEnd())
            syntax_error_ = SyntaxErrorHere();
        // With nothing kept for the program's places, every NEXT takes the general way, which the tests compare.
        if (variable_ && syntax_error_.empty() && !KeptFactsOff())
            counter_ = variable_->Scalar();
    }

    // The innermost loop's own counter, named, as it nearly always is: found by its symbol and stepped with no test
    // of the rest; anything else takes the general way.
    void Run() const override
    {
        std::vector<ForRecord>& stack = g_Flow.for_stack;
        if (Variable* named = counter_ ? FindVariable(*counter_) : nullptr;
            named && !g_Flow.inline_mode && stack.size() > ForStackFloor() && stack.back().variable.IsScalar(*named))
            [[likely]]
            return Step(named->value, stack.back(), stack);
        RunGenerally();
    }

private:
    static void Step(SimVar& counter, const ForRecord& loop, std::vector<ForRecord>& stack)
    {
        const bool exact = counter.integer > -kExactStepBound && counter.integer < kExactStepBound;
        if (counter.IsInteger() && loop.whole_step != 0 && exact)
            counter.integer += loop.whole_step;
        else
            counter.SetNumber(counter.AsNumber() + loop.step);
        if (IsWithinLimit(counter.AsNumber(), loop))
            JumpTo(loop.body_line);
        else
            stack.pop_back();
    }

    // Out of line, so that the short way keeps no registers for it.
    [[gnu::noinline]] void RunGenerally() const
    {
        std::vector<ForRecord>& stack = g_Flow.for_stack;
        if (RefuseInSingleLineIf("NEXT") || !Require(stack.begin() + ForStackFloor() < stack.end(), kNextWithoutFor))
            return;
        // The innermost loop's own variable, as it nearly always is, needs no search.
        const Variable* named = variable_ ? variable_->ExistingScalar() : nullptr;
        const bool is_innermost = named && syntax_error_.empty() && stack.back().variable.IsScalar(*named);
        if (variable_ && !is_innermost && !DropInnerLoops())
            return;
        const ForRecord& loop = stack.back();
        SimVar* counter = is_innermost ? &const_cast<Variable*>(named)->value : loop.variable.Get();
        if (!counter)
            return;
        const bool exact = counter->integer > -kExactStepBound && counter->integer < kExactStepBound;
        if (counter->IsInteger() && loop.whole_step != 0 && exact)
            counter->integer += loop.whole_step;
        else
            counter->SetNumber(counter->AsNumber() + loop.step);
        if (IsWithinLimit(counter->AsNumber(), loop))
            JumpTo(loop.body_line);
        else
            stack.pop_back();
    }

    bool DropInnerLoops() const
    {
        const VariableRef variable = variable_->Resolve();
        if (!Require(syntax_error_.empty(), syntax_error_))
            return false;
        if (g_Flow.for_stack.back().variable == variable) // the innermost loop's, as it nearly always is
            return true;
        const size_t depth = DepthOfLoop(variable);
        if (depth > 0)
            TruncateForStack(depth);
        return Require(depth > 0, kNextWithoutFor);
    }

    std::unique_ptr<Target> variable_;
    std::string syntax_error_;
    const Symbol* counter_ = nullptr;
};

// Jumps to the loop's closing statement, or past it.
bool JumpToLoopEnd(int opener, int beyond, std::string_view outside)
{
    if (!Require(opener != 0, outside))
        return false;
    JumpTo(ProgramLineAt(opener).link + beyond);
    return true;
}

void ExitDo()
{
    JumpToLoopEnd(CurrentLine().enclosing_do, 1, "EXIT DO outside a DO loop");
}

void ExitFor()
{
    if (JumpToLoopEnd(CurrentLine().enclosing_for, 1, "EXIT FOR outside a FOR loop") &&
        g_Flow.for_stack.size() > ForStackFloor())
        g_Flow.for_stack.pop_back();
}

void ContinueDo()
{
    JumpToLoopEnd(CurrentLine().enclosing_do, 0, "CONTINUE DO outside a DO loop");
}

void ContinueFor()
{
    JumpToLoopEnd(CurrentLine().enclosing_for, 0, "CONTINUE FOR outside a FOR loop");
}

StatementPtr CompileDoOrLoop(std::string_view keyword, LoopEnd::Role role)
{
    auto statement = std::make_unique<LoopEnd>(keyword, role);
    statement->ReadClause();
    return statement;
}

} // namespace

StatementPtr CompileDo()
{
    return CompileDoOrLoop("DO", LoopEnd::Role::Opener);
}

StatementPtr CompileLoop()
{
    return CompileDoOrLoop("LOOP", LoopEnd::Role::Closer);
}

StatementPtr CompileWhile()
{
    auto statement = std::make_unique<LoopEnd>("WHILE", LoopEnd::Role::Opener);
    statement->ReadCondition(true);
    return statement;
}

StatementPtr CompileWend()
{
    return std::make_unique<LoopEnd>("WEND", LoopEnd::Role::Closer);
}

// Sets the counter going, or passes over the loop when it is not to run at all. Does nothing after an error.
void OpenLoop(ForRecord loop, double start)
{
    if (std::abs(loop.step) < static_cast<double>(kExactStepBound) && loop.step == std::trunc(loop.step))
        loop.whole_step = static_cast<int64_t>(loop.step);
    AssignVariable(loop.variable, FloatValue(start));
    if (ErrorPending())
        return;

    // A loop that was left by a jump and is entered again takes its own place, and that of the loops opened since.
    if (const size_t depth = DepthOfLoop(loop.variable))
        TruncateForStack(depth - 1);
    if (!IsWithinLimit(loop.variable.Read()->AsNumber(), loop))
        JumpTo(CurrentLine().link + 1);
    else if (Require(g_Flow.for_stack.size() < kMaxOpenForLoops, "FOR loops nested too deeply"))
        g_Flow.for_stack.push_back(loop);
}

constexpr std::string_view kForNeedsNumber = "FOR needs a numeric variable";

// FOR variable = start TO limit [STEP step]
void StmtFor()
{
    if (RefuseInSingleLineIf("FOR"))
        return;
    ForRecord loop{.variable = ScanVariableForWrite(), .body_line = g_CurrentLineIndex + 1};
    RaiseUnless(!loop.variable.IsString(), kForNeedsNumber);
    ReadText("=");
    const double start = EvalNumber();
    ReadKeyword("TO", "Expected TO");
    loop.limit = EvalNumber();
    loop.step = AcceptKeyword("STEP") ? EvalNumber() : 1;
    ReportLeftoverText();
    OpenLoop(loop, start);
}

// A FOR of that very form is read once; any other is read as it runs, so that its error arises where the reading
// finds it. Each part is worked out as StmtFor does it.
class For final : public Statement {
public:
    For() : arguments_(SourcePosition::Here()) { is_read_ = Read(); }

    void Run() const override
    {
        if (!is_read_) {
            arguments_.ResumeScan();
            return StmtFor();
        }
        if (RefuseInSingleLineIf("FOR"))
            return;
        ForRecord loop{.variable = MayEvaluate() ? target_->Resolve() : VariableRef(),
                       .body_line = g_CurrentLineIndex + 1};
        RaiseUnless(!loop.variable.IsString(), kForNeedsNumber);
        const double start = Number(*start_);
        loop.limit = Number(*limit_);
        loop.step = step_ ? Number(*step_) : 1;
        OpenLoop(loop, start);
    }

private:
    bool Read()
    {
        SkipBlanks();
        target_ = Parser().ParseTarget();
        if (!AcceptText("="))
            return false;
        SkipBlanks();
        start_ = Parser().ParseExpression();
        if (!AcceptKeyword("TO"))
            return false;
        SkipBlanks();
        limit_ = Parser().ParseExpression();
        if (AcceptKeyword("STEP")) {
            SkipBlanks();
            step_ = Parser().ParseExpression();
        }
        return AtStatementEnd();
    }

    static bool MayEvaluate() { return !ErrorPending() && CheckStackRoom(); }

    static double Number(const Expression& expression)
    {
        InterpValue value;
        if (MayEvaluate())
            expression.EvaluateInto(value);
        return ExpectNumberValue(value) ? value.number : 0;
    }

    SourcePosition arguments_;
    bool is_read_ = false;
    std::unique_ptr<Target> target_;
    ExpressionPtr start_;
    ExpressionPtr limit_;
    ExpressionPtr step_;
};

StatementPtr CompileFor()
{
    return std::make_unique<For>();
}

StatementPtr CompileNext()
{
    return std::make_unique<Next>();
}

// EXIT DO | FOR | SUB | FUNCTION
StatementPtr CompileExit()
{
    const std::string what = ToUpperName(GetRestOfStatement());
    if (what == "DO")
        return MakeAction<ExitDo>();
    if (what == "FOR")
        return MakeAction<ExitFor>();
    if (what == "SUB" || what == "FUNCTION")
        return MakeAction<StmtEndSub>();
    return MakeRefusal("Use EXIT DO, EXIT FOR, EXIT SUB or EXIT FUNCTION");
}

// CONTINUE DO | FOR
StatementPtr CompileContinue()
{
    const std::string what = ToUpperName(GetRestOfStatement());
    if (what == "DO")
        return MakeAction<ContinueDo>();
    if (what == "FOR")
        return MakeAction<ContinueFor>();
    return MakeRefusal("Use CONTINUE DO or CONTINUE FOR");
}

} // namespace host
