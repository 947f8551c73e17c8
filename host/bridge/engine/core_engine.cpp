/*
 * Runs the debugger's side of a program on the core: pausing, stepping, tracing, breakpoints and
 * the reading of variables. Commands only make requests through the core's function table;
 * PollCorePause later notices the line where the core has parked and either shows a pause or lets
 * a trace go on. Just before RUN, SyncDebuggerToCore resets the core's debugger and hands over
 * breakpoints, watches and a pause asked for early. The state is shared in the globals below, and
 * the CoreEngine class puts all of this behind the Engine interface.
 */
#include "host/bridge/engine/core_engine.h"

#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/bridge/core/core_library.h"
#include "host/bridge/core/core_table.h"
#include "host/bridge/devices/core_device_link.h"
#include "host/bridge/engine/host_engine.h"
#include "host/bridge/frontend.h"
#include "host/bridge/run/core_input.h"
#include "host/bridge/run/core_run.h"
#include "host/devices/models/core_link.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/text/include_map.h"
#include "platform/clock.h"

#include <array>

namespace host {
namespace {

constexpr int kTraceStepMs = 250;
// Up to 64 calls are fetched but only 6 are written out, to keep the status line short.
constexpr int kMostCallsShown = 6;
constexpr int kCallStackSize = 64;
constexpr int kHitTextSize = 512;
constexpr std::string_view kHowToGoOn = " - Run (F5) carries on, Step (F7), Step Back (Shift+F7)";
constexpr int kVariablesTextSize = 65536;
constexpr int kValueSize = 400;

// A second Esc after this long without an answer to the first stops the program: it waits in INPUT or a long PAUSE.
constexpr int64_t kUnansweredPauseMs = 300;

// The flag and the line are read together. A line of 0 means that no parked line has been noticed
// yet; a line with the flag off is a trace resting between two steps; a line with the flag on is a
// pause that waits for the user.
bool g_CorePaused = false;          // the debugger holds the core's run
int g_CorePausedLine = 0;           // where the core was last seen parked; 0 for none
int g_CoreStepBack = 0;             // how far back the panes show a paused run
int64_t g_CorePauseRequestTime = 0; // of the pause request that is still unanswered; 0 for none

bool g_CorePauseAwaited = false; // a pause or a step was asked for, and the core has not parked since
int64_t g_LastTraceStepTime = 0;

// Leaves g_StartPaused alone, because SyncDebuggerToCore calls this first and reads that flag
// afterwards.
void ClearPauseState()
{
    g_CorePaused = false;
    g_CorePausedLine = 0;
    g_CorePauseRequestTime = 0;
    g_CorePauseAwaited = false;
    g_CoreStepBack = 0;
}

void PauseCoreRun();
std::string FormatCoreCallStack();

void ShowCorePause(int line)
{
    g_CorePauseAwaited = false;
    g_CorePauseRequestTime = 0;
    g_CoreStepBack = 0;
    g_CorePaused = true;

    // The core is offered one byte less than the buffer holds, so the last zero stays and ends the
    // text. A row of -1 means that no watch caused the stop, and the status then names a
    // breakpoint or a plain pause.
    std::array<char, kHitTextSize> hit{};
    const int row = g_CoreApi.qln_dbg_watch_hit ? g_CoreApi.qln_dbg_watch_hit(hit.data(), kHitTextSize - 1) : -1;
    std::string status;
    if (row >= 0) {
        SetHitBreakOnRow(row);
        status = FormatBreakOnHit(hit.data()) + ", stopped before " + FormatLineRef(line, g_CoreRunUsesIncludes);
    } else {
        status = (IsBreakpointLine(line, g_CoreRunUsesIncludes) ? "Breakpoint at " : "Paused at ") +
                 FormatLineRef(line, g_CoreRunUsesIncludes);
    }
    SetStatusText(status + FormatCoreCallStack() + std::string(kHowToGoOn));
    CurrentRun().Follow();
}

// On every turn of the main loop while a program runs on the core.
void PollCorePause()
{
    // Once a pause is shown there is nothing more to poll until Resume or Step clears the flag.
    if (g_CorePaused || !g_CoreApi.qln_dbg_paused)
        return;
    const int line = g_CoreApi.qln_dbg_paused();
    if (line == 0)
        return;
    const int64_t now = platform::ElapsedMilliseconds();
    // This parked line has been seen before, so only a trace has work to do. A line shown at 1000
    // ms is left on the first poll at 1250 ms or later. The line is zeroed before the step so that
    // the next stop counts as new and is highlighted.
    if (g_CorePausedLine != 0) {
        if (CurrentRun().Traces() && now - g_LastTraceStepTime >= kTraceStepMs) {
            g_CorePausedLine = 0;
            g_CoreApi.qln_dbg_step();
        }
        return;
    }

    g_CorePausedLine = line;
    HighlightLine(g_CoreRunsOtherProgram ? 0 : EditorLineOfCoreLine(line, g_CoreRunUsesIncludes));
    // A trace passes through a line only when nobody asked for a stop and the line has no
    // breakpoint. Otherwise even a traced run ends up in ShowCorePause and waits there.
    const bool asked = g_CorePauseAwaited || g_CorePauseRequestTime != 0;
    if (CurrentRun().Traces() && !asked && !IsBreakpointLine(line, g_CoreRunUsesIncludes)) {
        g_LastTraceStepTime = now;
        return SetStatusText("Trace: " + FormatLineRef(line, g_CoreRunUsesIncludes));
    }
    ShowCorePause(line);
}

// Replaces the core's whole set instead of sending changes, so a breakpoint that was removed in
// the editor goes as well.
void SendBreakpoints(bool report)
{
    if (!g_CoreRunning || !g_CoreApi.qln_dbg_break)
        return;
    const std::vector<int> lines = GetEngineBreakpoints(report, g_CoreRunUsesIncludes);
    g_CoreApi.qln_dbg_break_clear();
    for (const int line : lines)
        g_CoreApi.qln_dbg_break(line, 1);
}

void SendBreakOnRows()
{
    if (!g_CoreRunning || !g_CoreApi.qln_dbg_watch_set)
        return;
    const std::vector<BreakOnWatch> watches = GetBreakOnWatches();
    // The index sent here is the row's place in the list. ShowCorePause hands the row that the
    // core reports to SetHitBreakOnRow, so the order must stay that of the rows.
    for (int index = 0; index < static_cast<int>(watches.size()); ++index) {
        const BreakOnWatch& watch = watches[index];
        g_CoreApi.qln_dbg_watch_set(index, watch.variable.c_str(), watch.condition, watch.target.c_str());
    }
}

// Every debugged run on the core starts from a clean debugger, just before RUN.
void SyncDebuggerToCore()
{
    g_CoreApi.qln_dbg_reset();
    g_CoreApi.qln_dbg_break_clear();
    if (g_CoreApi.qln_dbg_watch_restart) {
        g_CoreApi.qln_dbg_watch_restart();
        SendBreakOnRows();
    }
    SendBreakpoints(true);
    // Must come before the next assignment, since it also clears g_CorePauseAwaited.
    ClearPauseState();

    g_CorePauseAwaited = g_StartPaused;
    // A trace also needs the core to park on the first line, but it does not set
    // g_CorePauseAwaited. PollCorePause therefore shows that line and moves on, where a start that
    // was asked to pause stays there.
    if (g_StartPaused || CurrentRun().Traces())
        g_CoreApi.qln_dbg_pause();
    g_StartPaused = false;
}

// Drops g_StartPaused too, or a pause that was asked for but not used would hold the next run on
// its first line.
void ForgetCorePause()
{
    ClearPauseState();
    g_StartPaused = false;
}

const CoreStep kSync{CoreMoment::BeforeRun, SyncDebuggerToCore};
const CoreStep kForget{CoreMoment::RunEnding, ForgetCorePause};
const CoreStep kPoll{CorePoll::Pause, PollCorePause};
// A program that the debugger holds would not see the break.
const CoreStep kRelease{CoreMoment::Stopping, [] { g_CorePaused = false; }};

// Before RUN there is nothing to park, so only g_StartPaused is set and SyncDebuggerToCore makes
// the request later.
void PauseCoreRun()
{
    if (GetCoreRunState() != CoreRunState::Running) {
        g_StartPaused = true;
        return SetStatusText("Pausing: it stops on the first line");
    }
    // The core is already parked between two trace steps. Setting the flag is enough to hold it
    // there, and no request is sent.
    if (g_CorePausedLine != 0) {
        g_CorePaused = true;
        g_CoreStepBack = 0;
        SetStatusText("Paused at line " + std::to_string(g_CorePausedLine) + FormatCoreCallStack() +
                      std::string(kHowToGoOn));
        return CurrentRun().Follow();
    }
    g_CorePauseAwaited = true;
    // Keeps the time of the first unanswered request. If each Esc renewed it, quick presses would
    // keep putting off the stop in Break.
    if (g_CorePauseRequestTime == 0)
        g_CorePauseRequestTime = platform::ElapsedMilliseconds();
    g_CoreApi.qln_dbg_pause();
    SetStatusText("Pausing: it stops before its next line   (if it is waiting in INPUT or a long PAUSE, Esc again = "
                  "Ctrl+C)");
}

// The pause state is cleared before the core is let go, so that PollCorePause takes the next
// parked line as a new one.
void ResumeCoreRun()
{
    g_CoreStepBack = 0;
    g_CorePaused = false;
    g_CorePausedLine = 0;
    HighlightLine(0);
    SetHitBreakOnRow(-1);
    // A trace goes on by a single step, which parks again at the next line; letting the core go
    // would run past the lines that the trace is to show.
    if (CurrentRun().Traces())
        g_CoreApi.qln_dbg_step();
    else
        g_CoreApi.qln_dbg_go();
    CurrentRun().Follow();
    SetStatusText(kRunningOnCoreStatus);
}

// On a run that is not paused, a step acts as a pause, so a step given before the program has
// begun stops it on its first line.
void StepCoreRun(StepMode mode)
{
    if (!g_CorePaused)
        return PauseCoreRun();
    if (mode == StepMode::NextLine)
        return SetStatusText("Skip Line can't be done on the firmware core: a real Zedu has no way to skip a line");
    // Taken before the parked line is zeroed below, as the status needs it.
    const int from = EditorLineOfCoreLine(g_CorePausedLine, g_CoreRunUsesIncludes);
    g_CorePaused = false;
    g_CorePausedLine = 0;
    g_CoreStepBack = 0;
    // Makes the next stop a pause even while tracing. The request time stays 0, so an Esc after a
    // step first asks for a pause and does not stop the program at once.
    g_CorePauseAwaited = true;
    if (mode == StepMode::Over)
        g_CoreApi.qln_dbg_step_over();
    else
        g_CoreApi.qln_dbg_step();
    CurrentRun().Follow();
    SetStatusText("Stepping from line " + std::to_string(from));
}

// Returns text to append to a status, empty when there are no calls. With 8 calls the first six
// are written, followed by " ...".
std::string FormatCoreCallStack()
{
    if (!g_CoreRunActive || !g_CoreApi.qln_dbg_calls)
        return {};
    std::array<int, kCallStackSize> calls{};
    const int count = g_CoreApi.qln_dbg_calls(calls.data(), kCallStackSize);
    std::string text;
    for (int call = 0; call < std::min(count, kMostCallsShown); ++call)
        text += (call == 0 ? ", called from " : ", from ") + FormatLineRef(calls[call], g_CoreRunUsesIncludes);
    return count > kMostCallsShown ? text + " ..." : text;
}

// Parses the core's listing, one variable to a line with name, type, value and scope between tabs.
// Lines that start with # are skipped. It asks only that the core is running, not that a run is
// active.
std::vector<EngineVariable> ReadCoreVariables()
{
    if (!g_CoreRunning || !g_CoreApi.qln_dbg_vars)
        return {};
    std::string text(kVariablesTextSize + 1, '\0');
    const int length = g_CoreApi.qln_dbg_vars(g_CoreStepBack, text.data(), kVariablesTextSize);
    if (length < 0)
        return {};
    text.resize(length);
    std::vector<EngineVariable> variables;
    for (const std::string& line : common::Split(common::ToUtf8(common::BytesToText(text)), '\n')) {
        if (line.empty() || line.starts_with('#'))
            continue;
        std::vector<std::string> fields = common::Split(line, '\t');
        // A line with fewer fields gets empty ones and extra fields are dropped, so the four reads
        // below stay in range.
        fields.resize(4);
        variables.push_back({.name = fields[0], .type = fields[1], .value = fields[2], .scope = fields[3]});
    }
    return variables;
}

// An empty type on return means that the core found no value, whatever text comes back. HoverValue
// relies on this to show nothing.
std::string EvaluateOnCore(std::string_view expression, std::string& type)
{
    type.clear();
    if (!g_CoreApi.qln_dbg_value)
        return {};
    std::array<char, kValueSize> text{};
    // A string_view need not end in a zero, which c_str() below must supply.
    const std::string utf8(expression);
    const int found = g_CoreApi.qln_dbg_value(utf8.c_str(), g_CoreStepBack, text.data(), kValueSize - 1);
    std::string value = common::ToUtf8(common::BytesToText(text.data()));
    // The core's text carries no type of its own, so a leading quote marks a string and anything
    // else counts as a number.
    if (found != 0)
        type = value.starts_with('"') ? "String" : "Number";
    return value;
}

// Until RUN the core still holds the variables of the program before.
bool HoldsProgramBefore()
{
    return g_CoreRunActive && GetCoreRunState() != CoreRunState::Running;
}

class CoreEngine final : public Engine {
public:
    bool Start(const std::string& program) override { return StartCoreRun(program); }

