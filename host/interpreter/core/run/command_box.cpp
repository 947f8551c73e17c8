/*
 * Runs one typed line against the live state of the interpreter. The line is echoed, offered to
 * the core's prompt handler, and then sorted by its first name into an expression to print, a flow
 * keyword to refuse or a statement to run. The statement borrows the program's position, run state
 * and flow flags, so these are saved before it and put back after it. When it calls a SUB, the
 * body is stepped here record by record until the scope level falls back to where it began.
 */
#include "host/interpreter/core/run/command_box.h"

#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/devices/models/board_keywords.h"
#include "host/devices/models/boot_mode.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/run/execution.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/core/statements/dispatcher.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/functions/function_table.h"
#include "platform/clock.h"

#include <utility>

namespace host {
namespace {

// A SUB called from the command box runs while the windows wait, so it is held to a number of lines, and to a time
// that its pauses count towards.
constexpr int64_t kMostSubLines = 2'000'000;
constexpr int64_t kMostSubMs = 2000;

// What needs the program around it.
constexpr std::string_view kFlowKeywords[] = {
    "FOR",     "NEXT",     "DO",   "LOOP",  "WHILE",    "WEND",  "SELECT", "CASE",   "GOTO",
    "GOSUB",   "RETURN",   "EXIT", "SUB",   "FUNCTION", "END",   "ELSE",   "ELSEIF", "ENDIF",
    "IRETURN", "CONTINUE", "DATA", "INPUT", "LINE",     "PAUSE", "STATIC", "LOCAL",
};

bool IsFlowKeyword(std::string_view keyword)
{
    return std::ranges::count(kFlowKeywords, keyword) > 0;
}

// A call such as Blink 3 has no equals sign and no known command name, so without this test
// IsExpressionToPrint would turn it into PRINT Blink 3.
bool IsSub(const std::string& name)
{
    return IsRoutineName(name) && !IsFunctionName(name);
}

bool IsKnownCommand(const std::string& keyword)
{
    return IsHostCommand(keyword) || g_BoardCommands.contains(keyword);
}

// A bare expression is printed; an assignment or a command is run.
bool IsExpressionToPrint(const std::string& keyword, std::u16string_view rest)
{
    // For X(2) = 5 the rest is (2) = 5, which counts as an assignment; for X(2) + 1 it holds no
    // equals sign, so the line is printed.
    const bool assigns = rest.starts_with(u'=') || (rest.starts_with(u'(') && rest.find(u'=') != rest.npos);
    if (!IsKnownCommand(keyword))
        return !assigns;
    // A name that is both, such as FRAME or PIN, is the function only when its bracket follows: FRAME CLEAR is run.
    return IsHostFunction(keyword) && rest.starts_with(u'(') && rest.find(u'=') == rest.npos;
}

// The member initialisers take the snapshot at construction, so the object must be made before any
// of these globals changes. The stacks are kept as depths, not copies: Restore drops entries that
// were added since, but can't bring back removed ones.
struct PositionState {
    int current_line = g_CurrentLineIndex;
    int next_line = g_NextLineIndex;
    RunState run_state = g_RunState;
    bool branch_test_jumped = g_Flow.branch_test_jumped;
    bool arrived_from_branch_test = g_Flow.arrived_from_branch_test;
    bool inline_mode = g_Flow.inline_mode;
    bool jumped = g_Flow.jumped;
    size_t for_depth = g_Flow.for_stack.size();
    size_t gosub_depth = g_Flow.gosub_stack.size();
    size_t select_depth = g_Flow.select_stack.size();
    int scope_level = g_ScopeLevel;

