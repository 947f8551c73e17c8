#include "host/bridge/run/core_run.h"

#include "common/text/split.h"
#include "host/bridge/core/core_console.h"
#include "host/bridge/core/core_library.h"
#include "host/bridge/core/core_table.h"
#include "host/bridge/engine/core_engine.h"
#include "host/bridge/engine/engine.h"
#include "host/bridge/frontend.h"
#include "host/bridge/link/board_link.h"
#include "host/bridge/run/core_output.h"
#include "host/bridge/run/include_run.h"
#include "host/bridge/run/run_outcome.h"
#include "host/bridge/setup/setup_lines.h"
#include "host/bridge/setup/setup_progress.h"
#include "host/devices/models/board.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/text/directives.h"
#include "host/interpreter/text/include_map.h"
#include "host/toolkit/feature.h"
#include "platform/clock.h"

#include <utility>

namespace host {
namespace {

// The core never says that it has finished printing, so each step waits for a stretch of silence at the prompt.
constexpr int64_t kQuietBeforeTypingMs = 100;
constexpr int64_t kQuietAfterRunMs = 60;
constexpr int64_t kQuietWithoutPromptMs = 3000; // for a program that has changed the prompt
constexpr int64_t kShortestRunMs = 100;

constexpr int64_t kBootTimeMs = 4000; // a core that is still busy after this has an autorun program
constexpr int64_t kSetupLimitMs = 15000;
constexpr int64_t kLoadLimitMs = 10000;
constexpr int64_t kBreakLimitMs = 2000;
constexpr int64_t kSecondStopMs = 300;

constexpr size_t kBytesPerTurn = 16384;
constexpr size_t kAnswerLimit = 65536;

struct CoreRun {
    CoreRunState state = CoreRunState::Idle;
    int64_t step_time = 0;   // when the present step began
    int64_t quiet_since = 0; // 0 while the core is busy
    int64_t break_time = 0;  // of the user's Ctrl-C
    int break_boots = 0;     // the core's boot count when it was sent

    std::deque<SetupLine> setup_queue;
    SetupLine setup_line; // the last one sent
    std::vector<std::string> setup_summary;
    std::string answer; // the output since the last thing typed, which the Console does not show
    bool boot_break_sent = false;
    SetupProgress progress;

