/*
 * Drives the whole application as a user would: a BASIC program goes into the editor, breakpoints,
 * watches or Break On rows are set, keys are pressed, and the status bar, panes and console are
 * compared with what the program must have done. Runs go either to the host interpreter or to the
 * firmware core; g_ForceHostInterpreter picks between them and must be set before the Run command.
 * Tests of the core are skipped when its edition is not built. Editor text, breakpoints and the
 * Break On grid are shared application state, so the text goes in first, then breakpoints, and the
 * grid is read before the run starts.
 */
#include "common/basic/watch_condition.h"
#include "host/bridge/engine/core_engine.h"
#include "host/bridge/engine/engine.h"
#include "host/bridge/run/core_run.h"
#include "host/devices/models/core_link.h"
#include "host/editor/debugger/break_on.h"
#include "host/editor/debugger/breakpoint_file.h"
#include "host/editor/debugger/breakpoints.h"
#include "host/editor/debugger/command_window.h"
#include "host/editor/debugger/run_commands.h"
#include "host/editor/debugger/variables_pane.h"
#include "host/editor/debugger/watches.h"
#include "host/editor/editor_text.h"
#include "host/editor/markers.h"
#include "host/interpreter/core/run/flow_state.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/engine.h"
#include "host/interpreter/frontend.h"
#include "host/toolkit/feature.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tests/app/support/app_test.h"
#include "tests/support/temporary_folder.h"

#include <chrono>
#include <limits>
#include <set>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using ui::Command;
using ui::Key;
using ui::kMainWindow;

// Helpers for stopping and stepping on the host interpreter: Launch starts the run, RunToPause
// waits for it, and Press sends a key and waits again. Tests on the core spell these steps out,
// because Launch would force the host.
class Debugger : public test::AppTest {
protected:
    // Runs the program on the host interpreter with breakpoints on those lines.
    void Launch(std::string_view program, std::initializer_list<int> breakpoints = {})
    {
        // Breakpoints are checked against the text in the editor, so the program has to be there
        // before they are toggled. Toggling also clears a breakpoint that is already set, so a
        // line given here must not carry one.
        SetProgram(program);
        for (const int line : breakpoints)
            host::ToggleBreakpoint(line);
        // The flag outlives this call, so a run begun later by a key stays on the host too.
        host::g_ForceHostInterpreter = true;
        ui::RunCommand(Command::Run);
        Settle();
    }

    // Runs on the host interpreter until the run pauses, and gives the line where it stands.
    int RunToPause()
    {
        // A run that ends satisfies the wait as well, otherwise a program that never pauses would
        // hold it until it gave up. Source lines count from 1, so a result of 0 can only mean that
        // the run is over.
        EXPECT_TRUE(RunUntil([] { return host::CurrentRun().IsPaused() || !host::CurrentRun().IsActive(); }));
        return host::CurrentRun().IsPaused() ? host::CurrentLine().source_line : 0;
    }

    // Hides the fixture's own Press to add the wait and the line. Where a key moves no program
    // along, as with Step Back, or the run should not be waited for, the tests call AppTest::Press
    // directly.
    int Press(ui::KeyCombination keys)
    {
        AppTest::Press(kMainWindow, keys);
        return RunToPause();
    }

    // Gives the value or, when there is none, the explanation in brackets that stands in its
    // place; the type is dropped.
    std::string Watch(const char* expression)
    {
        std::string type;
        return host::EvaluateWatch(expression, type);
    }

    // Puts name, value and scope of each row on a line of its own, as in "count 5 SHOW", so a
    // whole pane compares as one string.
    std::string VariableRows()
    {
        std::string text;
        for (const ui::ListRow& row : ui::kVariablesList.Rows())
            text += row[0] + " " + row[2] + " " + row[5] + "\n";
        return text;
    }
};

constexpr char kCalls[] = "a = 1 : b = 2 : c = 3\n" // 1
                          "Greet 1\n"               // 2
                          "x = 5\n"                 // 3
                          "Greet 2\n"               // 4
                          "END\n"                   // 5
                          "SUB Greet n\n"           // 6
                          "  ' says hello\n"        // 7
                          "  REM\n"                 // 8
                          "  PRINT \"hello\"; n\n"  // 9
                          "END SUB\n";              // 10

TEST_F(Debugger, LineBreakpointsStopOnceAndRoutineHeadersAtEveryCall)
{
    Start();
    SetProgram(kCalls);
    for (const int line : {8, 10, 7})
        host::ToggleBreakpoint(line);
    EXPECT_EQ(Status(), "No breakpoint on line 7: it is blank, a comment, CSUB or END SUB / FUNCTION");
    EXPECT_THAT(host::GetBreakpointLines(), testing::IsEmpty());

    host::ToggleBreakpoint(6);
    EXPECT_EQ(Status(), "Breakpoint set on line 6: it stops each time the routine is called");
    // Takes the breakpoint off again, so that the toggle inside Launch sets it instead of clearing
    // it.
    host::ToggleBreakpoint(6);
    Launch(kCalls, {1, 6});
    EXPECT_EQ(RunToPause(), 1);
    EXPECT_EQ(Status(), "Breakpoint at line 1 - Run to continue, or step");
    EXPECT_EQ(Press(Key::F5), 9);
    EXPECT_EQ(Press(Key::F5), 9);
    EXPECT_EQ(Press(Key::F5), 0);
    EXPECT_EQ(Console(), "hello 1\nhello 2\n");
}

TEST_F(Debugger, StepsOverRoutinesSkipsLinesAndWalksBack)
{
    Start();
    Launch(kCalls, {2});
    ASSERT_EQ(RunToPause(), 2);
    EXPECT_EQ(Press(Key::F10), 3);
    EXPECT_EQ(Console(), "hello 1\n");
    EXPECT_EQ(Press(Shift(Key::F10)), 4);
    EXPECT_EQ(Status(), "Skipped line 3, now at line 4");
    // Skipping has to leave x = 5 undone, not merely move the highlight.
    EXPECT_EQ(Watch("x"), "(no variable X yet)");
    EXPECT_EQ(Press(Key::F7), 9);

    EXPECT_THAT(host::GetStepBackHistory(), ElementsAre(9, 4, 10, 9, 2, 1));
    AppTest::Press(kMainWindow, Shift(Key::F7));
    AppTest::Press(kMainWindow, Shift(Key::F7));
    EXPECT_EQ(host::g_HighlightedLine, 10);
    EXPECT_THAT(Status(), StartsWith("Step Back 2: line 10 ran before line 9 (where it stopped)."));
    AppTest::Press(kMainWindow, Key::F7);
    AppTest::Press(kMainWindow, Key::F7);
    EXPECT_EQ(host::g_HighlightedLine, 9);
    EXPECT_THAT(Status(), StartsWith("Back at line 9, where it stopped - Step"));
}

