// Runs on the host interpreter that a .cases file cannot describe: where errors are shown, edits while paused,
// breakpoints and stepping, and a locale that writes numbers with a comma.

#include "common/text/split.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/run/command_box.h"
#include "host/interpreter/core/run/debugging.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/source.h"
#include "host/interpreter/hardware/pins/pin_inputs.h"
#include "tests/support/host/headless_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <fstream>

namespace host {
namespace {

TEST(Run, AnErrorNamesTheEditorLineAndBoxesOnlyItsStatement)
{
    test::HeadlessHost host;
    g_LibraryText = "SUB libsub\nPRINT \"in library\"\nEND SUB\n";
    host.Run("10 a = 1\nstart: libsub\nCSUB nothing\n  00000000\nEND CSUB\nb = 2 : c = 1 / 0 : d = 3\n");
    EXPECT_EQ(host.status, "Error in line 6: Divide by zero");
    const ProgramLine& boxed = g_ProgramLines[host.highlighted_index];
    EXPECT_EQ(boxed.source_line, 6);
    EXPECT_EQ(std::u16string_view(boxed.text), u"c = 1 / 0");
    EXPECT_EQ(boxed.start_column, 8);
    EXPECT_EQ(host.Output(), "in library\n");

    g_LibraryText = "SUB libsub\nx = 1 / 0\nEND SUB\n";
    host.Run("libsub\n");
    EXPECT_EQ(host.status, "Error in library line 2: Divide by zero");
    g_LibraryText.clear();
}

TEST(Run, AnUnclosedBlockStopsTheRunBeforeItStarts)
{
    test::HeadlessHost host;
    EXPECT_EQ(host.Run("PRINT \"first\"\nFOR i = 1 TO 3\n"), "");
    EXPECT_EQ(host.status, "Error in line 2: FOR without NEXT");
}

TEST(Run, EditsWhilePausedKeepEveryReturnInItsPlace)
{
    test::HeadlessHost host;
    host.breakpoints = {9};
    host.Run("FOR i = 1 TO 2\n"
             "  GOSUB there\n"
             "  PRINT \"back\"; i\n"
             "NEXT\n"
             "END\n"
             "there: show i\n"
             "RETURN\n"
             "SUB show(n)\n"
             "  PRINT \"in\"; n\n"
             "END SUB\n");
    ASSERT_TRUE(g_DebugPaused);
    host.breakpoints.clear();
    host.editor_text = "' one\n' two\n' three\n" + host.editor_text;
    RunProgram();
    host.Settle();
    EXPECT_EQ(host.Output(), "in 1\nback 1\nin 2\nback 2\n");
    EXPECT_EQ(host.status, "Program ended (END)");
}

TEST(Run, ARecordRunsWhatItsLineSaysNowAfterAnEditABoardChangeOrAnotherRun)
{
    const std::string program = "FOR i = 1 TO 3\n"
                                "  PRINT \"x\"; i\n"
                                "  IF i < 3 THEN PRINT \"then\"\n"
                                "NEXT\n";
    test::HeadlessHost host;
    host.breakpoints = {3};
    host.Run(program);
    ASSERT_TRUE(g_DebugPaused);
    // A board change keeps the records but drops what they were compiled into.
    ForgetCompiledStatements();
    RunProgram();
    host.Settle();
    ASSERT_TRUE(g_DebugPaused);
    host.breakpoints.clear();
    host.editor_text = "FOR i = 1 TO 3\n  PRINT \"y\"; i\n  IF i < 3 THEN PRINT \"then\"\nNEXT\n";
    RunProgram();
    host.Settle();
    EXPECT_EQ(host.Output(), "x 1\nthen\nx 2\nthen\ny 3\n");

    EXPECT_EQ(host.Run("FOR i = 1 TO 2\n  PRINT \"z\"; i\nNEXT\n"), "z 1\nz 2\n");
}

TEST(Run, AnEditWhilePausedInASubOfASingleLineIfKeepsTheRestOfTheLine)
{
    test::HeadlessHost host;
    host.breakpoints = {6};
    host.Run("x = 1\n"
             "IF x THEN there : PRINT \"after\" : x = 2\n"
             "PRINT \"x is\"; x\n"
             "END\n"
             "SUB there\n"
             "  PRINT \"in\"\n"
             "END SUB\n");
    ASSERT_TRUE(g_DebugPaused);
    host.breakpoints.clear();
    host.editor_text = "' one\n' two\n" + host.editor_text;
    RunProgram();
    host.Settle();
    EXPECT_EQ(host.Output(), "in\nafter\nx is 2\n");
    EXPECT_EQ(host.status, "Program ended (END)");
}

TEST(Run, AnEditWhilePausedKeepsTheReadPositionAndTheInterruptsReturn)
{
    test::HeadlessHost host;
    host.breakpoints = {4};
    host.Run("READ a : PRINT a\n"
             "INTERRUPT there : INTERRUPT\n"
             "READ b : PRINT b : END\n"
             "there: PRINT \"in\"\n"
             "IRETURN\n"
             "DATA 1, 2\n");
    ASSERT_TRUE(g_DebugPaused);
    host.breakpoints.clear();
    host.editor_text = "' added\nPRINT \"not run\"\n" + host.editor_text;
    RunProgram();
    host.Settle();
    EXPECT_EQ(host.Output(), " 1\nin\n 2\n");
    EXPECT_EQ(host.status, "Program ended (END)");
}

TEST(Run, AnEditThatBreaksTheBlocksLeavesThePausedProgram)
{
    test::HeadlessHost host;
    host.breakpoints = {2};
    host.Run("DO\n  PRINT \"pass\"\n  n = n + 1\nLOOP UNTIL n = 2\n");
    ASSERT_TRUE(g_DebugPaused);
    const std::string old_text = host.editor_text;
    host.editor_text = "DO\n  PRINT \"pass\"\n  n = n + 1\n";
    RunProgram();
    EXPECT_TRUE(g_DebugPaused);
    EXPECT_EQ(host.status, "Fix the error, then press Run or Step again");
    host.editor_text = old_text;
    host.breakpoints.clear();
    RunProgram();
    host.Settle();
    EXPECT_EQ(host.Output(), "pass\npass\n");
}

TEST(Run, ABreakpointStopsOncePerPassAndStepOverSkipsASub)
{
    test::HeadlessHost host;
    host.breakpoints = {2};
    host.Start("FOR i = 1 TO 3\n  a = i : b = a : c = b\n  show\nNEXT\nSUB show\n  PRINT c;\nEND SUB\n");
    int stops = 0;
    for (host.Settle(); g_DebugPaused; host.Settle()) {
        ++stops;
        RunProgram();
    }
    EXPECT_EQ(stops, 3);
    EXPECT_EQ(host.Output(), " 1 2 3\n");

    host.Start("x = 1\nshow\nx = 2\nSUB show\n  PRINT \"shown\"\nEND SUB\n");
    host.breakpoints.clear();
    PauseHostRun();
    StepHostRun(StepMode::Over);
    host.Settle();
    StepHostRun(StepMode::Over);
    host.Settle();
    ASSERT_TRUE(g_DebugPaused);
    EXPECT_EQ(host.highlighted_line, 3);
    EXPECT_EQ(host.Output(), "shown\n");
    // Step Back walks back through the lines that ran, the SUB's among them.
    EXPECT_EQ(GetHostStepBackHistory(), (std::vector<int>{3, 6, 5, 2, 1}));
}

// Continued with no breakpoint left, the run goes on without the debugger's tests; a breakpoint set again on the line
// that it was continued from stops it at that line's next pass, not one pass later.
TEST(Run, ABreakpointSetAgainOnTheLineContinuedFromStopsAtItsNextPass)
{
    test::HeadlessHost host;
    host.breakpoints = {3};
    host.Start("n = 0\nDO\n  n = n + 1\nLOOP UNTIL n = 100000000\n");
    host.Settle();
    ASSERT_TRUE(g_DebugPaused);
    host.breakpoints.clear();
    RunProgram();
    host.Turn();
    ASSERT_TRUE(IsRunActive() && !g_DebugPaused);

    RunConsoleCommand("n");
    const std::string when_set = host.console.back();
    host.breakpoints = {3};
    host.Settle();
    ASSERT_TRUE(g_DebugPaused);
    EXPECT_EQ(host.highlighted_line, 3);
    RunConsoleCommand("n");
    EXPECT_EQ(host.console.back(), when_set);
}

// The CASEs that SELECT tests by itself, the END SELECT after a branch and the DO that its LOOP goes back to are lines
// that ran, each in its turn.
TEST(Run, StepBackListsTheCasesTestedAndEachPassOfALoop)
{
    test::HeadlessHost host;
    host.Start("FOR i% = 1 TO 3\n  SELECT CASE i%\n    CASE 1, 3\n      n% = 0\n    CASE ELSE\n      n% = 1\n"
               "  END SELECT\n  DO UNTIL n% > 0\n    n% = n% + 1\n  LOOP\n  DO\n    n% = n% - 1\n"
               "  LOOP UNTIL n% < 0\nNEXT\nINPUT a$ : END\n");
    host.Settle();
    ASSERT_EQ(g_RunState, RunState::WaitingForInput);
    // Newest first: the third pass, the second, then the first.
    const std::vector<int> expected = {15, 14, 13, 12, 11, 13, 12, 11, 8, 10, 9, 8, 7, 5, 4, 3, 2,
                                       14, 13, 12, 11, 13, 12, 11, 8, 7, 6, 5, 3, 2,
                                       14, 13, 12, 11, 13, 12, 11, 8, 10, 9, 8, 7, 5, 4, 3, 2, 1};
    EXPECT_EQ(GetHostStepBackHistory(), expected);
}

// A loop on one line runs many stretches of records without beginning a line: Step Back still reaches the lines
// before it, and after a loop of more passes than the history holds, the newest of them.
TEST(Run, StepBackReachesPastLongLoopsOnOneLine)
{
    test::HeadlessHost host;
    host.Start("x = 1\nFOR i% = 1 TO 20000 : n% = i% : NEXT\nINPUT a$ : END\n");
    host.Settle();
    ASSERT_EQ(g_RunState, RunState::WaitingForInput);
    EXPECT_EQ(GetHostStepBackHistory(), (std::vector<int>{3, 2, 1}));
    EndRun(RunEnd::Stopped, "Stopped");

    host.Start("FOR i% = 1 TO 20000 : n% = i% : NEXT\nFOR j% = 1 TO 600\n  n% = j%\nNEXT\nINPUT a$ : END\n");
    host.Settle();
    ASSERT_EQ(g_RunState, RunState::WaitingForInput);
    std::vector<int> expected = {5};
    while (expected.size() < RunHistory::kSize)
        expected.push_back(expected.size() % 2 == 1 ? 4 : 3);
    EXPECT_EQ(GetHostStepBackHistory(), expected);
}

TEST(Run, ABreakpointOnACaseOrADoStopsAtEachTest)
{
    test::HeadlessHost host;
    const std::string program = "FOR i = 1 TO 3\n  SELECT CASE i\n    CASE 1\n      PRINT \"a\";\n    CASE ELSE\n"
                                "      PRINT \"b\";\n  END SELECT\n  j = 0\n  DO WHILE j < 2\n    j = j + 1\n  LOOP\nNEXT\n";
    for (const auto& [line, count] : {std::pair{5, 3}, std::pair{9, 9}}) {
        host.breakpoints = {line};
        host.Start(program);
        int stops = 0;
        for (host.Settle(); g_DebugPaused; host.Settle()) {
            ++stops;
            RunProgram();
        }
        EXPECT_EQ(stops, count) << "line " << line;
        EXPECT_EQ(host.Output(), "abb\n");
    }
}

TEST(Run, KeysTypedForTheProgramRunItsOnKeyRoutine)
{
    test::HeadlessHost host;
    // A key now, and another a few turns of the main loop later.
    int turn = 0;
    host.on_events = [&] {
        ++turn;
        if (turn == 1 || turn == 4)
            g_KeyBuffer += u"k";
    };
    const std::string_view main = "ON ERROR IGNORE : ERROR \"first\"\nON KEY onkey\nDO WHILE n < 2 : m = m + 1 : LOOP\n"
                                  "PRINT KX.ERRNO; \" \"; KX.ERRMSG$; n; m > 0\n";
    EXPECT_EQ(host.Run(std::string(main) + "SUB onkey\n  k$ = INKEY$ : n = n + 1\nEND SUB\n"), " 16 first 2 1\n");

    turn = 0;
    host.Run(std::string(main) + "SUB onkey\n  ERROR \"in the routine\"\nEND SUB\n");
    EXPECT_EQ(host.status, "Error in line 6: in the routine");
}

// The FUNCTION waits in a nested loop of its own while the run is paused, so the user acts from inside it.
TEST(Run, ABreakpointInsideAFunctionStopsThere)
{
    test::HeadlessHost host;
    host.breakpoints = {3};
    int paused_at = 0;
    std::string local;
    host.on_events = [&] {
        if (!g_DebugPaused || paused_at != 0)
            return;
        paused_at = host.highlighted_line;
        RunConsoleCommand("n");
        local = host.console.back();
        host.breakpoints.clear();
        RunProgram();
    };
    host.Run("PRINT f(20)\nFUNCTION f(n)\n  LOCAL twice = n * 2\n  f = twice + 1\nEND FUNCTION\n");
    EXPECT_EQ(paused_at, 3);
    EXPECT_EQ(local, " 20");
    EXPECT_EQ(host.Output(), "> n\n 20\n 41\n");
}

// Stop and then Run, pressed while a FUNCTION waits in its nested loop: the new run starts once that has unwound.
TEST(Run, ARunStartedFromInsideAFunctionWaitsUntilItHasUnwound)
{
    test::HeadlessHost host;
    int turn = 0;
    host.on_events = [&] {
        if (++turn == 3) {
            EndRun(RunEnd::Stopped, "Stopped");
            RunProgram();
        }
    };
    host.Run("PRINT \"start\"\nx = f()\nPRINT \"after\"\nFUNCTION f()\n  DO WHILE n < 3 : n = n + 1 : PAUSE 30 : LOOP\n"
             "  f = n\nEND FUNCTION\n");
    EXPECT_EQ(host.Output(), "start\nafter\n");
    EXPECT_EQ(host.status, "Program finished");
}

// Thousands of statements run inside one FUNCTION, and so inside one statement of the slice, hold no more sources
// at its second PAUSE than at its first, however each run of a record is compiled.
TEST(Run, StatementsRunInsideAFunctionLeaveNoSourcesBehind)
{
    test::HeadlessHost host;
    std::vector<size_t> held;
    host.on_events = [&] {
        if (g_FunctionDepth > 0)
            held.push_back(LiveSourceCount());
    };
    host.Run("PRINT f%(3000)\nFUNCTION f%(n%)\n  PAUSE 5\n  FOR i% = 1 TO n%\n    s% = s% + 1\n  NEXT\n  PAUSE 5\n"
             "  f% = s%\nEND FUNCTION\n");
    EXPECT_EQ(host.Output(), " 3000\n");
    ASSERT_FALSE(held.empty());
    EXPECT_LT(*std::ranges::max_element(held) - *std::ranges::min_element(held), 10u);
}

// An array of four thousand million elements costs nothing until they are used, but a statement that walks the whole
// of it runs for hours: Stop must end it.
TEST(Run, StopEndsAStructureStatementOverAHugeArray)
{
    for (const char* statement :
         {"STRUCT PRINT a()", "DIM b(&HFFFFFFFF) : STRUCT EXTRACT a().x, b()", "PRINT STRUCT(FIND a().x, 1)"}) {
        test::HeadlessHost host;
        int turns = 0;
        host.on_events = [&] {
            if (++turns == 20)
                EndRunIfActive("Stopped");
        };
        host.Run(std::string("TYPE pt\n  x AS FLOAT\nEND TYPE\nDIM a(&HFFFFFFFF) AS pt\n") + statement + "\n");
        EXPECT_EQ(host.status, "Stopped") << statement;
    }
}

TEST(Run, PinsRaisedTogetherAreServedLowerGpFirst)
{
    test::HeadlessHost host;
    bool raised = false;
    host.on_events = [&] {
        if (!raised && g_PinState[3].mode == PinMode::DigitalIn && g_PinState[5].mode == PinMode::DigitalIn) {
            raised = true;
            TogglePinInput(5);
            TogglePinInput(3);
        }
    };
    EXPECT_EQ(host.Run("SETPIN GP5, INTH, five : SETPIN GP3, INTH, three\n"
                       "DO WHILE LEN(order$) < 2 : PAUSE 1 : LOOP : PRINT order$\n"
                       "SUB five : order$ = order$ + \"5\" : END SUB\n"
                       "SUB three : order$ = order$ + \"3\" : END SUB\n"),
              "35\n");
}

// Clicks on GP2 while the program sleeps: each runs the routine, and the PAUSE then sleeps for what it had left.
TEST(Run, APauseCutShortByInterruptsLastsItsWholeTime)
{
    const std::string_view kRoutine = "SUB clicked : INC n : PRINT \"click\" : END SUB\n";
    for (const bool pause_is_last : {false, true}) {
        test::FakeClock clock;
        test::HeadlessHost host;
        int clicks = 0;
        host.on_events = [&] {
            if (g_RunState == RunState::Sleeping && g_PinState[2].mode == PinMode::DigitalIn && clicks < 4)
                ++clicks, TogglePinInput(2);
        };
        const std::string main = "SETPIN GP2, INTH, clicked : t = TIMER\nPAUSE 300\n";
        // A PAUSE that is the last statement still serves the interrupts.
        if (pause_is_last)
            EXPECT_EQ(host.Run(std::string(kRoutine) + main), "click\nclick\n");
        else
            EXPECT_EQ(host.Run(main + "PRINT TIMER - t >= 300; n\n" + std::string(kRoutine)), "click\nclick\n 1 2\n");
    }
}

// LDS2 RUN puts the program into the editor as its directives made it, and runs that with the command line given.
TEST(Run, Lds2RunExpandsTheProgramIntoTheEditor)
{
    test::HeadlessHost host;
    std::ofstream(host.DriveA() / "lib.inc") << "SUB greet\n  PRINT GREETING; \" GREETING\"\nEND SUB\n";
    std::ofstream(host.DriveA() / "demo.bas") << "#DEFINE \"GREETING\", \"words$\"\n"
                                                 "#COMMENT START\nPRINT \"never\"\n#COMMENT END\n"
                                                 "KXDEBUG PRINT \"debug\"\n#INCLUDE \"lib\"\n"
                                                 "words$ = \"hi\" : greet\n";
    host.Run("LDS2 RUN \"demo\", \"arg\"\n");
    EXPECT_EQ(host.Output(), "hi GREETING\n");
    EXPECT_EQ(host.status, "Program finished");
    EXPECT_EQ(g_RunCommandLine, u"arg"); // what KX.CMDLINE$ reads
    EXPECT_EQ(common::WithLineEnds(host.editor_text, "\n"),
              "'KXDEBUG PRINT \"debug\"\nSUB greet\nPRINT words$; \" GREETING\"\nEND SUB\n"
              "words$ = \"hi\" : greet\n");
}

TEST(Run, NumbersIgnoreTheLocale)
{
    test::HeadlessHost host;
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale";
    EXPECT_EQ(host.Run("PRINT VAL(\"1.5\") * 2; \" \"; STR$(1.5); 1.5\n"), " 3 1.5 1.5\n");
    std::setlocale(LC_ALL, "C");
}

} // namespace
} // namespace host
