/*
 * Checks the whole program without running it and reports the problems in the editor and in a
 * dialog. CheckWholeProgram gathers problems from several passes into g_CheckProblems, sorts them
 * by line and marks the lines. ShowCheckReport shows that list, so it must come after a check.
 * CheckProgramCommand joins the two for the user's Check command.
 */
#include "host/interpreter/check/checker.h"

#include "common/text/encoding.h"
#include "host/interpreter/check/console_keys.h"
#include "host/interpreter/check/statement_check.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/program/preparation.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/text/source_line.h"

namespace host {
namespace {

constexpr size_t kMaxProblems = 200;
constexpr size_t kMaxListedProblems = 15;
constexpr std::string_view kDialogTitle = "Quillon - Check";

void CheckBlockStructure()
{
    // The flag is set for the pre-scan alone, and the interpreter error is cleared afterwards so
    // that none is left over from the check.
    g_CheckMode = true;
    PrescanProgram();
    g_CheckMode = false;
    ClearInterpreterError();
}

void CheckStatements(CheckPurpose purpose)
{
    const ProgramDeclarations declarations = CollectDeclarations();
    StartStatementCheck();
    bool in_type_block = false;
    // Problems from the earlier passes count towards the limit too. It is tested before each line,
    // so once it is reached no further statement is checked.
    for (int index = 1; index <= g_LineCount && g_CheckProblems.size() < kMaxProblems; ++index) {
        const ProgramLine& record = g_ProgramLines[index];
        const std::string text = common::ToUtf8(record.text);
        // Found by its words, since the pre-scan links nothing after the first problem that it meets.
        std::string_view rest = text;
        const std::string_view keyword = source::TakeName(rest);
        // TYPE without a name after it does not open a block and is checked as an ordinary
        // statement.
        const bool opens_type = source::IsOneOf(keyword, "TYPE") && !source::NameAt(rest, 0).empty();
        // The TYPE line, the members and END TYPE all skip the statement check. "TYPE point" sets
        // in_type_block, the members keep it set, and END TYPE clears it.
        if (!in_type_block && !opens_type)
            CheckStatementLine(text, record.source_line, declarations, purpose);
        else
            in_type_block = !(source::IsOneOf(keyword, "END") && source::StartsWithWord(rest, "TYPE"));
    }
}

std::string ListProblems()
{
    std::string list;
    for (const CheckProblem& problem :
         std::span(g_CheckProblems).first(std::min(g_CheckProblems.size(), kMaxListedProblems)))
        list += FormatLineLabel(problem.source_line) + ":  " + problem.message + "\n";
    if (g_CheckProblems.size() > kMaxListedProblems)
        list += "... and " + std::to_string(g_CheckProblems.size() - kMaxListedProblems) + " more\n";
    return list;
}

} // namespace

int CheckWholeProgram(CheckPurpose purpose)
{
    g_CheckProblems.clear();
    const std::string program = GetEditorText();
    PrepareProgramText(program);
    for (const auto& [line, message] : g_PreparedProblems)
        AddCheckProblem(line, message);
    // What Check and Deploy would then refuse to type into the board.
    if (purpose == CheckPurpose::Deployment) {
        // Searches the editor's text as typed, not the prepared lines.
        for (const KeyInProgram& key : FindKeysInProgram(program, kMaxProblems))
            AddCheckProblem(key.line, key.message);
    }
    CheckBlockStructure();
    CheckStatements(purpose);
    // Stable, so problems on one line stay in the order in which the passes found them.
    // ShowCheckReport relies on the first entry being the topmost line.
    std::ranges::stable_sort(g_CheckProblems, {}, &CheckProblem::source_line);

    // The marks of the previous check go before the new ones are set, even when nothing was found.
    ClearErrorMarks();
    for (const CheckProblem& problem : g_CheckProblems)
        MarkErrorLine(problem.source_line);
    return static_cast<int>(g_CheckProblems.size());
}

// The result tells whether a run may go on: yes without problems or when the user chooses to run
// anyway, otherwise no.
bool ShowCheckReport(bool ask_run_anyway)
{
    if (g_CheckProblems.empty())
        return true;
    const std::string count = std::to_string(g_CheckProblems.size()) + " problem(s) found";
    ShowSourceLine(g_CheckProblems.front().source_line);
    SetStatusText(count + " - marked with a red ! in the code");
    if (ask_run_anyway)
        return ShowMessageDialog(kDialogTitle, count + " before running:\n\n" + ListProblems() + "\nRun anyway?",
                                 DialogButtons::YesNo) == DialogAnswer::Yes;
    ShowMessageDialog(kDialogTitle, count + ":\n\n" + ListProblems());
    return false;
}

void CheckProgramCommand()
{
    // The check prepares and pre-scans the program in the interpreter's own globals, so it must
    // not start while a program or a statement is using them.
    if (IsProgramRunning() || IsStatementExecuting())
        return SetStatusText("Stop the program before checking it");
    RescanProgram();
    if (CheckWholeProgram() > 0) {
        ShowCheckReport(false);
        return;
    }
    SetStatusText("Check: no problems found");
    ShowMessageDialog(kDialogTitle, "No problems found.");
}

} // namespace host