TEST_F(Debugger, StepFromAStoppedProgramStandsAtItsFirstStatement)
{
    Start();
    SetProgram("PRINT 1\nPRINT 2\n");
    host::g_ForceHostInterpreter = true;
    AppTest::Press(kMainWindow, Key::F7);
    EXPECT_TRUE(host::CurrentRun().IsPaused()) << Status();
    EXPECT_EQ(host::CurrentLine().source_line, 1);
    EXPECT_EQ(Console(), "");
    EXPECT_EQ(Press(Key::F7), 2);
    EXPECT_EQ(Console(), " 1\n");
}

// Pauses before PRINT Twice(n), evaluates a range of watches, then lets the program finish to show
// that its result is still 8.
TEST_F(Debugger, WatchesNeverChangeWhatTheProgramSees)
{
    Start();
    constexpr char kProgram[] = "DIM n AS INTEGER = 4, s$ = \"hi\"\nPRINT Twice(n)\nEND\n"
                                "FUNCTION Twice(v)\n  calls = calls + 1\n  Twice = v * 2\nEND FUNCTION\n";
    Launch(kProgram, {2});
    ASSERT_EQ(RunToPause(), 2);

    // Anything that would draw a random number, take a key, touch a bus or run program code is
    // refused with its reason. The row for calls follows the two that name Twice: had either run
    // the FUNCTION, calls would exist by then. &HFF + 1E2 is 255 + 100, and GP2x must be read as a
    // name, not as pin GP2 with something after it.
    const std::pair<const char*, const char*> kCases[] = {
        {"n * 2 + 1", "9"},
        {"s$ + \"!\"", "\"hi!\""},
        {"LEFT$(s$, 1)", "\"h\""},
        {"RND * 10", "(not worked out: RND would change what the program sees)"},
        {"INKEY$", "(not worked out: INKEY$ would change what the program sees)"},
        {"EVAL(\"calls\")", "(not worked out: EVAL would change what the program sees)"},
        {"CALL(\"Twice\", 2)", "(not worked out: CALL would change what the program sees)"},
        {"SPI(1)", "(not worked out: SPI would change what the program sees)"},
        {"Twice(3)", "(not worked out: it would run the FUNCTION TWICE)"},
        {"calls", "(no variable CALLS yet)"},
        {"PIN(GP2)", "0"},
        {"GP2x", "(no variable GP2X yet)"},
        {"&HFF + 1E2", "355"},
        {"(n", "(Expected ))"},
    };
    for (const auto& [expression, value] : kCases)
        EXPECT_EQ(Watch(expression), value) << expression;

    host::AddWatch("n ");
    // Trailing blanks and letter case make no new watch, so "n " and "N" share one row.
    host::AddWatch("N");
    EXPECT_EQ(Status(), "Already in the Watch window: N");
    ASSERT_EQ(ui::kWatchList.RowCount(), 1);
    EXPECT_EQ(ui::kWatchList.Cell(0, 1), "4");
    EXPECT_EQ(ui::kWatchList.Cell(0, 2), "Number");

    EXPECT_EQ(Press(Key::F5), 0);
    EXPECT_EQ(Console(), " 8\n");
}

// The global count and the parameter of the same name must stay apart, both in the rows and when
// one of them is changed.
TEST_F(Debugger, VariablesShowEachScopeAndTakeNewValues)
{
    Start();
    constexpr char kProgram[] = "DIM count AS INTEGER = 1, myVar(3)\nCONST k = 2\nShow 5\nPRINT count\nEND\n"
                                "SUB Show count\n  PRINT count\nEND SUB\n";
    Launch(kProgram, {7});
    ASSERT_EQ(RunToPause(), 7);
    Settle();
    host::RefreshVariablesPane();
    // Inside Show both counts are listed, each with its scope, and the constant k has no row.
    EXPECT_EQ(VariableRows(), "count 1 global\ncount 5 SHOW\nmyVar() array (3) global\n");

    // The reply is queued first because the double click opens the dialog that asks for the value.
    Answer("2.6");
    ASSERT_TRUE(ui::robot::DoubleClickRow(ui::kVariablesList, 0));
    Settle();
    EXPECT_EQ(Status(), "COUNT changed to 2.6");
    // An array has no single value to change, so this row is refused in the status bar and no
    // reply is queued for it.
    ASSERT_TRUE(ui::robot::DoubleClickRow(ui::kVariablesList, 2));
    Settle();
    EXPECT_EQ(Status(), "MYVAR() can't be changed here (a constant, an array or a structure: change its elements)");
    EXPECT_EQ(Press(Key::F5), 0);
    // The SUB still prints its own 5, while the global, an INTEGER, has taken 2.6 as 3.
    EXPECT_EQ(Console(), " 5\n 3\n");
}

