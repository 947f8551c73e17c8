// A running program, whichever engine runs it. The bridge chooses the engine when a run starts (RunProgram asks it)
// and keeps it until the next one; the menus, the debugger, the panes, the Console and the main loop reach the run
// only through CurrentEngine(), and nothing outside the bridge asks which engine it is.
#pragma once

#include "host/devices/models/device_link.h"
#include "host/interpreter/core/run/debugging.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct Variable;

// Which engine runs the program, and why. One fact, shown the same way by the Simulate > Engine menu, the status
// badge, the Console's title and the run's first console line.
struct EngineFact {
    bool on_core = false;
    std::string why;        // the board's name on the core, the reason on the host interpreter
    bool predicted = false; // no run has started since the program, the board or the options changed
};

// "Kestrel firmware core (CorvalisRP2350)" or "Quillon interpreter (uses CIRCLE)".
std::string DescribeEngine(const EngineFact& fact);

// What the status bar's engine badge shows of GetEngineFact(): green for a firmware core, amber for the Quillon
// interpreter.
struct EngineBadge {
    enum class Colour { Green, Amber };
    std::string text; // "Engine : Kestrel Core"
    std::string tip;
    Colour colour = Colour::Amber;
};
EngineBadge GetEngineBadge();

// The text that a run's start hands to the badge: "Engine: firmware core (Kestrel)" for a core run, the file
// manager's own words for FM, "Engine: Quillon interpreter (" + reason + ")" for the host interpreter.
std::string EngineStartText(const EngineFact& fact);

// One row of the Variables pane.
struct EngineVariable {
    std::string name;
    std::string type;
    std::string value;
    std::string pin;
    std::string use;
    std::string scope;
};

// Where a run stands, as its engine says.
enum class RunPhase { Ended, Running, Paused, WaitingForInput };

class Engine {
public:
    virtual ~Engine() = default;

    // Runs the program, which has passed the checks; GetEngineFact() already names this engine. False when the
    // engine could not start.
    virtual bool Start(const std::string& program) = 0;

    // ---- Run control. Each does nothing, or says in the status bar why not, when it does not apply.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Of a paused run; StepMode::NextLine is Skip Line.
    virtual void Step(StepMode mode) = 0;
    // Esc while the program goes.
    virtual void Break() = 0;
    virtual void Stop() = 0;
    // Trace was switched (Run::Traces): the engine follows it from its next line.
    virtual void FollowTrace() = 0;
    // The status bar while the program goes.
    virtual std::string_view RunningStatus() const = 0;
    // Why the editor's text may not change now, nor Skip Line be used, for the status bar; empty while nothing runs
    // here, or while it is paused where the engine runs the editor's text itself and so takes in edits.
    virtual std::string_view WhyTextIsFixed() const = 0;
    // Of the editor's text changed while the run is paused: whether the run holds the lines where it stands and goes
    // on with them as they were (paused inside a FUNCTION), and whether the text as it stands is still to be taken in.
    virtual bool RunsLinesAsTheyWere() const = 0;
    virtual bool HasEditsToTakeIn(std::string_view text) const = 0;

    // ---- The main loop
    // Once a turn while a program runs.
    virtual void Serve() = 0;
    // How long, at most `longest_ms`, the loop may wait for an event while the program goes.
    virtual int EventWaitMs(int longest_ms) const = 0;

    // ---- The Console
    // Text typed in the Console, sent on as to a terminal, key by key; false when the engine takes typing line by
    // line instead.
    virtual bool TypeAtTerminal(std::string_view text) = 0;
    // A key typed on the board's own keyboard, the Display window, with Ctrl applied. False when the host
    // interpreter's key queue is to take it.
    virtual bool TakeBoardKey(int character) = 0;
    // The program has a keyboard of the board's own besides the console, the core's PS/2 keyboard, so that the keys
    // typed on the Display window are its keys.
    virtual bool HasBoardKeyboard() const = 0;
    // Keys typed for the program in the Console's input box, or on the Display window where TakeBoardKey left them:
    // INKEY$ and ON KEY take them, and ON PS2 hears each as a press and a release.
    virtual void TypeKeys(std::u16string_view keys) = 0;
    // The line sent with Enter from the Console's input box while the program takes keys: its text and a carriage
    // return, for INKEY$ and ON KEY.
    virtual void TypeKeyLine(std::u16string_view line) = 0;

