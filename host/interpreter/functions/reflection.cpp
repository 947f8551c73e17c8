// Functions through which a program reaches into the interpreter: its evaluator, its routines and its last error.
#include "common/text/encoding.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/run/calls.h"
#include "host/interpreter/functions/builtins.h"

namespace host {

// EVAL(text)
void FnEval(InterpValue& result)
{
    ReadText("(");
    const std::u16string text = EvalString();
    if (!ExpectText(")"))
        return;
    const ScannerGuard guard(text);
    EvalExpression(result);
    // An EVAL that recursed without end would otherwise name itself thousands of times.
    if (!ExpectStatementEnd() && g_InterpError.message != kTooComplex)
        g_InterpError.message.insert(0, "EVAL(\"" + common::ToUtf8(text) + "\"): ");
}

// CALL(name$ [, argument ...])
void FnCall(InterpValue& result)
{
    ReadText("(");
    const std::string name = ToUpperName(TrimSpaces(EvalString()));
    std::vector<CallArgument> arguments;
    while (!ErrorPending() && AcceptText(","))
        arguments.push_back({EvalExpression()});
    if (!ExpectText(")") || !Require(IsFunctionName(name), "CALL( ): there is no FUNCTION " + name))
        return;

    const ScannerGuard guard;
    const std::shared_ptr<Routine> function = g_SubTable.find(name)->second;
    if (CallUserFunction(*function, arguments))
        result = g_FunctionResult;
}

void FnErrno(InterpValue& result)
{
    SetValueFloat(result, g_OnErrorState.error_number);
}

void FnErrmsg(InterpValue& result)
{
    SetValueString(result, g_OnErrorState.error_message);
}

} // namespace host