// A row fires when its condition turns true, not as long as it holds: A(3) reaches 10 on the tenth
// pass, and passes 11 and 12 run through to the end.
TEST_F(Debugger, BreakOnRowsStopWhereTheirConditionBecomesTrue)
{
    Start();
    constexpr char kProgram[] = "DIM A(5)\nFOR i = 1 TO 12\n  A(3) = i\nNEXT\n";
    SetProgram(kProgram);
    host::RescanProgram();
    ui::kBreakOnVariable.SetEntries({"", "A()", "I"});
    ui::kBreakOnVariable.Select(1);
    ui::kBreakOnIndex.SetText("3");
    ui::kBreakOnCondition.Select(4);
    ui::kBreakOnTarget.SetText("\"10\"");
    (ui::kBreakOnVariable + 1).SetEntries({"", "A()", "I"});
    (ui::kBreakOnVariable + 1).Select(2);
    (ui::kBreakOnCondition + 1).Select(1);
    (ui::kBreakOnEnabled + 1).SetTicked(false);
    // Filling in the controls is not enough; the debugger works from what this call reads out of
    // them.
    host::ReadBreakOnGrid();

    Launch(kProgram);
    RunToPause();
    // The stop is shown at the line that stored the value, not at the one that would run next.
    EXPECT_EQ(host::g_HighlightedLine, 3);
    EXPECT_EQ(Status(), "Break On: A(3) reached the target (9 -> 10) at line 3 - Run to continue, or step");
    EXPECT_EQ(host::HitBreakOnRow(), 0);
    EXPECT_EQ(Press(Key::F5), 0);
}

// Paused inside a FUNCTION, the host interpreter cannot take an edit in; on the core the program is the core's own.
// Neither may let the edit pass without a word.
constexpr std::string_view kFunctionProgram = "FUNCTION f(n)\n"   // 1
                                              "  f = n * 11\n"    // 2
                                              "END FUNCTION\n"    // 3
                                              "PRINT \"sum is\"; f(5)\n";

// Takes a source line counted from 1, where Scintilla counts from 0. The text goes through the
// fixture's typing, not straight into the document, so the editor can turn it down.
void TypeAtEndOfLine(int line, std::string_view text, test::AppTest& app)
{
    ui::kCodeEditor.Send(ui::sci::SCI_GOTOLINE, line - 1);
    ui::kCodeEditor.Send(ui::sci::SCI_LINEEND);
    app.Type(ui::kCodeEditor, text);
}

// The edit turns n * 11 into n * 110. The paused run has to finish with the old line, giving 5 *
// 11 = 55, and the next run has to give 550.
TEST_F(Debugger, AnEditPausedInsideAFunctionIsMarkedAndSaidToWaitOnTheHost)
{
    Start();
    // The FUNCTION waits in a nested loop of its own, so the user acts from a tick inside it.
    std::string status;
    bool marked = false;
    bool edited = false;
    // The callback captures the locals by reference and does all its work in one tick: edit, note
    // the status and marks, continue. What it saw is checked after the run.
    ui::OnTick(ui::FastTick::Editor, [&] {
        if (!host::g_DebugPaused || edited)
            return;
        // Set before the edit and the continue, so that a tick arriving during either does not
        // type a second 0.
        edited = true;
        ui::kCodeEditor.Send(ui::sci::SCI_GOTOLINE, 1);
        ui::kCodeEditor.Send(ui::sci::SCI_LINEEND);
        ui::kCodeEditor.SendPointer(ui::sci::SCI_REPLACESEL, 0, "0");
        status = Status();
        // Three characters in, past the indent and the f, lies within the text of the edited line.
        // Both the margin marker's bit and the indicator at that place must be set for the edit to
        // count as marked.
        const intptr_t text = ui::kCodeEditor.Send(ui::sci::SCI_POSITIONFROMLINE, 1) + 3;
        marked = (ui::kCodeEditor.Send(ui::sci::SCI_MARKERGET, 1) & (1 << host::kPendingEditMarker)) &&
                 ui::kCodeEditor.Send(ui::sci::SCI_INDICATORVALUEAT, host::kPendingEditIndicator, text);
        host::RunProgram(); // Continue
    });
    Launch(kFunctionProgram, {2});
    ASSERT_TRUE(RunUntilStopped());
    EXPECT_TRUE(edited);
    EXPECT_THAT(status, HasSubstr("picked up when the program next stops outside the FUNCTION"));
    EXPECT_TRUE(marked);
    EXPECT_THAT(Console(), HasSubstr("sum is 55"));
    // The marks stand for an edit that has not been taken in, so they have to go once the run is
    // over.
    EXPECT_TRUE(RunUntil([] { return !host::HasPendingEditMarks(); }));

    // Run again, the edit is the program.
    host::ToggleBreakpoint(2);
    // Launch gets the edited text back from the editor, and with the breakpoint toggled off it
    // runs through to 5 * 110.
    Launch(host::GetEditorText());
    ASSERT_TRUE(RunUntilStopped());
    EXPECT_THAT(Console(), HasSubstr("sum is 550"));
}

// Here the key stroke is refused outright, so the text must be unchanged and the run must still
// give 55.
TEST_F(Debugger, OnTheCoreAKeyStrokeWhilePausedSaysWhyTheCodeCannotChange)
{
    SKIP_WITHOUT_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    SetProgram(kFunctionProgram);
    host::ToggleBreakpoint(2);
    host::g_ForceHostInterpreter = false;
    ui::RunCommand(Command::Run);
    // Without this a run that had fallen back to the host would carry on into checks meant for the
    // core.
    ASSERT_TRUE(host::g_CoreRunActive);
    ASSERT_TRUE(RunUntil([] { return host::CurrentRun().IsPaused(); }));
    TypeAtEndOfLine(2, "0", *this);
    EXPECT_EQ(host::GetEditorText(), kFunctionProgram);
    EXPECT_THAT(Status(), HasSubstr("The firmware core runs its own copy of the program: stop it (Shift+F5)"));
    AppTest::Press(kMainWindow, Key::F5);
    EXPECT_TRUE(RunUntilConsoleShows("sum is 55"));
}

