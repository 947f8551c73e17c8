// Lines typed in the command box, with and without a program that stands somewhere.

#include "host/interpreter/core/run/command_box.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/core/run/run_state.h"
#include "tests/support/host/headless_host.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// Returns the console rows that one line adds, each ended by a newline. The echo of the line
// itself, after "> ", is among them, so every expected text starts with it.
std::string Typed(test::HeadlessHost& host, std::string_view line)
{
    // Rows are counted from here on, so a line that cleared the console would give an empty or
    // shortened result.
    const size_t before = host.console.size();
    RunConsoleCommand(line);
    std::string shown;
    for (size_t row = before; row < host.console.size(); ++row)
        shown += host.console[row] + "\n";
    return shown;
}

TEST(CommandBox, PrintsExpressionsAndRunsStatements)
{
    test::HeadlessHost host;
    host.editor_text = "SUB twice(n)\n  PRINT n * 2\nEND SUB\nFUNCTION f(n)\n  f = n + 1\nEND FUNCTION\n";
    // The text was put straight into the editor, so the program is scanned before any typed line
    // calls twice or f.
    RescanProgram();
    // The rows share one session: x = 5 in the first is what the second prints. A bare name, a
    // bracketed sum or a FUNCTION call is printed as if after PRINT, while twice 21 runs as a
    // statement.
    const std::pair<std::string_view, std::string_view> kLines[] = {
        {"x = 5", "> x = 5\n"},
        {"x", "> x\n 5\n"},
        {"(1 + 2) * 3", "> (1 + 2) * 3\n 9\n"},
        {"? 1/0", "> ? 1/0\nError: Divide by zero\n"},
        {"twice 21", "> twice 21\n 42\n"},
        {"f(2)", "> f(2)\n 3\n"},
        {"FOR i = 1 TO 2",
         "> FOR i = 1 TO 2\nError: FOR can't be used in the command box (it needs the program around it)\n"},
        {"END", "> END\nError: END can't be used in the command box (it needs the program around it)\n"},
        {"local n", "> local n\nError: LOCAL can't be used in the command box (it needs the program around it)\n"},
        {"OPTION WIFI \"home\", \"secret\"", "> OPTION WIFI \"home\", \"********\"\n<*>"},
    };
    for (const auto& [line, expected] : kLines) {
        const std::string shown = Typed(host, line);
        // An expected text that ends in <*> is compared only up to that mark, which is three
        // characters long. The WIFI row uses it to check that the echo hides the password,
        // whatever is printed after it.
        if (expected.ends_with("<*>"))
            EXPECT_TRUE(shown.starts_with(expected.substr(0, expected.size() - 3))) << shown;
        else
            EXPECT_EQ(shown, expected) << line;
    }
    EXPECT_FALSE(IsRunActive());
}

TEST(CommandBox, WorksOnAPausedSubAndLeavesItWhereItStood)
{
    test::HeadlessHost host;
    host.breakpoints = {3};
    host.Run("show 7\nSUB show(n)\n  PRINT \"n is\"; n\nEND SUB\n");
    ASSERT_TRUE(g_DebugPaused);
    // The name is looked up in the paused SUB, whose parameter n is 7; the assignment that follows
    // changes that same n.
    EXPECT_EQ(Typed(host, "n"), "> n\n 7\n");
    EXPECT_EQ(Typed(host, "n = 5"), "> n = 5\n");
    // An error in the box must not end the paused run, which is why the pause is checked again
    // after it.
    EXPECT_EQ(Typed(host, "? 1/0"), "> ? 1/0\nError: Divide by zero\n");
    ASSERT_TRUE(g_DebugPaused);
    // With the breakpoint gone, RunProgram carries on from the pause. A fresh start would call
    // show 7 again and print 7, so the 5 proves both that the run resumed and that the typed value
    // stayed.
    host.breakpoints.clear();
    RunProgram();
    host.Settle();
    EXPECT_EQ(host.console.back(), "n is 5");
    EXPECT_EQ(host.status, "Program finished");
}

TEST(CommandBox, ProgramCommandsThatBelongToThePrompt)
{
    test::HeadlessHost host;
    host.editor_text = "PRINT 1\n";
    EXPECT_EQ(Typed(host, "EDIT \"fresh\""),
              "> EDIT \"fresh\"\nfresh.bas is a new file: File > Save (Ctrl+S) writes it to drive A:\n");
    EXPECT_EQ(host.editor_text, "");
    host.editor_text = "PRINT \"saved\"\n";
    Typed(host, "SAVE \"kept\"");
    // The editor is emptied between SAVE and LOAD, so the text found afterwards can only have come
    // from the file.
    host.editor_text.clear();
    Typed(host, "LOAD \"kept\"");
    EXPECT_EQ(host.editor_text, "PRINT \"saved\"\n");
    EXPECT_FALSE(IsRunActive());
    // The file "kept" exists by now, so this refusal is about where CHAIN is used and not about a
    // missing program.
    EXPECT_EQ(Typed(host, "CHAIN \"kept\""),
              "> CHAIN \"kept\"\nError: CHAIN is used inside a program (use RUN at the command prompt)\n");
    EXPECT_EQ(Typed(host, "CPU SLEEP 1"), "> CPU SLEEP 1\nError: CPU SLEEP can't be used in the command box\n");
    Typed(host, "NEW");
    EXPECT_EQ(host.editor_text, "");
}

TEST(CommandBox, ASubThatWaitsForInputIsStopped)
{
    test::HeadlessHost host;
    host.editor_text = "SUB ask\n  INPUT a\n  PRINT \"after\"\nEND SUB\n";
    RescanProgram();
    // INPUT gets as far as showing its question mark and is then refused. The SUB ends there, so
    // "after" is not printed.
    EXPECT_EQ(Typed(host, "ask"), "> ask\n? \nError: INPUT can't be used in the command box\n");
}

// The windows wait while such a SUB runs, so its pauses count against the same limit as its lines.
TEST(CommandBox, ASubThatKeepsPausingIsStoppedAsOneThatRunsTooLong)
{
    test::HeadlessHost host;
    host.editor_text = "SUB blink\n  DO\n    PAUSE 1\n  LOOP\nEND SUB\nSUB snooze\n  PAUSE 1E12\nEND SUB\n";
    RescanProgram();
    // The limit is reached in two ways: blink adds up endless pauses of 1 ms, while snooze asks
    // for 1E12 ms in a single one. Both must return with the same message instead of holding up
    // the test.
    for (const std::string_view line : {"blink", "snooze"})
        EXPECT_EQ(Typed(host, line), "> " + std::string(line) + "\nError: The command ran for too long and was stopped\n");
    EXPECT_FALSE(IsRunActive());
}

} // namespace
} // namespace host
