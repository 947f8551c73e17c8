/*
 * Takes a program from the editor to a running state on the host interpreter, and takes a run back
 * down to stopped. A request passes through saving and checking before an engine is chosen; the
 * host path then prepares the text, resets the run's state, prescans and sets the run going. The
 * same preparation and ahead-of-time declarations serve an idle rescan, which never sets the run
 * state. Nearly everything is shared through globals, so the order of the steps matters: records
 * must exist before the prescan, and the state becomes Running only after every early return is
 * past.
 */
#include "host/interpreter/core/run/run_control.h"

#include "common/text/split.h"
#include "host/devices/models/boot_mode.h"
#include "host/interpreter/check/checker.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/program/data_items.h"
#include "host/interpreter/core/program/preparation.h"
#include "host/interpreter/core/run/breakpoints.h"
#include "host/interpreter/core/run/deferred.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/run/interrupts.h"
#include "host/interpreter/core/run/live_edit.h"
#include "host/interpreter/core/run/run_path.h"
#include "host/interpreter/core/statements/dispatcher.h"
#include "host/interpreter/core/syntax.h"
#include "host/interpreter/core/variables/variables.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/storage/drive_paths.h"
#include "host/interpreter/text/directives.h"
#include "host/interpreter/text/name_spellings.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/text/device_scan.h"
#include "platform/clock.h"

#include <utility>