    void Pause() override { PauseCoreRun(); }
    void Resume() override { ResumeCoreRun(); }
    void Step(StepMode mode) override { StepCoreRun(mode); }

    void Break() override
    {
        // With a first Esc at 1000 ms, one at 1200 only repeats the request, while one at 1301
        // stops the program if the core still has not parked. ShowCorePause zeroes the time once
        // it has.
        const bool unanswered = g_CorePauseRequestTime != 0 &&
                                platform::ElapsedMilliseconds() - g_CorePauseRequestTime > kUnansweredPauseMs;
        return unanswered ? StopCoreRun() : PauseCoreRun();
    }

    void Stop() override { StopCoreRun(); }

    void FollowTrace() override
    {
        // A paused run is left as it is: ResumeCoreRun looks at the trace setting itself when the
        // user goes on.
        if (GetCoreRunState() != CoreRunState::Running || g_CorePaused)
            return;
        if (CurrentRun().Traces()) {
            g_CoreApi.qln_dbg_pause();
        } else if (g_CorePausedLine != 0) {
            // With tracing off, PollCorePause no longer steps a core that rests between two trace
            // steps, so it has to be released here or it would stay parked.
            g_CorePausedLine = 0;
            g_CoreApi.qln_dbg_go();
        }
    }

    std::string_view RunningStatus() const override { return kRunningOnCoreStatus; }
    // The core runs the copy of the program that it was sent, paused or not.
    std::string_view WhyTextIsFixed() const override
    {
        return g_CoreRunActive ? "The firmware core runs its own copy of the program: stop it (Shift+F5) to change the "
                                 "code"
                               : "";
    }
    // It takes no edits while it runs.
    bool RunsLinesAsTheyWere() const override { return false; }
    bool HasEditsToTakeIn(std::string_view) const override { return false; }

