#include "host/bridge/engine/engine.h"

#include "common/text/ascii.h"
#include "common/text/split.h"
#include "host/bridge/core/core_console.h"
#include "host/bridge/core/core_library.h"
#include "host/bridge/engine/core_engine.h"
#include "host/bridge/frontend.h"
#include "host/bridge/link/monitor.h"
#include "host/bridge/run/core_output.h"
#include "host/bridge/run/core_run.h"
#include "host/devices/models/board.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/menus.h"
#include "platform/clock.h"

namespace host {
namespace {

constexpr int64_t kQuietAtPromptMs = 50;
constexpr int64_t kPromptLimitMs = 5000;

constexpr size_t kErrorSearchRows = 6;

// What console mode still has to type for Run, each when the core has shown its prompt again.
std::deque<std::string> g_keys_to_type;
int64_t g_last_typing_time = 0;

// The program that F5 typed runs until the core shows its prompt again; a break was asked for meanwhile.
bool g_typed_program_runs = false;
bool g_typed_program_broken = false;

void Type(std::string_view keys)
{
    g_last_typing_time = platform::ElapsedMilliseconds();
    g_CoreConsole.Write(keys);
}

bool HasPromptedSinceTyping()
{
    const int64_t output_time = g_CoreConsole.LastOutputTime();
    return output_time >= g_last_typing_time && g_CoreConsole.EndsWithPrompt() &&
           platform::ElapsedMilliseconds() - output_time >= kQuietAtPromptMs && g_CoreConsole.IsAtPrompt();
}

// The typed program has ended: the status says how, as a run's end does, and an error marks its line.
void ReportTypedProgramEnd()
{
    g_typed_program_runs = false;
    const std::optional<CoreError> error = FindCoreError(RecentMonitorText(), kErrorSearchRows);
    if (!error)
        return SetStatusText(g_typed_program_broken ? "Stopped   (firmware core)"
                                                    : "Program finished   (firmware core)");
    const int lines = static_cast<int>(common::SplitLines(GetEditorText()).size());
    const int line = error->line >= 1 && error->line <= lines ? error->line : 0;
    SetStatusText((line ? "Error in " + FormatLineLabel(line) : std::string("Error")) + ": " + error->message +
                  "   (firmware core)");
    if (line)
        MarkFailedLine(line);
}

void PumpCoreProgramSend()
{
    if (!IsMonitoringCore()) {
        g_keys_to_type.clear();
        g_typed_program_runs = false;
    }
    if (g_typed_program_runs && g_keys_to_type.empty() && HasPromptedSinceTyping())
        return ReportTypedProgramEnd();
    if (g_keys_to_type.empty())
        return;

    if (!HasPromptedSinceTyping() && platform::ElapsedMilliseconds() - g_last_typing_time < kPromptLimitMs)
        return;
    Type(g_keys_to_type.front());
    g_keys_to_type.pop_front();
    if (g_keys_to_type.empty()) {
        ForgetRecentMonitorText();
        g_typed_program_runs = true;
        g_typed_program_broken = false;
        SetStatusText("Running on the firmware core (Kestrel). Esc, or Ctrl+C in the console, breaks.");
    }
}

void ResetCore()
{
    if (!g_CoreRunning) {
        if (IsConsoleMode())
            OpenCoreConsole();
        return;
    }
    g_keys_to_type.clear();
    if (g_CoreRunActive)
        EndRun(RunEnd::Stopped, "Stopped (reset)");
    RebootCore();
    ShowCoreWasReset();
    SetStatusText("Firmware core reset");
}

void BindSettings(ui::Settings& settings)
{
    // Only written: every start begins with the automatic choice.
    settings.Group("Options").Write("Engine", std::to_string(static_cast<int>(g_EngineChoice)));
}

void Start()
{
    ui::OnCommand(ui::Command::EngineInterpreter, [] { SetEngine(EngineChoice::Automatic); });
    ui::OnCommand(ui::Command::EngineCore, [] { SetEngine(EngineChoice::CoreConsole); });
    ui::OnCommand(ui::Command::ResetCore, ResetCore);
    ui::TickWhen(ui::Command::EngineInterpreter, [] { return !IsConsoleMode(); });
    ui::TickWhen(ui::Command::EngineCore, IsConsoleMode);
    ui::OnEveryTurn(PumpCoreProgramSend);
}

const ui::Feature kFeature({.settings = BindSettings, .start = Start});

} // namespace

void SetEngine(EngineChoice engine)
{
    if (engine == g_EngineChoice)
        return;
    if (CurrentRun().IsActive())
        return SetStatusText("Stop the program before changing the engine");

    if (engine == EngineChoice::Automatic) {
        if (IsMonitoringCore())
            StopConsoleMonitor("back to the Quillon interpreter");
        StopCore();
        g_EngineChoice = engine;
        PredictEngine();
        // The host interpreter's mode, which hands a program to the core when the core can run it: where the next
        // Run goes to the core, the status names the core.
        SetStatusText(GetEngineFact().on_core ? "Engine: the firmware core (Kestrel)"
                                              : "Engine: the Quillon interpreter");
    } else if (OpenCoreConsole()) {
        // The badge, as the Console's title, names the core that F5 types the program into.
        AnnounceEngine({.on_core = true, .why = g_Board.name, .predicted = true});
        SetStatusText("Engine: the firmware core (Kestrel). F5 runs the program on it.");
    } else {
        return;
    }
    g_EngineChoice = engine;
    // No run's event: the menus have changed.
    BuildMenuBar();
    UpdateRunControls();
}

void SendProgramToCore()
{
    if (!SaveProgramBeforeRun())
        return SetStatusText("Run cancelled: the program wasn't saved (Options > Save On Run)");
    const std::string program = GetEditorText();
    if (common::Trim(program).empty())
        return SetStatusText("Nothing to run");
    if (const std::optional<KeyInProgram> key = FindKeyInProgram(program)) {
        SetStatusText("Not sent to the firmware core: in line " + std::to_string(key->line) + " " + key->message);
        return ShowLineErrorDialog("Error", key->line, key->line_text, key->message);
    }
    if (!OpenCoreConsole())
        return;

    ShowConsoleWindow(true);
    ForgetProgramInCore();
    ClearErrorMarks();
    AnnounceEngine({.on_core = true, .why = g_Board.name, .predicted = false});
    g_CoreConsole.DiscardUnsent();
    g_typed_program_runs = false;
    Type(std::string(kCtrlC) + "\r");
    g_keys_to_type = {MakeAutosaveKeys(program), "RUN\r"};
    SetStatusText("Firmware core: sending the program ...");
}

void SendCoreBreak()
{
    g_keys_to_type.clear();
    g_typed_program_broken = g_typed_program_runs;
    if (!IsMonitoringCore())
        return;
    g_CoreConsole.DiscardUnsent();
    g_CoreConsole.Write(kCtrlC);
}

bool HasIdleWatch()
{
    return IsMonitorOpen() || g_CoreRunning;
}

void ShowCoreNotWiredMessage()
{
    SetStatusText("Not wired to the firmware core yet (Phase 0). Simulate > Engine > Automatic has it.");
}

} // namespace host