TEST_F(Debugger, OnTheCoreABreakpointOnASubHeaderStopsInsideTheCall)
{
    SKIP_WITHOUT_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    constexpr char kProgram[] = "FOR i = 1 TO 2\n"      // 1
                                "  Count i\n"           // 2
                                "NEXT\n"                // 3
                                "END\n"                 // 4
                                "SUB Count n\n"         // 5
                                "  total = total + n\n" // 6
                                "END SUB\n";            // 7
    SetProgram(kProgram);
    host::ToggleBreakpoint(5);
    host::g_ForceHostInterpreter = false;
    ui::RunCommand(Command::Run);
    ASSERT_TRUE(host::g_CoreRunActive);
    ASSERT_TRUE(RunUntil([] { return host::CurrentRun().IsPaused(); }));
    EXPECT_EQ(host::g_HighlightedLine, 6);
    EXPECT_EQ(Status(),
              "Breakpoint at line 6, called from line 2 - Run (F5) carries on, Step (F7), Step Back (Shift+F7)");
    EXPECT_EQ(Watch("n"), "1");

    AppTest::Press(kMainWindow, Key::F5);
    ASSERT_TRUE(RunUntil([] { return host::CurrentRun().IsPaused(); }));
    EXPECT_EQ(Watch("n"), "2");
    EXPECT_EQ(Watch("total"), "1");
    // The first call fills the list of variables, from which total is picked by its position; the
    // second one brings that row's value up to date.
    host::BuildPinUsageList();
    const std::vector<std::string> names = ui::kBreakOnVariable.Entries();
    ui::kBreakOnVariable.Select(static_cast<int>(std::ranges::find(names, "total") - names.begin()));
    host::BuildPinUsageList();
    EXPECT_EQ(ui::kBreakOnValue.Text(), "1");
    AppTest::Press(kMainWindow, Shift(Key::F7));
    EXPECT_THAT(Status(), StartsWith("Step Back 1: line 2 ran before line 6"));
    host::RefreshVariablesPane();
    EXPECT_THAT(VariableRows(), HasSubstr("i 2 global"));
    // A row of the core's is no host interpreter variable, even when one of that name exists.
    const size_t asked = dialogs.size();
    ASSERT_TRUE(ui::robot::DoubleClickRow(ui::kVariablesList, 0));
    Settle();
    // No dialog may open, since the value could not be handed to the core.
    EXPECT_EQ(dialogs.size(), asked);

    AppTest::Press(kMainWindow, Key::F5);
    EXPECT_TRUE(RunUntilStopped());
}

// Covers two things that need the core to run many lines between stops: a Break On row watching a
// whole array through a loop, and Step Over across a recursive call.
TEST_F(Debugger, OnTheCoreABreakOnRowStopsALoopAndStepOverRunsARecursiveFunction)
{
    SKIP_WITHOUT_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    constexpr char kProgram[] = "DIM A(4, 2)\n"                              // 1
                                "FOR i = 1 TO 9\n"                           // 2
                                "  t = i * 10\n"                             // 3
                                "  IF i = 7 THEN A(3, 1) = 7\n"              // 4
                                "NEXT\n"                                     // 5
                                "x = Fact(4)\n"                              // 6
                                "y = x + 1\n"                                // 7
                                "END\n"                                      // 8
                                "FUNCTION Fact(n)\n"                         // 9
                                "  IF n < 2 THEN Fact = 1 : EXIT FUNCTION\n" // 10
                                "  Fact = n * Fact(n - 1)\n"                 // 11
                                "END FUNCTION\n";                            // 12
    SetProgram(kProgram);
    ui::kBreakOnVariable.SetEntries({"", "A()", "I", "T"});
    // No index is given, so the row covers the whole array, and the status has to name the
    // element: A(3,1) goes from 0 to 7 on the seventh pass, when t is 70.
    ui::kBreakOnVariable.Select(1);
    ui::kBreakOnCondition.Select(static_cast<int>(common::WatchCondition::Changed));
    host::ReadBreakOnGrid();
    host::g_ForceHostInterpreter = false;
    ui::RunCommand(Command::Run);
    ASSERT_TRUE(host::g_CoreRunActive);
    ASSERT_TRUE(RunUntil([] { return host::CurrentRun().IsPaused() || !host::CurrentRun().IsActive(); }));
    EXPECT_THAT(Status(), StartsWith("Break On: A() changed at A(3,1) (0 -> 7), stopped before line 5"));
    EXPECT_EQ(host::HitBreakOnRow(), 0);
    host::RefreshVariablesPane();
    EXPECT_THAT(VariableRows(), testing::AllOf(HasSubstr("i 7 global"), HasSubstr("t 70 global")));

    // Three lines back the loop stood at its NEXT of the pass before: 5, 3, 4 have run since.
    for (int step = 0; step < 3; ++step)
        AppTest::Press(kMainWindow, Shift(Key::F7));
    EXPECT_THAT(Status(), StartsWith("Step Back 3: "));
    host::RefreshVariablesPane();
    EXPECT_THAT(VariableRows(), testing::AllOf(HasSubstr("i 6 global"), HasSubstr("t 60 global")));

    host::ToggleBreakpoint(6);
    // Passes 8 and 9 leave the array alone, so the row stays quiet and the next stop is the
    // breakpoint.
    AppTest::Press(kMainWindow, Key::F5);
    ASSERT_TRUE(RunUntil([] { return host::CurrentRun().IsPaused() && host::g_HighlightedLine == 6; }));
    AppTest::Press(kMainWindow, Key::F10);
    ASSERT_TRUE(RunUntil([] { return host::CurrentRun().IsPaused() && host::g_HighlightedLine != 6; }));
    EXPECT_EQ(host::g_HighlightedLine, 7);
    EXPECT_EQ(Watch("x"), "24");
    EXPECT_EQ(host::CurrentEngine().CallStack(), "");

    AppTest::Press(kMainWindow, Key::F5);
    EXPECT_TRUE(RunUntilStopped());
}

// Esc must pause a loop that never ends by itself, a second Esc must resume it, and Shift+F5 ends
// it.
TEST_F(Debugger, OnTheCoreEscPausesAnEndlessLoopAndAWatchSeesItsCounter)
{
    SKIP_WITHOUT_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    StartOnCore("DO\n  n = n + 1\nLOOP\n");
    // While n has no value the watch gives a message in brackets, which atof reads as 0, so the
    // wait simply goes on.
    ASSERT_TRUE(RunUntil([&] { return std::atof(Watch("n").c_str()) > 1000; }));
    AppTest::Press(kMainWindow, Key::Escape);
    ASSERT_TRUE(RunUntil([] { return host::CurrentRun().IsPaused(); }));
    EXPECT_THAT(Status(), testing::MatchesRegex("Paused at line [23] - Run \\(F5\\) carries on.*"));
    const std::string paused_at = Watch("n");
    // Lets the application run on with the program paused; a counter that still moved would show
    // that the core had not really stopped.
    Settle();
    EXPECT_EQ(Watch("n"), paused_at);

    AppTest::Press(kMainWindow, Key::Escape);
    EXPECT_FALSE(host::CurrentRun().IsPaused());
    AppTest::Press(kMainWindow, Shift(Key::F5));
    EXPECT_TRUE(RunUntilStopped());
}