    void Serve() override
    {
        // The core's console is pumped among the turn's services; between runs the Command box's statements run
        // on the host interpreter and print through its console line.
        if (!g_CoreRunActive)
            UpdateConsolePendingLine();
    }

    // The program goes on in the core's own thread, so the loop must look at it every few milliseconds.
    int EventWaitMs(int longest_ms) const override { return g_CoreRunActive ? longest_ms : 0; }

    bool TypeAtTerminal(std::string_view text) override
    {
        if (!g_CoreRunActive)
            return false;
        SendCoreConsoleText(text);
        return true;
    }

    bool HasBoardKeyboard() const override { return IsCoreKeyboardActive(); }

    bool TakeBoardKey(int character) override
    {
        // The keyboard that IsCoreKeyboardActive reports comes first and the USB key entry only
        // after it. False tells the caller that the core did not take the key.
        if (IsCoreKeyboardActive())
            g_CoreApi.qln_ps2_char(character);
        else if (g_CoreRunActive && g_CoreApi.qln_usb_key)
            g_CoreApi.qln_usb_key(character);
        else
            return false;
        return true;
    }

    // The core takes typing at its terminal and keyboard; what is left goes to the host interpreter's keys, which
    // the Command box's statements read beside the core's run.
    void TypeKeys(std::u16string_view keys) override { GetHostEngine().TypeKeys(keys); }
    void TypeKeyLine(std::u16string_view line) override { GetHostEngine().TypeKeyLine(line); }