    std::string command = "RUN";
    bool is_prompt_command = false;
    std::optional<unsigned> signature; // of the program that the editor shows
    RunOutput output;
    std::optional<CoreError> refusal; // why the program cannot be typed into the core, which ends the run at once
};

CoreRun g_run;

int64_t MillisecondsSince(int64_t time)
{
    return platform::ElapsedMilliseconds() - time;
}

void BeginStep(CoreRunState state)
{
    g_run.state = state;
    g_run.step_time = platform::ElapsedMilliseconds();
}

void TypeAndBeginStep(const std::string& keys, CoreRunState state)
{
    g_CoreConsole.Write(keys);
    g_run.answer.clear();
    g_run.quiet_since = 0;
    BeginStep(state);
}

// How long the condition has held, counting from the first turn in which it did; -1 when it does not.
int64_t MeasureQuiet(bool is_quiet)
{
    if (!is_quiet)
        g_run.quiet_since = 0;
    else if (g_run.quiet_since == 0)
        g_run.quiet_since = platform::ElapsedMilliseconds();
    return is_quiet ? MillisecondsSince(g_run.quiet_since) : -1;
}

bool IsReadyForTyping(std::string_view output)
{
    g_run.answer += output;
    if (g_run.answer.size() > kAnswerLimit)
        g_run.answer.erase(0, g_run.answer.size() - kAnswerLimit);
    const bool is_quiet = output.empty() && g_run.answer.find("> ") != std::string::npos && g_CoreConsole.IsAtPrompt();
    return MeasureQuiet(is_quiet) >= kQuietBeforeTypingMs;
}

// A break that the board reads before it restarts ends nothing, and the next start honours only one that is still
// waiting in its console: so after each restart it is sent again.
void SendBreak()
{
    g_run.break_boots = g_CoreApi.qln_boot_count();
    g_CoreConsole.Write(kCtrlC);
}

void EndWithoutMark(RunEnd end, std::string_view message)
{
    HighlightLine(0);
    EndRun(end, message);
}

void ResetAndEnd()
{
    RebootCore();
    ShowCoreWasReset();
    g_run.state = CoreRunState::Idle;
    EndWithoutMark(RunEnd::Stopped, "Stopped (reset)");
}

// The run has started: the Console is the core's terminal, and the run's listeners hear of it.
void ShowRunStarted()
{
    g_CoreRunActive = true;
    SetConsoleInputMode(ConsoleInputMode::Keys);
    SetConsoleRunShortcuts(true);
    CurrentRun().Follow();
}

void ShowSetupProgress()
{
    if (const std::optional<std::string> text = g_run.progress.Update(platform::ElapsedMilliseconds()))
        SetStatusText(*text);
}

void ReportCoreSetupAnswer()
{
    if (g_run.setup_line.text.empty())
        return;
    if (const std::string error = JudgeSetupAnswer(g_run.setup_line, StripEscapeSequences(g_run.answer));
        !error.empty())
        ConsolePrint("[Quillon] The core refused a set-up line: " + error);
}

void SendNextSetupLine()
{
    const SetupLine& line = g_run.setup_line = g_run.setup_queue.front();
    g_run.setup_queue.pop_front();
    g_run.progress.TypeSetupLine(line.shown);
    ShowSetupProgress();
    if (!line.shown.ends_with("DISABLE"))
        g_run.setup_summary.push_back(line.shown);
    TypeAndBeginStep(line.text + "\r", CoreRunState::SettingUp);
    NoteCoreBoot();
}

void SendRunCommand()
{
    g_CoreRunsOtherProgram = false;
    if (g_CoreApi.qln_prog_sig && !g_CoreRunUsesIncludes)
        g_run.signature = g_CoreApi.qln_prog_sig();
    RunCoreSteps(CoreMoment::BeforeRun);
    SetStatusText(kRunningOnCoreStatus);
    TypeAndBeginStep(g_run.command + "\r", CoreRunState::Running);
}

void FinishSetup()
{
    FinishCoreSetup();
    if (g_CoreApi.qln_i2c_host)
        g_CoreApi.qln_i2c_host(1);
    RunCoreSteps(CoreMoment::Attach);
    if (!g_run.setup_summary.empty())
        ConsolePrint("[Quillon] Core set up: " + common::Join(g_run.setup_summary, "; "));

    if (!g_CoreRunUsesIncludes && IsProgramInCore(g_CoreRunProgram))
        return SendRunCommand();
    ForgetProgramInCore();
    if (g_CoreRunUsesIncludes)
        SendRunCommand();
    else
        TypeAndBeginStep(MakeAutosaveKeys(g_CoreRunProgram), CoreRunState::Loading);
    g_run.progress.StoreProgram();
}

void PumpSetup(std::string_view output)
{
    if (IsReadyForTyping(output)) {
        ReportCoreSetupAnswer();
        if (g_run.setup_queue.empty())
            FinishSetup();
        else
            SendNextSetupLine();
    } else if (g_run.quiet_since != 0) {
        return;
    } else if (!g_run.boot_break_sent && MillisecondsSinceCoreBoot() > kBootTimeMs) {
        g_run.boot_break_sent = true;
        g_CoreConsole.Write(kCtrlC);
    } else if (std::min(MillisecondsSince(g_run.step_time), MillisecondsSinceCoreBoot()) > kSetupLimitMs) {
        EndWithoutMark(RunEnd::Error, "The firmware core didn't reach its > prompt");
    }
}

void PumpLoad(std::string_view output)
{
    const bool is_ready = IsReadyForTyping(output);
    if (!is_ready && MillisecondsSince(g_run.step_time) <= kLoadLimitMs)
        return;
    // RUN would start whatever is left of the program, or nothing, and the run would seem to have gone well.
    if (const std::optional<CoreError> error = FindCoreError(g_run.answer, kAnswerLimit))
        return EndRunWithLoadError(*error);
    if (is_ready)
        RememberProgramInCore(g_CoreRunProgram);
    SendRunCommand();
}

void FinishCoreRun()
{
    g_run.state = CoreRunState::Idle;
    RunCoreSteps(CoreMoment::RunFinished);
    if (HasUnfinishedTerminalLine())
        FlushConsoleStatusLine();

    const std::optional<CoreError> error = g_run.output.FindError();
    if (g_run.is_prompt_command)
        EndWithoutMark(error ? RunEnd::Error : RunEnd::Finished,
                       (error ? "Error : " + error->message : "Done") + "   (firmware core's > prompt)");
    else if (error)
        EndRunWithCoreError(*error);
    else if (g_run.break_time)
        EndWithoutMark(RunEnd::Stopped, "Stopped   (firmware core)");
    else
        EndWithoutMark(RunEnd::Finished, "Program finished   (firmware core)");
}

void PumpProgram(std::string_view output)
{
    const bool at_prompt = output.empty() && g_CoreConsole.IsAtPrompt();
    std::string shown = g_run.output.Take(output);
    if (!at_prompt && MillisecondsSince(g_CoreConsole.LastOutputTime()) > kQuietBeforeTypingMs)
        shown += g_run.output.Release();
    if (!shown.empty())
        ConsumeTerminalText(shown);
    RunCorePolls();

    const int64_t quiet = MeasureQuiet(at_prompt && MillisecondsSince(g_run.step_time) > kShortestRunMs);
    if ((quiet >= kQuietAfterRunMs && g_run.output.HasPromptNearEnd()) ||
        (quiet >= kQuietWithoutPromptMs && !g_run.is_prompt_command))
        FinishCoreRun();
    else if (g_run.break_time != 0 && MillisecondsSince(g_run.break_time) > kBreakLimitMs)
        ResetAndEnd();
    else if (g_run.break_time != 0 && g_CoreApi.qln_boot_count() != g_run.break_boots)
        SendBreak(); // the program restarted the board, perhaps with the key read and not yet acted on
}

void PumpCoreConsole()
{
    if (!g_CoreRunActive)
        return;
    if (!g_CoreRunning)
        return EndWithoutMark(RunEnd::Stopped, "Stopped");

    if (g_run.refusal) {
        g_run.state = CoreRunState::Idle;
        return EndRunWithLoadError(*std::exchange(g_run.refusal, std::nullopt));
    }
    const std::string output = LinkBytesToText(g_CoreConsole.Read(kBytesPerTurn));
    switch (g_run.state) {
    case CoreRunState::SettingUp: PumpSetup(output); break;
    case CoreRunState::Loading: PumpLoad(output); break;
    case CoreRunState::Running: return PumpProgram(output);
    case CoreRunState::Idle: return;
    }
    if (g_run.state == CoreRunState::SettingUp || g_run.state == CoreRunState::Loading)
        ShowSetupProgress();
}

void WatchCoreProgramSignature()
{
    if (!g_run.signature || g_CoreRunsOtherProgram || g_CoreApi.qln_prog_sig() == g_run.signature)
        return;
    g_CoreRunsOtherProgram = true;
    g_CoreApi.qln_dbg_break_clear();
    HighlightLine(0);
    ConsolePrint("[Quillon] The program started another program (RUN, CHAIN, FLASH or RAM): the code window no longer "
                 "shows what runs, so breakpoints and the line marker are off until it ends");
}

void PrepareProgramAndSetup(std::string_view program)
{
    g_CoreRunProgram = program;
    g_CoreRunUsesIncludes = IsRp2350Edition() && HasIncludeLines(program) && WriteCoreRunFile(program);

    SetupPlan plan = PlanCoreSetup();
    g_run.setup_queue = std::move(plan.lines);
    for (const std::string& refusal : plan.refusals)
        ConsolePrint("[Quillon] " + refusal);
}

// Typed into AUTOSAVE, the key would end the text there and the lines after it would run as commands. A run from a
// file needs no such care, since the board's file reader drops those bytes.
std::optional<CoreError> RefusalOf(std::string_view program)
{
    const std::optional<KeyInProgram> key = FindKeyInProgram(program);
    if (!key)
        return std::nullopt;
    return CoreError{.message = "Not sent to the core: " + key->message, .line = key->line, .line_text = key->line_text};
}

const CoreStep kWatchSignature{CorePoll::ProgramSignature, WatchCoreProgramSignature};
const ui::Feature kFeature({.start = [] { ui::OnEveryTurn(PumpCoreConsole); }});

} // namespace

CoreRunState GetCoreRunState()
{
    return g_run.state;
}

bool StartCoreRun(std::string_view program)
{
    return StartCoreRunWith(program, "");
}

bool StartCoreRunWith(std::string_view program, std::string_view command)
{
    if (!LoadCore()) {
        SetStatusText("Firmware core: " + g_CoreError + " - running on the Quillon interpreter");
        return false;
    }
    StopConsoleMonitor("the simulation started");
    g_CoreApi.qln_pin_release_all();
    ClearConsole();
    ResetConsoleLineState();
    ResetPinStates();
    ResetRunEnvironment();

    g_run = {};
    // A core that has been idle printed its prompt long ago; one that is booting is not at it yet.
    g_CoreConsole.DiscardOutput();
    g_run.answer = "> ";
    PrepareProgramAndSetup(program);
    g_run.progress.Begin(platform::ElapsedMilliseconds(), g_run.setup_queue.size());
    if (!command.empty())
        g_run.command = command;
    else if (g_CoreRunUsesIncludes)
        g_run.command = kIncludeRunCommand;
    PushHostSettingsToCore();
    RunCoreSteps(CoreMoment::RunStart);
    BeginStep(CoreRunState::SettingUp);

    ShowRunStarted();
    RefreshProgramViews();
    SetStatusText(kRunningOnCoreStatus);
    // The edition's name, whatever the run is for: FM names itself on the badge.
    ConsolePrint("[Quillon] Engine: Kestrel firmware core (" + g_Board.name + ")");
    if (!g_CoreRunUsesIncludes)
        g_run.refusal = RefusalOf(program);
    return true;
}

void StartCorePromptCommand(std::string_view line)
{
    g_run = {};
    g_run.is_prompt_command = true;
    g_CoreApi.qln_dbg_reset();
    g_CoreApi.qln_dbg_break_clear();
    RunCoreSteps(CoreMoment::BeforePromptCommand);
    g_CoreConsole.DiscardOutput();
    TypeAndBeginStep(std::string(line) + "\r", CoreRunState::Running);

    ShowRunStarted();
    SetStatusText("Firmware core's > prompt: " + std::string(line) + "   (Esc = Break)");
}

void BreakCoreRun()
{
    if (g_run.state != CoreRunState::Running)
        return EndWithoutMark(RunEnd::Stopped, "Stopped");
    g_run.break_time = platform::ElapsedMilliseconds();
    g_CoreConsole.DiscardUnsent();
    SendBreak();
}

void StopCoreRun()
{
    if (!g_CoreRunActive)
        return;
    // A program that the debugger holds would not see the break.
    RunCoreSteps(CoreMoment::Stopping);
    g_CoreApi.qln_dbg_go();
    CurrentRun().Follow();

    if (g_run.break_time == 0)
        BreakCoreRun();
    else if (MillisecondsSince(g_run.break_time) > kSecondStopMs)
        ResetAndEnd();
}

void WindUpCoreRun()
{
    if (!g_CoreRunActive)
        return;
    const bool is_cut_short = g_run.state != CoreRunState::Idle;
    g_CoreRunActive = false;
    g_run.state = CoreRunState::Idle;
    SetConsoleRunShortcuts(false);
    if (HasUnfinishedTerminalLine())
        FlushConsoleStatusLine();
    RunCoreSteps(CoreMoment::RunEnding);
    if (!g_CoreRunning)
        return;

    g_CoreApi.qln_dbg_go();
    if (!is_cut_short)
        return;
    g_CoreConsole.DiscardUnsent();
    // AUTOSAVE looks like the prompt from outside, and a core that is still booting takes no keys.
    if (!g_CoreConsole.IsAtPrompt() && MillisecondsSinceCoreBoot() <= kBootTimeMs)
        RebootCore();
    else
        g_CoreConsole.Write(kCtrlC);
}

} // namespace host
