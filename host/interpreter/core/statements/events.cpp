// Statements about what happens between statements: keys, the software interrupt, errors and waiting.
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/expressions/references.h"
#include "host/interpreter/core/run/calls.h"
#include "host/interpreter/core/run/execution.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/run/interrupts.h"
#include "host/interpreter/core/run/keyboard_interrupts.h"
#include "host/interpreter/core/statements/handlers.h"
#include "host/interpreter/core/subcommands.h"

namespace host {
namespace {

constexpr std::string_view kOnKeyUsage = "Use ON KEY target, ON KEY 0, or ON KEY ascii, target";

InterruptFlag g_software;
InterruptFlag g_key_code;
// 0 while no key is watched, which is why OnKeyCode accepts codes from 1 up.
char16_t g_watched_key = 0;
// Empty while no routine is set.
std::string g_any_key_routine;

// Drops the routines, pending requests and queued PS2 codes. g_KeyBuffer is not touched here.
const RunReset kReset{[] {
    g_software = {};
    g_key_code = {};
    g_watched_key = 0;
    g_any_key_routine.clear();
    g_OnPs2Routine.clear();
    g_Ps2Queue.clear();
}};

// Takes the first matching key out of the buffer, wherever it stands, and leaves the others in
// order. While a press is pending no more are taken: with A watched, "xAA" becomes "xA", and the
// second A waits until the first has been served.
void TakeWatchedKey(int64_t)
{
    const size_t at = g_watched_key != 0 && !g_key_code.pending ? g_KeyBuffer.find(g_watched_key) : kNotFound;
    if (at != kNotFound) {
        g_KeyBuffer.erase(at, 1);
        g_key_code.pending = true;
    }
}

// Needs a queued code, which the condition of kPs2 checks. One code is taken for each interrupt,
// and g_Ps2Value holds it for the routine.
std::string TakePs2Code()
{
    g_Ps2Value = g_Ps2Queue.front();
    g_Ps2Queue.pop_front();
    return g_OnPs2Routine;
}

const BackgroundService kKeyService{ServiceOrder::KeyCode, TakeWatchedKey};
const InterruptSource kSoftware{InterruptPriority::Software, g_software};
const InterruptSource kKeyCode{InterruptPriority::KeyCode, g_key_code};
const InterruptSource kPs2{InterruptPriority::Ps2, [] { return !g_OnPs2Routine.empty() && !g_Ps2Queue.empty(); },
                           TakePs2Code};

// The key stays in the buffer, so the routine is entered again and again until the program has read it.
const InterruptSource kAnyKey{InterruptPriority::AnyKey,
                              [] { return !g_any_key_routine.empty() && !g_KeyBuffer.empty(); },
                              [] { return g_any_key_routine; }};

// A SUB or a label, or 0 for none.
std::string ScanRoutineOrZero(std::string_view not_zero)
{
    // The name is tried first, so a variable that holds 0 is read as a routine name, not as the
    // number. An empty result means that the interrupt is turned off.
    std::string name = ScanName();
    if (name.empty())
        RaiseUnless(EvalInteger() == 0, not_zero);
    else
        RaiseUnless(IsSubOrLabel(name), "Interrupt routine " + name + " not found");
    return name;
}

// ON PS2 target | 0
void OnPs2()
{
    const std::string routine = ScanRoutineOrZero("Syntax error");
    // Stored only once the whole statement has been read, so trailing text leaves the earlier
    // routine in place.
    if (ExpectStatementEnd())
        g_OnPs2Routine = routine;
}

// ON KEY code, target | 0
void OnKeyCode(int64_t code)
{
    if (!ExpectCommaOrError(kOnKeyUsage) || !Require(code >= 1 && code <= 255, "ON KEY: the key code must be 1 to 255"))
        return;
    const std::string routine = ScanRoutineOrZero("ON KEY: the interrupt SUB or label is missing");
    if (ExpectStatementEnd()) {
        g_key_code.routine = routine;
        g_watched_key = routine.empty() ? 0 : static_cast<char16_t>(code);
    }
}

// ON KEY target | 0 | code, target
void OnKey()
{
    const size_t start = g_StatementText.position;
    // Only a lone SUB or label name is the any-key form. Otherwise the scan starts again and reads
    // a number: ON KEY 65, Pressed gives 65 with text left over and goes to OnKeyCode, while ON
    // KEY 0 ends there and clears the routine.
    if (const std::string name = ScanName(); AtStatementEnd() && IsSubOrLabel(name)) {
        g_any_key_routine = name;
        return;
    }
    g_StatementText.position = start;
    const int64_t code = EvalInteger();
    if (!AtStatementEnd())
        OnKeyCode(code);
    else if (Require(code == 0, kOnKeyUsage))
        g_any_key_routine.clear();
}

// Used by IGNORE and SKIP as well as CLEAR, so that an older error is not taken for a new one.
// ABORT keeps the last error.
void ForgetLastError()
{
    g_OnErrorState.error_number = 0;
    g_OnErrorState.error_message.clear();
}

// Each of the three modes sets both ignore and skip_count, so no earlier mode stays in force
// beside the new one.
void OnErrorAbort()
{
    g_OnErrorState.ignore = false;
    g_OnErrorState.skip_count = 0;
    NoteOnErrorCounting();
}

void OnErrorIgnore()
{
    g_OnErrorState.ignore = true;
    g_OnErrorState.skip_count = 0;
    NoteOnErrorCounting();
    ForgetLastError();
}

void OnErrorSkip()
{
    const int64_t count = AtStatementEnd() ? 1 : EvalInteger();
    // A count that fails to evaluate leaves the former mode unchanged.
    if (ErrorPending())
        return;
    g_OnErrorState.ignore = false;
    g_OnErrorState.skip_count = count;
    // The call depth at which SKIP ran is kept along with the count.
    g_OnErrorState.skip_depth = g_FunctionDepth;
    g_OnErrorState.skip_just_set = true;
    NoteOnErrorCounting();
    ForgetLastError();
}

// ON ERROR ABORT | IGNORE | SKIP [n] | CLEAR
void OnError()
{
    static constexpr Subcommand kModes[] = {
        {"ABORT", OnErrorAbort}, {"IGNORE", OnErrorIgnore}, {"SKIP", OnErrorSkip}, {"CLEAR", ForgetLastError}};
    DispatchSubcommand(kModes, "Use ON ERROR ABORT, IGNORE, SKIP [n] or CLEAR");
    ReportLeftoverText();
}

// ON PS2, ON KEY or ON ERROR: read at each run, after the words that name the form.
class OnEvent final : public Statement {
public:
    // The form is a row of the static table in CompileOn, so the reference stays valid for as long
    // as the statement exists.
    explicit OnEvent(const Subcommand& form) : form_(form), arguments_(SourcePosition::Here()) {}