// Goes through the whole life of a .bp file: saved when the program is left, loaded again after
// the source has changed, used in a run, and left alone when saving is declined.
TEST_F(Debugger, BreakpointsAndBreakOnRowsComeBackWhereTheirLinesMoved)
{
    const std::filesystem::path program = folder / "count.bas";
    const std::filesystem::path saved = folder / "count.bas.bp";
    constexpr char kProgram[] = "DIM A(5)\nFOR i = 1 TO 12\n  A(3) = i\nNEXT\nPRINT \"done\"\n";
    test::PutFile(program, kProgram);
    Start(program.string());
    host::ToggleBreakpoint(5);
    ui::kBreakOnVariable.SetEntries({"", "A()", "I"});
    ui::kBreakOnVariable.Select(1);
    ui::kBreakOnIndex.SetText("3");
    ui::kBreakOnCondition.Select(4);
    ui::kBreakOnTarget.SetText("10");
    host::ReadBreakOnGrid();

    // Questions are answered from a queue, so each Answer comes ahead of the action that asks.
    Answer("Yes");
    Choose(Command::New);
    EXPECT_EQ(dialogs.back().text,
              "1 breakpoint(s) and 1 conditional breakpoint row(s) set in count.bas.\nSave them for next time?");
    const std::string kept = platform::ReadFile(saved).value_or("");
    // The breakpoint keeps its line's text beside the number, which is what lets it be found again
    // after the line has moved. The C line reads: ticked, condition 4, on A(3), target 10.
    EXPECT_EQ(kept, "; Quillon breakpoints for count.bas (B line|text, C on|break on|variable|target)\r\n"
                    "B 5|PRINT \"done\"\nC 1|4|A(3)|10\n");

    // Another editor adds two lines above, and a pin row was kept from a run that used the pin.
    test::PutFile(program, std::string("' counts\n\n") + kProgram);
    // The leading 0 of the added row means that it is not ticked, which keeps the pin from having
    // a say in the run below.
    test::PutFile(saved, kept + "C 0|7|GP2 (pin 4)|\n");
    Answer("Yes");
    ui::robot::DropFiles(kMainWindow, {program.string()});
    Settle();
    EXPECT_EQ(Status(), "1 breakpoint(s) and 2 conditional row(s) loaded from count.bas.bp");
    EXPECT_THAT(host::GetBreakpointLines(), ElementsAre(7));
    EXPECT_EQ(ui::kBreakOnVariable.Text(), "A()");
    EXPECT_EQ(ui::kBreakOnIndex.Text(), "3");
    EXPECT_EQ((ui::kBreakOnVariable + 1).Text(), "GP2 (pin 4)");
    EXPECT_EQ((ui::kBreakOnIndex + 1).Text(), "");
    EXPECT_FALSE((ui::kBreakOnEnabled + 1).IsTicked());

    host::g_ForceHostInterpreter = true;
    ui::RunCommand(Command::Run);
    RunToPause();
    EXPECT_EQ(Status(), "Break On: A(3) reached the target (9 -> 10) at line 5 - Run to continue, or step");
    EXPECT_EQ(host::HitBreakOnRow(), 0);
    EXPECT_EQ(Press(Key::F5), 7);
    // This stop came from the plain breakpoint, so the row that fired earlier must no longer be
    // named.
    EXPECT_EQ(host::HitBreakOnRow(), -1);
    Press(Key::F5);

    // The breakpoint has moved with its line, so leaving asks again; declining keeps the file as it was.
    Answer("No");
    Choose(Command::New);
    EXPECT_THAT(dialogs.back().text, StartsWith("1 breakpoint(s) and 2 conditional breakpoint row(s)"));
    EXPECT_EQ(platform::ReadFile(saved).value_or(""), kept + "C 0|7|GP2 (pin 4)|\n");
}

// Results are line numbers counted from 1, with 0 for a text that is not found.
TEST(BreakpointFile, FindsAMovedLineNearestFirstAndTheUpperOfTwo)
{
    const std::vector<std::string> lines = {"a = 1", "x = 2", "b = 3", "", "x = 2", "c = 4"};
    const std::tuple<int, const char*, int> kCases[] = {
        {2, "x = 2", 2}, {3, "x = 2", 2}, {4, "x = 2", 5}, {1, "c = 4", 6},
        {9, "a = 1", 1}, {3, "gone", 0},  {4, "", 4},      {7, "", 0},
        // A damaged file may name any line: the search still covers only the program's lines.
        {std::numeric_limits<int>::max(), "x = 2", 5}, {std::numeric_limits<int>::min(), "x = 2", 2},
        {std::numeric_limits<int>::max(), "gone", 0},
    };
    for (const auto& [line, text, found] : kCases)
        EXPECT_EQ(host::FindMovedLine(line, text, lines), found) << line << " " << text;
}

// A breakpoint that was saved with an included file must work in the program that includes it, and
// the stop must be told in that file's own line numbers.
TEST_F(Debugger, OnTheCoreABreakpointKeptForAnIncludedSubNamesItsFile)
{
    SKIP_WITHOUT_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    test::PutFile(DriveA() / "lib.inc", "' greetings\nSUB Hello n\n  PRINT \"hello\"; n\nEND SUB\n");
    test::PutFile(DriveA() / "lib.inc.bp", "; Quillon breakpoints for lib.inc\r\nB 2|SUB Hello n\n");
    host::g_ForceHostInterpreter = false;
    SetProgram("#INCLUDE \"lib\"\nx = 1\nHello x\n");
    ui::RunCommand(Command::Run);
    ASSERT_TRUE(host::g_CoreRunActive);
    ASSERT_TRUE(RunUntil([] { return host::CurrentRun().IsPaused() || !host::CurrentRun().IsActive(); }));
    EXPECT_EQ(Status(), "Breakpoint at line 3 of lib.inc, called from line 3 - Run (F5) carries on, Step (F7), Step "
                        "Back (Shift+F7)");
    EXPECT_THAT(Console(), HasSubstr("[Quillon] #INCLUDE: 1 breakpoint(s) in lib.inc (saved in its .bp file)"));
    EXPECT_EQ(Watch("n"), "1");
    AppTest::Press(kMainWindow, Key::F5);
    EXPECT_TRUE(RunUntilStopped());
    EXPECT_THAT(Console(), HasSubstr("hello 1"));
}