    // ---- What the debugger shows; lines are the engine's, EditorLine gives the editor's
    // The line where a paused run stands, then those run before it, newest first.
    virtual std::vector<int> History() = 0;
    // How far back in History the panes show the run, while it is paused; 0 where it stands.
    virtual int StepBackPosition() const = 0;
    virtual void SetStepBackPosition(int position) = 0;
    virtual int EditorLine(int line) const = 0;
    // ", called from line 7, from line 2"; empty outside routines.
    virtual std::string CallStack() = 0;
    // As they were at the Step Back position. Nothing when the engine cannot say now, so the pane keeps its rows.
    virtual std::optional<std::vector<EngineVariable>> Variables() = 0;
    // The variable that the Variables pane may change in place; nullptr where the engine keeps its variables itself.
    virtual Variable* EditableVariable(const std::string& name, const std::string& scope) = 0;
    // A watch's value, and "Number", "String" or empty as its type; a note in brackets when it was not worked out.
    virtual std::string Watch(std::string_view expression, std::string& type) = 0;
    // The value shown when the mouse rests on a name; nothing when there is none to show.
    virtual std::optional<std::string> HoverValue(std::string_view expression) = 0;
    // The editor's breakpoints or Break On rows have changed while the program runs.
    virtual void OnBreakpointsChanged() = 0;
    virtual void OnBreakOnRowsChanged() = 0;

    // ---- The Break On window
    // The names that a row may watch, unsorted: no structure or constant, and a whole array as "NAME()".
    virtual std::vector<std::string> WatchableNames() = 0;
    // A variable's row as the window shows its value.
    virtual std::string BreakOnValue(std::string_view name) = 0;
    // The index of the element that a whole array's row last looked at; nothing where the engine does not say.
    virtual std::optional<std::string> LastUsedIndex(std::string_view name) = 0;
    // Whether a row may watch the pin: the host interpreter watches one that only the board picture has, such as
    // the LED's.
    virtual bool CanWatchPin(int gp) const = 0;

    // ---- State
    virtual RunPhase Phase() const = 0;
    // The program waits in INPUT for a line, paused or not.
    virtual bool WaitsForInput() const = 0;

    // ---- The device windows
    // What the windows send to the program goes this way.
    virtual DeviceLink& Devices() = 0;
};

// What the panes and the menus hear of a run.
enum class RunEvent { Started, Paused, Resumed, Ended };

// A program's run, from Run (or a statement typed in the Command box) to its end: the engine that runs it, where it
// stands, and how it ended. Kept by the bridge; the panes, menus and windows ask it, and hear of its changes through
// its events, rather than looking at either engine's own state.
class Run {
public:
    using Listener = std::function<void(RunEvent)>;

    Engine& GetEngine() const;
    RunPhase Phase() const;
    bool IsActive() const { return Phase() != RunPhase::Ended; }
    bool IsPaused() const { return Phase() == RunPhase::Paused; }
    bool IsWaitingForInput() const { return GetEngine().WaitsForInput(); }
    // The run is of a statement typed in the Command box (or a line of it sent to the core's prompt), not of the
    // program; it starts without Begin.
    bool IsTypedStatement() const { return typed_; }
    // A statement typed in the Command box, or a line of the board's presets, executes now, beside the program's run
    // or as a run of its own (a line sent to the core's prompt is none). Esc then breaks it rather than being a key
    // for the program, and a program that it loads is scanned once it has returned.
    bool ExecutesCommandLine() const;
    // A statement's code is on the stack, as while it waits for events, even where the run has ended beneath it: the
    // program in the editor is not to be replaced meanwhile.
    bool IsInsideStatement() const;