    std::vector<int> History() override
    {
        if (!g_CoreApi.qln_dbg_history)
            return {};
        std::vector<int> lines(RunHistory::kSize);
        // A negative result becomes 0 and gives an empty list; passed to resize unchanged, it
        // would turn into an enormous size.
        lines.resize(std::max(g_CoreApi.qln_dbg_history(lines.data(), RunHistory::kSize), 0));
        return lines;
    }

    int StepBackPosition() const override { return g_CoreStepBack; }
    void SetStepBackPosition(int position) override { g_CoreStepBack = position; }

    int EditorLine(int line) const override
    {
        // 0 stands for no line, since the editor's text is not the program that the core runs.
        return g_CoreRunsOtherProgram ? 0 : EditorLineOfCoreLine(line, g_CoreRunUsesIncludes);
    }
    std::string CallStack() override { return FormatCoreCallStack(); }

    std::optional<std::vector<EngineVariable>> Variables() override
    {
        // An empty list and no list differ: while a run is being set up there are known to be no
        // variables yet, whereas nullopt says that nothing could be read.
        if (HoldsProgramBefore())
            return std::vector<EngineVariable>{};
        std::vector<EngineVariable> variables = ReadCoreVariables();
        if (variables.empty())
            return std::nullopt;
        return variables;
    }

