// The statements that call and end routines, and the definitions that the flow of control passes over.
#include "common/text/encoding.h"
#include "host/interpreter/core/expressions/parser.h"
#include "host/interpreter/core/run/flow_state.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/core/statements/handlers.h"

namespace host {
namespace {

// END SUB or END FUNCTION.
class RoutineEnd final : public Statement {
public:
    RoutineEnd() { ends_routine_ = true; }
    void Run() const override { StmtEndSub(); }
};

// The body runs in the ordinary loop of the run. A FUNCTION may be called this way too, and its result is dropped.
class SubCall : public Statement {
public:
    SubCall(std::shared_ptr<Routine> routine, ArgumentList arguments)
        : routine_(std::move(routine)), arguments_(std::move(arguments))
    {
    }

    // The call made with the arguments' records.
    void Run() const override
    {
        const BorrowedRecords<CallArgument> arguments(arguments_.size());
        const CallKind kind = routine_->is_function ? CallKind::Function : CallKind::Sub;
        if (EvaluateArguments(arguments_, arguments) &&
            EnterSubCall(*routine_, arguments, kind, g_CurrentLineIndex + 1))
            JumpTo(routine_->header + 1);
    }

protected:
    std::shared_ptr<Routine> routine_;
    ArgumentList arguments_;
};

// A call whose arguments AreNumberForms, made from their numbers where it can be, and with the records otherwise.
class NumbersSubCall final : public SubCall {
public:
    using SubCall::SubCall;

    void Run() const override
    {
        if (!CallSubWithNumbers(*routine_, arguments_, routine_->is_function ? CallKind::Function : CallKind::Sub))
            SubCall::Run();
    }
};

void EndProgram()
{
    EndRun(RunEnd::Finished, "Program ended (END)");
}

} // namespace

// CALL name [arguments]
StatementPtr CompileCall()
{
    const std::string name = ScanName();
    const auto routine = g_SubTable.find(name);
    return routine != g_SubTable.end() ? CompileSubCall(routine->second) : MakeRefusal("Unknown SUB " + name);
}

StatementPtr CompileSubCall(std::shared_ptr<Routine> routine)
{
    ArgumentList arguments = Parser().ParseSubArguments();
    if (AreNumberForms(arguments))
        return std::make_unique<NumbersSubCall>(std::move(routine), std::move(arguments));
    return std::make_unique<SubCall>(std::move(routine), std::move(arguments));
}

// END [SUB | FUNCTION]
StatementPtr CompileEnd()
{
    const std::string what = ToUpperName(GetRestOfStatement());
    if (what.empty())
        return MakeAction<EndProgram>();
    if (what == "SUB" || what == "FUNCTION")
        return std::make_unique<RoutineEnd>();
    return MakeRefusal("END " + common::ToUtf8(GetRestOfStatement()) + " is not supported");
}

void PassOverRoutine(std::string_view keyword)
{
    if (!RefuseInSingleLineIf(keyword))
        JumpTo(CurrentLine().link + 1);
}

void PassOverType()
{
    if (Require(CurrentLine().link > g_CurrentLineIndex, "TYPE can only be used in a program (TYPE name ... END TYPE)"))
        JumpTo(CurrentLine().link + 1);
}

} // namespace host