// The first Esc asks for a pause before the next line, but INPUT does not reach one until
// something is entered. A second Esc therefore ends the run.
TEST_F(Debugger, OnTheCoreASecondEscBreaksIntoAnInput)
{
    SKIP_WITHOUT_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    StartOnCore("PRINT \"ready\"\nINPUT a\nPRINT a\n");
    // The question mark is the prompt of INPUT, so from here on the program is known to be
    // waiting.
    ASSERT_TRUE(RunUntilConsoleShows("?"));
    AppTest::Press(kMainWindow, Key::Escape);
    EXPECT_THAT(Status(), StartsWith("Pausing: it stops before its next line"));
    const int64_t asked = platform::ElapsedMilliseconds();
    // Serves as a delay of 400 ms during which the application keeps running, giving a pause every
    // chance to happen before it is ruled out.
    ASSERT_TRUE(RunUntil([&] { return platform::ElapsedMilliseconds() > asked + 400; }));
    EXPECT_FALSE(host::CurrentRun().IsPaused());
    AppTest::Press(kMainWindow, Key::Escape);
    EXPECT_TRUE(RunUntilStopped());
}

// ScanProgramForEngine gives the reason for staying on the host, or an empty text when there is
// none. A ticked row on a pin is such a reason, and unticking it removes it again.
TEST_F(Debugger, ABreakOnRowOnAPinKeepsTheRunOnTheHost)
{
    SKIP_WITHOUT_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    EXPECT_EQ(host::ScanProgramForEngine("PRINT 1\n"), "");
    ui::kBreakOnVariable.SetEntries({"", "GP2 (pin 4)"});
    ui::kBreakOnVariable.Select(1);
    ui::kBreakOnCondition.Select(7);
    host::ReadBreakOnGrid();
    EXPECT_EQ(host::ScanProgramForEngine("PRINT 1\n"), "Break On rows on a pin");
    (ui::kBreakOnEnabled).SetTicked(false);
    host::ReadBreakOnGrid();
    EXPECT_EQ(host::ScanProgramForEngine("PRINT 1\n"), "");
}

// The loop never ends, so the pane has to refresh while the program runs, and a refresh must not
// lose the selected row.
TEST_F(Debugger, UnderLiveUpdateTheVariablesFollowARunAndKeepTheSelection)
{
    Start();
    Launch("a = 1\nDO\n  n = n + 1\nLOOP\n");
    // Waits until both a and n have rows, since n only appears once the loop has begun.
    ASSERT_TRUE(RunUntil([] { return ui::kVariablesList.RowCount() == 2; }));
    ui::kVariablesList.Select(1);
    const std::string first = ui::kVariablesList.Cell(1, 2);
    // A value that changes proves that a refresh has happened since the selection; only then do
    // the checks below mean anything.
    ASSERT_TRUE(RunUntil([&] { return ui::kVariablesList.Cell(1, 2) != first; }));
    EXPECT_EQ(ui::kVariablesList.Cell(1, 0), "n");
    EXPECT_EQ(ui::kVariablesList.Selected(), 1);
    EXPECT_TRUE(host::CurrentRun().IsActive());
    AppTest::Press(kMainWindow, Shift(Key::F5));
}

// On the host, Esc takes effect within the key press itself, so the pause and the resumption are
// checked at once, without a wait.
TEST_F(Debugger, EscBreaksIntoAHostRunAndCarriesItOn)
{
    Start();
    Launch("DO\n  n = n + 1\nLOOP\n");
    AppTest::Press(kMainWindow, Key::Escape);
    EXPECT_TRUE(host::CurrentRun().IsPaused());
    EXPECT_THAT(Status(),
                testing::MatchesRegex(
                    "Break at line [123] - Continue \\(Esc\\) or Run carries on; Simulate > Stop Program ends it"));
    AppTest::Press(kMainWindow, Key::Escape);
    EXPECT_FALSE(host::CurrentRun().IsPaused());
    EXPECT_EQ(Status(), "Running");
    AppTest::Press(kMainWindow, Shift(Key::F5));
}

// A tip appears for an element or a variable that has a value. There is none for a variable not
// yet set, for a FUNCTION, which would have to run, or for a plain number.
TEST_F(Debugger, HoverShowsWhatCanBeWorkedOutSafelyAndNothingElse)
{
    Start();
    constexpr char kProgram[] = "DIM X(5)\nX(3) = 7 : s$ = \"it\"\nPRINT X(3), s$, later, Twice(2), 42\nEND\n"
                                "FUNCTION Twice(v)\n  Twice = v * 2\nEND FUNCTION\n";
    Launch(kProgram, {3});
    ASSERT_EQ(RunToPause(), 3);
    const auto tip_at = [](std::string_view word) {
        ui::kCodeEditor.Send(ui::sci::SCI_CALLTIPCANCEL);
        const size_t column = host::GetEditorLine(2).find(word);
        host::ShowHoverValueTip(host::LineStart(2) + static_cast<int>(column) + 1);
        return ui::kCodeEditor.Send(ui::sci::SCI_CALLTIPACTIVE) != 0;
    };
    EXPECT_TRUE(tip_at("X(3)"));
    EXPECT_TRUE(tip_at("s$"));
    for (const char* word : {"later", "Twice", "42"})
        EXPECT_FALSE(tip_at(word)) << word;
    AppTest::Press(kMainWindow, Shift(Key::F5));
}