    Variable* EditableVariable(const std::string&, const std::string&) override { return nullptr; }

    std::string Watch(std::string_view expression, std::string& type) override
    {
        type.clear();
        return HoldsProgramBefore() ? std::string() : EvaluateOnCore(expression, type);
    }

    std::optional<std::string> HoverValue(std::string_view expression) override
    {
        std::string type;
        const std::string value = EvaluateOnCore(expression, type);
        if (type.empty())
            return std::nullopt;
        return value;
    }

    void OnBreakpointsChanged() override
    {
        if (g_CoreRunActive)
            SendBreakpoints(false);
    }

    void OnBreakOnRowsChanged() override
    {
        if (g_CoreRunActive)
            SendBreakOnRows();
    }

    std::vector<std::string> WatchableNames() override
    {
        std::vector<std::string> names;
        for (const EngineVariable& variable : Variables().value_or(std::vector<EngineVariable>{})) {
            // Structures, and variables whose value reads as " of (", are not offered.
            if (variable.type == "STRUCT" || variable.value.find(" of (") != std::string::npos)
                continue;
            // A whole array is offered with empty brackets, so A becomes A(), while an element
            // such as A(3) already has its bracket and keeps its name.
            const bool whole_array =
                variable.value.starts_with("array (") && variable.name.find('(') == std::string::npos;
            names.push_back(whole_array ? variable.name + "()" : variable.name);
        }
        return names;
    }

    // The host interpreter's tables would give an old value or none.
    std::string BreakOnValue(std::string_view name) override
    {
        name = common::Trim(name);
        std::string type;
        return name.empty() ? std::string() : Watch(name, type);
    }

    std::optional<std::string> LastUsedIndex(std::string_view) override { return std::nullopt; }
    // The core has no pin for what only the board picture shows.
    bool CanWatchPin(int gp) const override { return GetPhysicalPin(gp) != 0; }
    RunPhase Phase() const override
    {
        if (!g_CoreRunActive)
            return RunPhase::Ended;
        // Only the flag makes a run Paused; a trace resting between two steps still counts as
        // Running.
        return g_CorePaused ? RunPhase::Paused : RunPhase::Running;
    }

    // The core's INPUT reads the console's keys as they come.
    DeviceLink& Devices() override { return GetCoreDeviceLink(); }

    bool WaitsForInput() const override { return false; }
};

} // namespace

// One engine for the whole process, so its address can serve as its identity, as in the comparison
// below.
Engine& GetCoreEngine()
{
    static CoreEngine engine;
    return engine;
}

void ShowCoreWasReset()
{
    // While another engine is current the panes show that engine's state, which a reset of the
    // core must not wipe.
    if (&CurrentEngine() != &GetCoreEngine())
        return;
    ResetPinStates();
    ClearRunPanes();
}

} // namespace host