namespace host {
namespace {

// The program for which the CSUB notice was last shown.
std::string g_csub_notice_text;

// Matching is on the upper-cased line, so "Csub blink" yields BLINK. END CSUB is passed over
// because its first word is END, and a lone CSUB because it has no name to list.
std::vector<std::string> ListCsubs(std::string_view program)
{
    std::vector<std::string> names;
    for (const std::string& line : common::SplitLines(program)) {
        const std::vector<std::string> words = common::SplitWords(common::UpperCase(line));
        if (words.size() > 1 && words[0] == "CSUB")
            names.emplace_back(NameBeforeParen(words[1]));
    }
    return names;
}

void ShowCsubNotice(const std::string& program)
{
    const std::vector<std::string> names = ListCsubs(program);
    if (names.empty() || program == g_csub_notice_text)
        return;
    g_csub_notice_text = program;
    ShowMessageDialog("Quillon - CSUB",
                      "This program has a CSUB (" + common::Join(names, ", ") +
                          ").\n\n"
                          "A CSUB is ARM machine code that runs on the Zedu's own processor. A PC can't run it, "
                          "so this program runs on the Quillon interpreter (amber), not the firmware core (green).\n\n"
                          "The program runs as normal until it calls the CSUB. That call stops the run with a message, "
                          "because the interpreter can't run machine code either.\n\n"
                          "To run the CSUB, deploy the program to a real Zedu.\n\n"
                          "(This shows once for each program, and again after it is changed.)");
}

// Runs the main program's declarations ahead of time, ignoring their errors, so that the panes can show its globals
// and its pins. No FUNCTION can be called meanwhile, because nothing is running.
void PredeclareGlobals()
{
    // The global line index is itself the loop counter, since the statements executed here take
    // their position from it. It must be put back to 1 afterwards.
    for (g_CurrentLineIndex = 1; g_CurrentLineIndex <= g_LineCount; ++g_CurrentLineIndex) {
        const ProgramLine& line = CurrentLine();
        const std::string keyword = ToUpperName(std::u16string_view(line.text).substr(0, NameLength(line.text)));
        // Skips a routine's body, whose declarations are not globals. The larger of the two is
        // taken so that the scan cannot go backwards: at index 12 a link of 20 resumes at 21,
        // while a link of 0 goes on at 13.
        if (keyword == "SUB" || keyword == "FUNCTION")
            g_CurrentLineIndex = std::max(line.link, g_CurrentLineIndex);
        else if (keyword == "OPTION" || keyword == "CONST" || keyword == "DIM" || keyword == "SETPIN")
            ExecuteStatement(line.text);
        ClearInterpreterError();
    }
    for (Variable* variable : g_ScopeTable[0].variables)
        variable->predeclared = true;
    // The OPTION lines just executed have changed these, and the run must meet them again from the
    // defaults.
    g_InterpOptions = {};
    g_CurrentLineIndex = 1;
}

void ResetInterpreterState()
{
    // Level 0 holds the globals. Clearing from level 1 keeps them for a CHAIN, while the local
    // levels of the ended program still go.
    ClearVariables(g_KeepVariables ? 1 : 0);
    g_Flow = {};
    g_InterpOptions = {};
    g_OnErrorState = {};
    NoteOnErrorCounting();
    g_Interrupted.reset();
    g_DebugPaused = false;
    g_StepMode = StepMode::None;
    g_ResumeSkipIndex = -1;
    // Empties the log of stretches before the history is zeroed. The other way round, the previous
    // run's lines would be written into the new history later.
    WriteOutRunPath();
    g_RunHistory.count = 0;
    g_RunHistory.step_back_position = 0;
    ClearInterpreterError();
    if (!g_KeepVariables)
        ResetPinStates();
}

// False when the run must not start.
bool PassesCheck(const std::string& program)
{
    HighlightLine(0);
    // What the host interpreter lacks is no problem for a run that the firmware core takes.
    const CheckPurpose purpose = CheckPurposeOfRun(program);
    // A program without include lines passes with no problems, or when the report shown for them
    // returns true. One with include lines is not checked here, so the results of an earlier check
    // are removed instead.
    if (!HasIncludeLines(program))
        return CheckWholeProgram(purpose) == 0 || ShowCheckReport(true);
    g_CheckProblems.clear();
    ClearErrorMarks();
    return true;
}

void StartRun()
{
    StopConsoleMonitor("the simulation started");
    // These resets happen even if the run is then refused; those for RunStart wait until the
    // program is known to have lines.
    RunResets(ResetTime::RunRequest);
    ResetBreakOnState();
    CollectDeclarationSpellings(GetEditorText());
    if (g_BootselMode)
        return SetStatusText("The Zedu is in BOOTSEL mode: use Reset (or Copy UF2 File) in the Zedu Device window");
    if (!SaveProgramBeforeRun())
        return SetStatusText("Run cancelled: the program wasn't saved (Options > Save On Run)");

    const std::string program = GetEditorText();
    if (!PassesCheck(program)) {
        // A refused CHAIN does not report the refusal this way.
        if (!g_KeepVariables)
            OnRunRefused();
        return;
    }
    StartRunOnChosenEngine(program);
}

} // namespace

void StartHostRun(const std::string& program, const std::string& engine)
{
    ShowCsubNotice(program);
    // A CHAINed program carries on in the Console of the one that handed over; any other run starts afresh.
    if (!g_KeepVariables && !g_KeepConsole)
        ClearConsole();
    g_ConsolePendingText.clear();
    ResetConsoleLineState();
    ConsolePrint("[Quillon] " + engine);
    // Taking the pending text leaves it empty, so a later run that is given none does not inherit
    // it.
    g_RunCommandLine = std::exchange(g_PendingCommandLine, {});

    // Must be the very text that is prepared next, because PrepareRun compares the editor with it
    // and falls back on it when an edit fails to prepare.
    g_PreparedText = program;
    PrepareProgramText(program);
    if (g_LineCount == 0)
        return SetStatusText("Nothing to run");

    ResetInterpreterState();
    RunResets(ResetTime::RunStart);
    ResetRunEnvironment();
    if (!PrescanProgram())
        return;
    CollectDataItems();
    // A CHAIN skips this, as its globals already hold values and its pins are to survive.
    if (!g_KeepVariables) {
        PredeclareGlobals();
        // Its SETPINs ran with variables that the program has not set yet; the run sets its pins up itself.
        ResetPinStates();
    }
    CheckProgramDevices(false);
    ClearInterpreterError();

    // Still needed after PredeclareGlobals, which a CHAIN does not call.
    g_CurrentLineIndex = 1;
    g_RunStartTime = platform::ElapsedMilliseconds();
    g_RunState = RunState::Running;
    RefreshProgramViews();
    NoteRunChanged();
    SetStatusText("Running on the Quillon interpreter   (Pause / Break on the toolbar, Esc = Break, Shift+F5 = Stop)");
}

void RunProgram()
{
    if (IsProgramRunning()) {
        ResumeRun();
    } else if (IsStatementExecuting()) {
        // A statement can be executing with no program running. Starting now would replace the
        // records and variables under it, so the run is queued.
        QueueDeferredAction(DeferredAction::Run);
    } else {
        StartRun();
    }
}

void RescanProgram()
{
    if (IsProgramRunning())
        return;
    if (IsStatementExecuting()) {
        // An action already waiting, such as a Run, is not displaced by a mere rescan.
        if (!HasDeferredAction())
            QueueDeferredAction(DeferredAction::Rescan);
        return;
    }

    ClearVariables();
    g_InterpOptions = {};
    ResetPinStates();
    PrepareProgramText(GetEditorText());
    // The panes show the globals that the pre-run declares before any run has collected the spellings.
    CollectDeclarationSpellings(GetEditorText());
    // The prescan runs in check mode and its result is ignored, since a half-typed program is
    // normal here. The previous mode is put back, and the problems listed are dropped.
    const bool was_checking = std::exchange(g_CheckMode, true);
    PrescanProgram();
    g_CheckMode = was_checking;
    g_CheckProblems.clear();
    if (g_LineCount > 0) {
        // Unlike at a run's start, the pins are not reset afterwards, so the panes keep what the
        // SETPIN lines set up.
        PredeclareGlobals();
        CheckProgramDevices(true);
    }
    ClearInterpreterError();
    RefreshProgramViews();
}

void EndRun(RunEnd end, std::string_view message, int error_line)
{
    OnRunEnding({.end = end, .line = end == RunEnd::Error ? error_line : 0, .text = std::string(message)});
    FlushPendingConsoleText();
    ResetRunEnvironment();
    g_RunState = RunState::Stopped;
    g_DebugPaused = false;
    g_StepMode = StepMode::None;
    g_RunHistory.step_back_position = 0;
    NoteRunChanged();
    SetStatusText(message);
}

bool EndRunIfActive(std::string_view message)
{
    // Also true, with the run left alone, for a command typed at the prompt. False means that a
    // run was ended here.
    if (!IsProgramRunning() || g_PromptCommandTyped)
        return true;
    HighlightLine(0);
    EndRun(RunEnd::Stopped, message);
    return false;
}

void ClearProgramMemory()
{
    EndRunIfActive("Stopped");
    DeleteSavedVars();
    ForgetEditorProgram();
}

} // namespace host