    void Run() const override
    {
        arguments_.ResumeScan();
        form_.run();
        NoteSlowWork();
    }

private:
    const Subcommand& form_;
    SourcePosition arguments_;
};

} // namespace

StatementPtr CompileOn()
{
    static constexpr Subcommand kForms[] = {{"PS2", OnPs2}, {"KEY", OnKey}, {"ERROR", OnError}};
    // The event words are tried first; any other text after ON is left to CompileOnJump.
    if (const Subcommand* form = AcceptRow(kForms))
        return std::make_unique<OnEvent>(*form);
    return CompileOnJump();
}

// INTERRUPT [target | 0]
void StmtInterrupt()
{
    if (AtStatementEnd()) {
        // Only marks the request. The routine is entered later, through kSoftware, not from inside
        // this statement.
        g_software.pending = true;
        return;
    }
    const bool removes = AcceptText("0");
    const std::string routine = removes ? "" : ScanName();
    // Replacing the whole flag also drops a request that has not been served yet.
    if (ExpectStatementEnd() && Require(removes || IsSubOrLabel(routine), "Cannot find label"))
        g_software = {routine};
}

// A label routine returns by jumping to the saved index, which is read before the return state is
// restored. An interrupt SUB ends as at END SUB, but only from its own call: in a SUB that it has
// called, IRETURN is an error.
void StmtIreturn()
{
    if (g_Interrupted && g_Interrupted->label_return_index) {
        JumpTo(*g_Interrupted->label_return_index);
        RestoreInterruptReturnState();
    } else if (g_Interrupted && g_ScopeLevel > 0 && g_ScopeTable[g_ScopeLevel].call_kind == CallKind::Interrupt) {
        StmtEndSub();
    } else {
        SetInterpreterError("IRETURN without an interrupt");
    }
}

// ERROR [message$]
void StmtError()
{
    SetInterpreterError(AtStatementEnd() ? "Error" : EvalUtf8String());
}

// PAUSE milliseconds
void StmtPause()
{
    const double milliseconds = EvalNumber();
    // The cap of 2 to the power 62 keeps a huge number, such as 1e30, within 64 bits when it is
    // rounded.
    if (ExpectStatementEnd() && Require(milliseconds >= 0, kOutOfBounds))
        SleepRun(RoundHalfAway(std::min(milliseconds, 0x1p62)));
}

} // namespace host
