// Which engine runs a program. The choice is made for each run, by the rules below, and kept as one fact that the
// menu, the badge, the Console's title and the run's first console line show. While nothing runs, the same rules
// tell what the next Run will do.
#include "common/text/ascii.h"
#include "host/bridge/core/core_library.h"
#include "host/bridge/core/core_table.h"
#include "host/bridge/engine/core_engine.h"
#include "host/bridge/engine/engine.h"
#include "host/bridge/engine/host_engine.h"
#include "host/bridge/frontend.h"
#include "host/bridge/run/core_run.h"
#include "host/bridge/setup/setup_lines.h"
#include "host/devices/models/board.h"
#include "host/devices/models/display/display.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/toolkit/feature.h"

#include <functional>
#include <optional>

namespace host {
namespace {

EngineFact g_fact{.on_core = false, .why = "nothing to run yet", .predicted = true};

// What the last prediction was made for.
struct PredictedFor {
    std::string program;
    std::string board;
    std::string panel;
    bool forced = false;
    bool break_on = false;
    bool core_loaded = false;

    bool operator==(const PredictedFor&) const = default;
};
std::optional<PredictedFor> g_predicted_for;
size_t g_text_seen = 0; // a hash of the editor's text at the last tick

// The reasons that come before any look at the program.
std::string ForcedHostReason()
{
    if (g_KeepVariables || !g_PendingCommandLine.empty())
        return "CHAIN / RUN with a command line";
    if (g_ForceHostInterpreter)
        return "Run on Quillon Interpreter is ticked";
    if (g_RunStartedByStep)
        return "Step";
    return {};
}

EngineFact FactFor(const std::string& host_reason, bool predicted)
{
    if (host_reason.empty())
        return {.on_core = true, .why = g_Board.name, .predicted = predicted};
    return {.on_core = false, .why = host_reason, .predicted = predicted};
}

void PredictOnTick()
{
    if (CurrentRun().IsActive() || IsConsoleMode())
        return;
    PredictedFor now{GetEditorText(),        g_Board.name,    CoreLcdPanelOption(),
                     g_ForceHostInterpreter, g_BreakOnActive, g_CoreApi.qln_init != nullptr};
    if (now == g_predicted_for)
        return;
    // While the text keeps changing, as it does under typing, the program is looked at again only once it has
    // stood still for a tick: a look at a long program costs more than the key strokes themselves.
    const size_t seen = std::hash<std::string>{}(now.program);
    const bool still = seen == g_text_seen;
    g_text_seen = seen;
    if (g_predicted_for && now.program != g_predicted_for->program && !still)
        return;
    g_predicted_for = std::move(now);
    std::string reason = ForcedHostReason();
    if (reason.empty())
        reason = PredictProgramEngine(g_predicted_for->program);
    AnnounceEngine(FactFor(reason, true));
}

const ui::Feature kFeature({.start = [] { ui::OnTick(ui::SlowTick::Other, PredictOnTick); }, .ready = PredictEngine});

} // namespace

void PredictEngine()
{
    g_predicted_for.reset();
    PredictOnTick();
}

std::string DescribeEngine(const EngineFact& fact)
{
    return (fact.on_core ? "Kestrel firmware core (" : "Quillon interpreter (") + fact.why + ")";
}

// The tooltip repeats the bracket of the start text.
EngineBadge GetEngineBadge()
{
    const EngineFact& fact = g_fact;
    EngineBadge badge{.text = fact.on_core ? "Engine : Kestrel Core" : "Engine : Quillon Interpreter",
                      .colour = fact.on_core ? EngineBadge::Colour::Green : EngineBadge::Colour::Amber};
    const std::string text = EngineStartText(fact);
    if (fact.predicted)
        badge.tip = "The next Run uses the " + DescribeEngine(fact);
    else if (fact.on_core)
        badge.tip = "Kestrel firmware ran this program";
    else
        badge.tip = "The Quillon interpreter ran this program " + text.substr(std::min(text.find('('), text.size()));
    return badge;
}

std::string EngineStartText(const EngineFact& fact)
{
    if (fact.on_core && fact.why == g_Board.name)
        return "Engine: firmware core (Kestrel)";
    return "Engine: " + DescribeEngine(fact);
}

const EngineFact& GetEngineFact()
{
    return g_fact;
}

void AnnounceEngine(const EngineFact& fact)
{
    const bool changed = fact.on_core != g_fact.on_core || fact.why != g_fact.why;
    g_fact = fact;
    g_BadgeShowsCore = fact.on_core;
    if (!fact.on_core)
        TakeDisplayBackFromCore();
    ShowEngineBadge();
    if (!changed)
        return;
    UpdateConsoleTitle();
    BuildMenuBar();
}

CheckPurpose CheckPurposeOfRun(const std::string& program)
{
    const bool on_core = ForcedHostReason().empty() && ScanProgramForEngine(program).empty();
    return on_core ? CheckPurpose::CoreRun : CheckPurpose::Simulation;
}

void StartRunOnChosenEngine(const std::string& program)
{
    std::string reason = ForcedHostReason();
    if (reason.empty())
        reason = ScanProgramForEngine(program);
    if (reason.empty()) {
        AnnounceEngine(FactFor("", false));
        CurrentRun().Begin(GetCoreEngine());
        if (GetCoreEngine().Start(program))
            return;
        reason = "the firmware core didn't start";
    }
    AnnounceEngine(FactFor(reason, false));
    CurrentRun().Begin(GetHostEngine());
    GetHostEngine().Start(program);
}

void StartRunPaused()
{
    g_StartPaused = true;
    RunProgram();
    if (g_CoreRunActive)
        return SetStatusText("Starting on the firmware core: it stops on the first line");
    g_StartPaused = false;
    if (CurrentRun().IsActive() && !CurrentRun().IsPaused())
        CurrentEngine().Pause();
}

void ForgetLastRunsEngine()
{
    CurrentRun().Forget();
}

void OnRunEnding(const RunOutcome& outcome)
{
    WindUpCoreRun();
    CurrentRun().Finish(outcome);
}

} // namespace host