    // Whether the editor takes edits and Skip Line now; why not, for the status bar.
    bool TakesEdits() const { return WhyTextIsFixed().empty(); }
    std::string_view WhyTextIsFixed() const { return GetEngine().WhyTextIsFixed(); }

    // How the last run ended; RunEnd::None while one goes, or before the first.
    const RunOutcome& Outcome() const { return outcome_; }

    // The line where a paused run stands, then those run before it, newest first; the engine's lines.
    std::vector<int> History() const;
    int StepBackPosition() const { return GetEngine().StepBackPosition(); }
    void SetStepBackPosition(int position) { GetEngine().SetStepBackPosition(position); }

    // Trace: a run goes slowly, its line marked, and the user's choice holds from run to run.
    bool Traces() const { return trace_; }
    void SetTrace(bool on);
    // For the settings file, which keeps the choice.
    bool& TraceSetting() { return trace_; }

    // Each listener hears of every run's start, pauses, resumes and end, in that order, at the moment that its engine
    // tells the run of the change: where it stands can be asked of the run meanwhile.
    void Listen(Listener listener);

    // ---- Kept by the bridge
    // The engine is about to start a run.
    void Begin(Engine& engine);
    // The run is ending so.
    void Finish(RunOutcome outcome);
    // Where the engine stands may have changed: the listeners hear what has. Each engine calls it where its run
    // starts, pauses, goes on or ends, and the main loop once a turn besides.
    void Follow();
    // Another program is in the editor: what the last run's engine kept is no longer the panes' to show.
    void Forget();

private:
    void Tell(RunEvent event);

    Engine* engine_ = nullptr;
    RunOutcome outcome_;
    bool trace_ = false;
    bool told_started_ = false;
    bool told_paused_ = false;
    bool begun_ = false; // Begin was called for the run that has not been seen to start yet
    bool typed_ = false;
    std::vector<Listener> listeners_;
};

// The present run, or the last one while none runs.
Run& CurrentRun();

// The engine of the present run, or of the last one while none runs.
Engine& CurrentEngine();

// The engine that will run the program in the editor, and why; after a run starts, the engine that runs it.
const EngineFact& GetEngineFact();

// Step before anything runs: the run starts and stops on its first line.
void StartRunPaused();

// ---- Defined by the debugger

// What the editor knows of a name in a watch: whether its text declares a SUB or FUNCTION so named (as of the last
// scan of the text), and whether it colours the name as a keyword.
bool IsRoutineDeclaredInEditor(std::string_view name);
bool IsKeywordInEditor(std::string_view name);

// The core was reset: the Variables pane, the Watch values and the run marker show nothing of what it ran. (A run's
// start does the same for the run before it, as the debugger hears of it.)
void ClearRunPanes();

// Whether the engine stops at this line of the program that it runs, which is `expanded` from its #INCLUDE files or
// the editor's text.
bool IsBreakpointLine(int line, bool expanded);

// No Break On row watches a pin, which only the host interpreter can do.
bool NoBreakRowOnPin();

// "Break On: Count > 5 ..." with the names as the program spells them.
std::string FormatBreakOnHit(std::string_view text);

// The lines of the program that the engine runs at which it must stop: those of the editor's breakpoints, or of a
// program `expanded` from #INCLUDE files, whose files keep their own. With `report` the Console is told of those.
std::vector<int> GetEngineBreakpoints(bool report, bool expanded);

// A Break On row as an engine that watches by itself takes it; nothing is watched when the variable is empty.
struct BreakOnWatch {
    std::string variable;
    int condition = 0;
    std::string target;
};
std::vector<BreakOnWatch> GetBreakOnWatches();

} // namespace host
