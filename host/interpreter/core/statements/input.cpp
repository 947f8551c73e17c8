// INPUT from the console. The statement only shows its prompt and makes the run wait; the answer is assigned later.
#include "common/text/encoding.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/formatting.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/statements/handlers.h"
#include "host/interpreter/core/variables/variables.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/storage/file_statements.h"

#include <utility>

namespace host {
namespace {

struct WaitingInput {
    std::u16string variables; // the statement's list, as text
    bool is_line = false;
    std::string prompt_line;
    int line_index = 0;
};

WaitingInput g_waiting;

// ["prompt" ; | ,]
std::u16string ScanPrompt(bool is_line)
{
    const std::u16string question_mark = is_line ? u"" : u"? ";
    if (PeekChar() != '"')
        return question_mark;
    const InterpValue prompt = EvalExpression();
    const std::u16string text = prompt.IsString() ? prompt.text : u"";
    if (AcceptText(";"))
        return text + question_mark;
    ReadText(",", "Expected ; or , after the prompt");
    return text;
}

void InputFromConsole(bool is_line)
{
    const std::u16string prompt = ScanPrompt(is_line);
    if (!Require(!AtStatementEnd(), "INPUT needs a variable"))
        return;
    g_waiting = {
        .variables = std::u16string(GetRestOfStatement()),
        .is_line = is_line,
        .prompt_line = common::ToUtf8(std::exchange(g_ConsolePendingText, {}) + prompt),
        .line_index = g_CurrentLineIndex,
    };
    g_RunState = RunState::WaitingForInput;
    ShowInputPrompt(g_waiting.prompt_line);
    SetStatusText("Waiting for input: type it in the console and press Enter");
}

void AssignField(std::u16string_view field)
{
    const VariableRef variable = ScanVariableForWrite();
    AssignVariable(variable, variable.IsString() ? StringValue(field) : FloatValue(ParseDecimalNumber(field)));
}

// Fields that are missing are empty, and those that are left over are dropped.
void AssignFields(std::u16string_view answer)
{
    do {
        const std::u16string_view field = answer.substr(0, answer.find(u','));
        AssignField(TrimSpaces(field));
        answer.remove_prefix(std::min(field.size() + 1, answer.size()));
    } while (!ErrorPending() && AcceptText(","));
}

void Input(bool is_line)
{
    if (PeekChar() == '#')
        StmtInputFile(is_line);
    else
        InputFromConsole(is_line);
}

} // namespace

void StmtInput()
{
    Input(false);
}

void StmtLineInput()
{
    Input(true);
}

const std::string& GetInputPromptLine()
{
    return g_waiting.prompt_line;
}

void AnswerConsoleInput(std::string_view line)
{
    if (g_RunState != RunState::WaitingForInput || g_DebugPaused)
        return;
    const StatementExecution execution;
    const WaitingInput input = g_waiting; // a FUNCTION in an index may have an INPUT of its own
    const ScannerGuard guard(input.variables);
    g_RunState = RunState::Running;
    SetStatusText("Running");
    ClearInterpreterError();

    const int next_index = std::exchange(g_CurrentLineIndex, input.line_index);
    (input.is_line ? AssignField : AssignFields)(common::ToUtf16(line));
    g_CurrentLineIndex = next_index;
    if (ErrorPending() && IsRunActive())
        ReportRunError();
}

} // namespace host