    void Restore() const
    {
        // A command that ended the run has the last word: putting the old state back would bring
        // that run to life again.
        if (IsRunActive())
            g_RunState = run_state;
        g_CurrentLineIndex = current_line;
        g_NextLineIndex = next_line;
        g_Flow.branch_test_jumped = branch_test_jumped;
        g_Flow.arrived_from_branch_test = arrived_from_branch_test;
        g_Flow.inline_mode = inline_mode;
        g_Flow.jumped = jumped;
        TruncateForStack(for_depth);
        g_Flow.gosub_stack.resize(std::min(g_Flow.gosub_stack.size(), gosub_depth));
        g_Flow.select_stack.resize(std::min(g_Flow.select_stack.size(), select_depth));
    }
};

// The body of a SUB that the line called, to its END SUB, without events: a PAUSE in it sleeps here.
void RunCalledSub(int saved_level)
{
    const int64_t deadline = platform::ElapsedMilliseconds() + kMostSubMs;
    // The call has already raised the scope level, so the loop lasts until the routine is left and
    // the level is back at saved_level.
    for (int64_t count = 0; !ErrorPending() && IsRunActive() && g_ScopeLevel > saved_level;) {
        g_CurrentLineIndex = g_NextLineIndex;
        if (!Require(IsInProgram(g_CurrentLineIndex), "SUB has no END SUB"))
            return;
        ExecuteCurrentLine();
        if (ErrorPending() || !IsRunActive())
            return;
        if (g_RunState == RunState::WaitingForInput)
            return SetInterpreterError("INPUT can't be used in the command box");
        if (g_RunState == RunState::Sleeping) {
            // A long PAUSE is cut at the deadline: in a SUB that began at 0 ms, PAUSE 5000 wakes
            // at 2000, and the check below raises the error.
            while (platform::ElapsedMilliseconds() < std::min(g_PauseWake, deadline))
                platform::SleepMilliseconds(1);
            g_RunState = RunState::Running;
        }
        // The scope is tested first, so that a SUB that has just returned isn't reported as too
        // long, even if its last line passed the deadline.
        if (g_ScopeLevel > saved_level &&
            !Require(++count <= kMostSubLines && platform::ElapsedMilliseconds() < deadline,
                     "The command ran for too long and was stopped"))
            return;
    }
}

void ExecuteTyped(std::u16string_view statement)
{
    const PositionState saved;
    g_AtCommandPrompt = true;
    // Typed while a program runs on the core, it runs here beside that run, which it may end.
    g_PromptCommandTyped = !IsProgramRunning();
    // A Sleeping state left from the program's own PAUSE would make RunCalledSub wait for that
    // PAUSE after the first line of the SUB.
    if (g_RunState == RunState::Stopped || g_RunState == RunState::Sleeping)
        g_RunState = RunState::Running;
    NoteRunChanged();
    ClearInterpreterError();
    g_CurrentLineIndex = 0;
    g_NextLineIndex = 1;
    g_Flow.branch_test_jumped = false;
    g_Flow.arrived_from_branch_test = false;
    g_Flow.inline_mode = true;

    ExecuteStatement(statement);
    // The records of a SUB's body are ordinary program lines that may open blocks, so inline mode
    // has to be off before they run.
    g_Flow.inline_mode = false;
    if (!ErrorPending() && g_ScopeLevel > saved.scope_level && IsRunActive())
        RunCalledSub(saved.scope_level);

    // An error leaves the SUB's scopes open. They are closed while the error is still pending,
    // since it is cleared below.
    if (ErrorPending())
        CloseScopesAbove(saved.scope_level);
    // Text that the statement printed has to come out ahead of its error message.
    FlushPendingConsoleText();
    if (ErrorPending()) {
        ConsolePrint("Error: " + g_InterpError.message);
        ClearInterpreterError();
    }
    // Read before the flag is cleared, as it chooses how things are put back. With no program
    // running, the state becomes Stopped whatever the statement left; otherwise Restore unwinds
    // the flags and stacks too.
    const bool was_stopped = g_PromptCommandTyped;
    g_AtCommandPrompt = false;
    g_PromptCommandTyped = false;
    if (was_stopped)
        g_RunState = RunState::Stopped;
    else
        saved.Restore();
    if (was_stopped) {
        g_CurrentLineIndex = saved.current_line;
        g_NextLineIndex = saved.next_line;
    }
    NoteRunChanged();
    RefreshProgramViews();
}

} // namespace

std::string MaskSecrets(std::string_view line)
{
    // OPTION WIFI "ssid", "password" and WEB CONNECT "ssid", "password": the text after the first comma.
    const std::string upper = common::UpperCase(line);
    const std::string_view words = common::TrimLeft(upper);
    const bool has_password = words.starts_with("OPTION WIFI") || words.starts_with("WEB CONNECT");
    const size_t comma = line.find(',');
    if (!has_password || comma == line.npos)
        return {};
    // OPTION WIFI "home", "abc" comes back as OPTION WIFI "home", "********". The mask has a fixed
    // width, so it doesn't give away the length of the text.
    return std::string(line.substr(0, comma)) + ", \"********\"";
}

void RunConsoleCommand(std::string_view typed)
{
    const std::string line(common::Trim(typed));
    if (line.empty())
        return;
    if (g_RunState == RunState::WaitingForInput)
        return SetStatusText("The program is waiting for INPUT - answer it in the console first");
    if (g_BootselMode)
        return SetStatusText("The Zedu is in BOOTSEL mode (Kestrel is not running): use Reset or Copy UF2 File in the "
                             "Zedu Device window");
    RevealConsoleWindow();
    FlushPendingConsoleText();
    // Only the echo is masked; the statement is still built from the line as typed.
    const std::string masked = MaskSecrets(line);
    ConsolePrint("> " + (masked.empty() ? line : masked));
    if (HandleCorePromptCommand(line))
        return;

    std::u16string statement = common::ToUtf16(line);
    std::string keyword;
    std::u16string_view rest;
    {
        ScannerGuard guard(statement);
        keyword = AcceptText("?") ? "PRINT" : ScanName();
        // This view points into statement, so it can't be read once PRINT has been put in front
        // below.
        rest = TrimSpaces(std::u16string_view(statement).substr(g_StatementText.position));
    }
    if (keyword != "PRINT" && !IsSub(keyword) && IsExpressionToPrint(keyword, rest)) {
        statement = u"PRINT " + statement;
        keyword = "PRINT";
    }
    if (IsFlowKeyword(keyword))
        return ConsolePrint("Error: " + keyword + " can't be used in the command box (it needs the program around it)");
    ExecuteTyped(statement);
}

} // namespace host