// The key goes down and is let up only after the run has ended, so the stop must come from holding
// it, not from its release.
TEST_F(Debugger, OnTheCoreHoldingEscStopsAnEndlessLoop)
{
    SKIP_WITHOUT_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    StartOnCore("DO\n  n = n + 1\nLOOP\n");
    ASSERT_TRUE(RunUntil([&] { return std::atof(Watch("n").c_str()) > 0; }));
    ui::robot::KeyDown(kMainWindow, Key::Escape);
    EXPECT_TRUE(RunUntilStopped());
    EXPECT_THAT(Status(), StartsWith("Stopped"));
    ui::robot::KeyUp(kMainWindow, Key::Escape);
}

// After the pause the program only sets x and never touches A, so the row has no cause to fire. If
// the watch's read of A(1) passed for the program's own use of the array, it would.
TEST_F(Debugger, AWatchOnAnElementLeavesAWholeArrayRowAlone)
{
    Start();
    constexpr char kProgram[] = "DIM A(5)\nA(2) = 7\nx = 1\nx = 2\n";
    SetProgram(kProgram);
    host::RescanProgram();
    ui::kBreakOnVariable.SetEntries({"", "A()"});
    ui::kBreakOnVariable.Select(1);
    ui::kBreakOnCondition.Select(1);
    host::ReadBreakOnGrid();
    Launch(kProgram, {3});
    ASSERT_EQ(RunToPause(), 3);
    EXPECT_EQ(Watch("A(1)"), "0");
    EXPECT_EQ(Press(Key::F5), 0);
    EXPECT_EQ(host::HitBreakOnRow(), -1) << Status();
}

// A whole array's row shows the element that the program used last, in one or two dimensions, and goes on showing it
// whatever elements a watch reads meanwhile.
TEST_F(Debugger, AWholeArrayRowShowsTheElementLastUsedByTheProgramNotByAWatch)
{
    Start();
    constexpr char kProgram[] = "DIM B(3, 4), s$(2), C(3)\nB(2, 3) = 5 : s$(1) = \"hi\"\nx = 1\n";
    Launch(kProgram, {3});
    ASSERT_EQ(RunToPause(), 3);
    const char* kRows[] = {"B()", "S$()", "C()"};
    // One grid row for each array: two dimensions, strings, and one that the program never uses.
    for (int row = 0; row < 3; ++row) {
        (ui::kBreakOnVariable + row).SetEntries({"", kRows[row]});
        (ui::kBreakOnVariable + row).Select(1);
    }
    // Rebuilds the list before reading it, so each comparison sees fresh values and not those left
    // from the last one.
    const auto shown = [] {
        host::BuildPinUsageList();
        std::string text;
        for (int row = 0; row < 3; ++row)
            text += (ui::kBreakOnValue + row).Text() + " [" + (ui::kBreakOnLastIndex + row).Text() + "]\n";
        return text;
    };
    // C has been declared but no element of it used, so it shows its size and an empty index.
    constexpr char kShown[] = "5 [2,3]\n\"hi\" [1]\narray (3) []\n";
    EXPECT_EQ(shown(), kShown);
    // The watches read elements other than those the rows show, B(1,1), s$(2) and C(2), and the
    // rows must come out exactly as before.
    EXPECT_EQ(Watch("B(1, 1) + B(2, 3)"), "5");
    EXPECT_EQ(Watch("s$(2)"), "\"\"");
    EXPECT_EQ(Watch("C(2)"), "0");
    EXPECT_EQ(shown(), kShown);
    AppTest::Press(kMainWindow, Shift(Key::F5));
}

// With Trace on, the status bar follows the core from line to line until the breakpoint ends it.
TEST_F(Debugger, OnTheCoreTraceShowsEachLineUntilABreakpoint)
{
    SKIP_WITHOUT_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    SetProgram("a = 1\nb = 2\nc = 3\nPRINT a + b + c\n");
    host::ToggleBreakpoint(4);
    AppTest::Press(kMainWindow, Key::F8);
    ASSERT_TRUE(host::g_TraceMode);
    host::g_ForceHostInterpreter = false;
    ui::RunCommand(Command::Run);
    ASSERT_TRUE(host::g_CoreRunActive);
    std::set<std::string> shown;
    const bool paused = RunUntil([&] {
        if (Status().starts_with("Trace: "))
            shown.insert(Status());
        return host::CurrentRun().IsPaused();
    });
    ASSERT_TRUE(paused);
    EXPECT_THAT(shown, testing::IsSupersetOf({"Trace: line 2", "Trace: line 3"}));
    EXPECT_THAT(Status(), StartsWith("Breakpoint at line 4"));
    // F8 turns Trace off again before the run carries on to print 1 + 2 + 3.
    AppTest::Press(kMainWindow, Key::F8);
    AppTest::Press(kMainWindow, Key::F5);
    EXPECT_TRUE(RunUntilStopped());
    EXPECT_THAT(Console(), HasSubstr(" 6"));
}

} // namespace

namespace {

// Looks at the Variables pane and the margin once a run is over. Most tests go round once for each
// engine, as both must leave the same things behind.
class VariablesAfterARun : public test::AppTest {
protected:
    // Long enough for the Variables pane's timer to come round.
    void Idle()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
        (void)RunUntil([&] { return std::chrono::steady_clock::now() > until; });
    }

    // Each name is followed by a blank, so an empty pane gives an empty string and the order of
    // the rows is compared too.
    static std::string Names()
    {
        std::string names;
        for (const ui::ListRow& row : ui::kVariablesList.Rows())
            names += row[0] + " ";
        return names;
    }

    // On the board whose core the build has, if it has one, so that each engine can be tried.
    void StartWithACore()
    {
        if (test::IsEditionBuilt("rp2350"))
            ChooseBoardAtStart("CorvalisRP2350");
        Start();
    }

    // The host comes first, and the core only joins in when its edition is built, so the tests
    // still check something without it.
    static std::vector<bool> OnHostThenCore()
    {
        return test::IsEditionBuilt("rp2350") ? std::vector{true, false} : std::vector{true};
    }

    void RunOn(bool on_host, std::string_view program) { on_host ? RunOnHost(program) : RunOnCore(program); }
};

// A program that is turned down never gets variables of its own, so those of the run before would
// seem to belong to it. The pane must be empty after the refusal and fill again with the next good
// run.
TEST_F(VariablesAfterARun, AreNotShownForTheNextProgramWhenItIsRefused)
{
    StartWithACore();
    for (const bool on_host : OnHostThenCore()) {
        SCOPED_TRACE(on_host ? "host" : "core");
        const auto run = [&](std::string_view program) { RunOn(on_host, program); };
        run("presses = 3\nPRINT presses\n");
        Idle();
        EXPECT_EQ(Names(), "presses ");
        SetProgram("a = 1\nfoo bar\n");
        ui::RunCommand(Command::Run);
        Settle();
        // Checks both engines, because the refusal must have come before either was started.
        EXPECT_FALSE(host::CurrentRun().IsActive() || host::g_CoreRunActive);
        EXPECT_THAT(Status(), HasSubstr("problem(s) found"));
        Idle();
        EXPECT_EQ(Names(), "");
        run("b = 2\n");
        Idle();
        EXPECT_EQ(Names(), "b ");
    }
}

// What an earlier program left in the panes and the margin goes once it no longer stands for the editor's text.
TEST_F(VariablesAfterARun, GoWhenAnotherProgramIsOpenedOrANewOneBegun)
{
    StartWithACore();
    test::PutFile(folder / "other.bas", "DIM B = 2\nPRINT B\n");
    for (const bool on_host : OnHostThenCore()) {
        SCOPED_TRACE(on_host ? "host" : "core");
        const auto run = [&](std::string_view program) { RunOn(on_host, program); };
        run("presses = 3\nPRINT presses\n");
        Idle();
        ASSERT_EQ(Names(), "presses ");
        Answer("No"); // the program was never saved
        Choose(Command::New);
        Idle();
        EXPECT_EQ(Names(), "");

        // New has emptied the editor and the pane, so the program is run again to have something
        // that Open must clear away.
        run("presses = 3\nPRINT presses\n");
        Idle();
        // Opening asks for a file and, as the program is unsaved, whether to keep it; both replies
        // are ready beforehand.
        Answer((folder / "other.bas").string());
        Answer("No");
        Choose(Command::Open);
        ASSERT_THAT(ui::kMainWindow.Title(), HasSubstr("other.bas"));
        Idle();
        EXPECT_EQ(Names(), "B ") << "the globals that the new program declares, and nothing of the old one";
    }
}

// Before any run the pane lists what the program declares, spelled as in its declarations.
TEST_F(VariablesAfterARun, AreNamedAsDeclaredBeforeTheFirstRun)
{
    Start();
    test::PutFile(folder / "declared.bas", "DIM myList(3), Colours$ = \"red\"\nmyList(1) = 2 : PRINT colours$\n");
    Answer((folder / "declared.bas").string());
    Choose(Command::Open);
    ASSERT_THAT(ui::kMainWindow.Title(), HasSubstr("declared.bas"));
    Idle();
    // The rows do not follow the order of declaration, and colours$ in the PRINT changes neither
    // the spelling nor the number of rows.
    EXPECT_EQ(Names(), "Colours$ myList() ");
}

// A run that fails deep in its SUBs leaves each level's locals to look at, on either engine, as a pause there would,
// already while its error is reported.
TEST_F(VariablesAfterARun, ShowEachLevelsLocalsAfterAnErrorInASub)
{
    StartWithACore();
    std::string while_reported;
    // Reads the pane while the error dialog is still open, before the wait in Idle gives the
    // pane's timer a chance to fill it.
    WhileADialogIsOpen([&] { while_reported = Names(); });
    constexpr char kProgram[] = "total = 3\n"
                                "Outer 5\n"
                                "SUB Outer n\n"
                                "  LOCAL o = n * 2\n"
                                "  Inner o\n"
                                "END SUB\n"
                                "SUB Inner m\n"
                                "  LOCAL k = 7\n"
                                "  PRINT 1 / (m - 10)\n"
                                "END SUB\n";
    for (const bool on_host : OnHostThenCore()) {
        SCOPED_TRACE(on_host ? "host" : "core");
        RunOn(on_host, kProgram);
        EXPECT_THAT(Status(), testing::ContainsRegex("[Ll]ine 9:"));
        EXPECT_EQ(while_reported, "k m n o total ") << "while the error is reported";
        Idle();
        EXPECT_EQ(Names(), "k m n o total ");
    }
}

// A failed run leaves the failing line marked as an error, not as the place where a program stands, and the mark
// goes with the fix.
TEST_F(VariablesAfterARun, TheFailedLineKeepsAnErrorMarkUntilItIsEdited)
{
    StartWithACore();
    for (const bool on_host : OnHostThenCore()) {
        SCOPED_TRACE(on_host ? "host" : "core");
        const auto run = [&](std::string_view program) { RunOn(on_host, program); };
        run("PRINT 1\nx = 1 / 0\nPRINT 3\n");
        EXPECT_THAT(Status(), testing::ContainsRegex("[Ll]ine 2: Divide by zero"));
        // The highlight is for a line where a program stands; after the failure only the error
        // mark may remain.
        EXPECT_EQ(host::g_HighlightedLine, 0) << "no run line once the run has ended";
        EXPECT_TRUE(host::HasErrorMarker(2));

        // LineEnd counts from 0 and HasErrorMarker from 1, so this types at the end of the third
        // line while the mark stays on the second.
        ui::kCodeEditor.Send(ui::sci::SCI_GOTOPOS, host::LineEnd(2));
        Type(ui::kCodeEditor, " ' the last line");
        EXPECT_TRUE(host::HasErrorMarker(2)) << "an edit of another line leaves it";
        ui::kCodeEditor.Send(ui::sci::SCI_GOTOPOS, host::LineEnd(1));
        Type(ui::kCodeEditor, " + 1");
        // Any edit of the failed line takes the mark away, even one that leaves the division by
        // zero in place.
        EXPECT_FALSE(host::HasErrorMarker(2));
        EXPECT_EQ(host::GetEditorText(), "PRINT 1\nx = 1 / 0 + 1\nPRINT 3 ' the last line\n");
    }
}

} // namespace
