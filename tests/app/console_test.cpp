#include "host/interpreter/core/run/run_control.h"
#include "host/shell/console/console_rows.h"
#include "host/toolkit/main_gadgets.h"
#include "tests/app/support/app_test.h"

namespace {

namespace robot = ui::robot;
using ui::Command;
using ui::kConsoleOutput;

using ConsoleWindow = test::AppTest;

std::vector<size_t> RowLengths(const std::string& text)
{
    std::vector<size_t> lengths;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lengths.push_back(end - start);
    return lengths;
}

TEST_F(ConsoleWindow, AnUnfinishedLineIsShownInRowsOfItsOwn)
{
    Start();
    Choose(Command::ViewConsole);
    StartOnHost("PRINT STRING$(600, \"x\");\nDO : LOOP\n");
    ASSERT_TRUE(RunUntil([this] { return RowLengths(Console()).size() == 3; }));
    EXPECT_THAT(RowLengths(Console()), testing::ElementsAre(256, 256, 88));
    Press(ui::kMainWindow, Shift(ui::Key::F5));
    EXPECT_THAT(RowLengths(Console()), testing::ElementsAre(256, 256, 88));
}

TEST_F(ConsoleWindow, KeepsItsNewestRowsButNotWhileTheUserSelects)
{
    Start();
    Choose(Command::ViewConsole);
    StartOnHost("FOR i = 1 TO 5000 : PRINT i : NEXT\nDO : PRINT \"more\" : PAUSE 5 : LOOP\n");
    ASSERT_TRUE(RunUntilConsoleShows("more"));
    EXPECT_EQ(kConsoleOutput.RowCount(), 2000);

    ASSERT_TRUE(robot::Mouse(kConsoleOutput, ui::EventType::LeftDown, {4, 4}));
    const std::string first_row = kConsoleOutput.Row(0);
    ASSERT_TRUE(RunUntil([] { return kConsoleOutput.RowCount() > 2020; }));
    EXPECT_EQ(kConsoleOutput.Row(0), first_row);
    ASSERT_TRUE(robot::Mouse(kConsoleOutput, ui::EventType::LeftUp, {4, 4}));
    ASSERT_TRUE(RunUntil([] { return kConsoleOutput.RowCount() == 2000; }));

    robot::SelectText(kConsoleOutput, 0, 40);
    const std::string selected = kConsoleOutput.SelectedText();
    ASSERT_TRUE(RunUntil([] { return kConsoleOutput.RowCount() > 2020; }));
    EXPECT_EQ(kConsoleOutput.SelectedText(), selected);
    Press(ui::kMainWindow, Shift(ui::Key::F5));
}

TEST_F(ConsoleWindow, ComesUpForAProgramThatPrints)
{
    Start();
    RunOnHost("x = 1 ' PRINT is only in the comment\ns$ = \"INPUT\"\n");
    EXPECT_FALSE(ui::kConsoleWindow.IsShown());
    RunOnHost("x = 1\n? x\n");
    EXPECT_TRUE(ui::kConsoleWindow.IsShown());
    EXPECT_TRUE(ui::kMainWindow.IsActive());
}

// While a program takes keys, what is typed in the Console reaches INKEY$ at once, and ON PS2 hears each key's press
// and release; Esc is a key for it, not a Break, and Enter a carriage return for INKEY$ alone.
TEST_F(ConsoleWindow, KeysTypedForAProgramReachItsInkeyAndPs2)
{
    Start();
    Choose(Command::ViewConsole);
    StartOnHost("ON PS2 Scan\nPRINT \"ready\"\nDO\n  k$ = INKEY$\n  IF k$ <> \"\" THEN PRINT \"key\"; ASC(k$)\nLOOP\n"
                "SUB Scan\n  PRINT \"scan \"; HEX$(KX.PS2)\nEND SUB\n");
    ASSERT_TRUE(RunUntilConsoleShows("ready"));
    Type(ui::kConsoleInput, "a");
    ASSERT_TRUE(RunUntilConsoleShows("key 97"));
    ASSERT_TRUE(RunUntilConsoleShows("scan F01C"));
    EXPECT_THAT(Console(), testing::HasSubstr("scan 1C\n"));
    EXPECT_EQ(ui::kConsoleInput.Text(), "");

    Press(ui::kConsoleWindow, ui::Key::Escape);
    ASSERT_TRUE(RunUntilConsoleShows("scan F076"));
    ASSERT_TRUE(RunUntilConsoleShows("key 27"));

    Type(ui::kConsoleInput, "\n");
    ASSERT_TRUE(RunUntilConsoleShows("key 13"));
    Type(ui::kConsoleInput, "b");
    ASSERT_TRUE(RunUntilConsoleShows("scan F032"));
    EXPECT_THAT(Console(), testing::Not(testing::HasSubstr("scan 5A")));
    Press(ui::kMainWindow, Shift(ui::Key::F5));
}

TEST_F(ConsoleWindow, PrintAtOverwritesPartOfAnEarlierRow)
{
    Start();
    const std::string console = RunOnHost("PRINT \"0123456789\"\nPRINT \"second\"\n"
                                          "PRINT @(24, 12) \"abc\";\nPRINT @(0, 24) \"!\"\n");
    EXPECT_EQ(console, "012abc6789\n!econd\n");
}

} // namespace

namespace {

// A board's console speaks in bytes; the Console shows those from 128 on as the board's own screens do, so the boxes
// of FRAME and of a program's own are drawn with lines, not with accented letters.
TEST_F(ConsoleWindow, ShowsACoresLineCharactersAsTheBoardsScreensDo)
{
    SKIP_WITHOUT_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    const std::string console = RunOnCore("PRINT CHR$(201); STRING$(3, 205); CHR$(187)\n"
                                          "PRINT CHR$(179); \" caf\"; CHR$(130); \" \"; CHR$(179)\n");
    EXPECT_THAT(console, testing::HasSubstr("\u2554\u2550\u2550\u2550\u2557\n\u2502 caf\u00e9 \u2502\n"));
    EXPECT_THAT(console, testing::Not(testing::HasSubstr("\u00c9")));
}

// Once the board places its cursor the Console is its screen, and text beyond the screen's last row moves the screen
// down, as on a terminal: the view follows the cursor, and nothing is written over the rows above.
TEST_F(ConsoleWindow, ABoardsScreenScrollsAndTheViewFollowsItsCursor)
{
    SKIP_WITHOUT_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    const std::string console = RunOnCore("FRAME CREATE\nFRAME CLOSE\nFOR i = 1 TO 60 : PRINT \"line\"; i : NEXT\n");
    std::string expected;
    for (int i = 1; i <= 60; ++i)
        expected += "line " + std::to_string(i) + "\n";
    EXPECT_THAT(console, testing::HasSubstr(expected));
    const int last = kConsoleOutput.RowCount() - 1;
    ASSERT_GT(last, 50);
    EXPECT_GT(kConsoleOutput.FirstShownRow(), last - host::kTerminalRows);
}

} // namespace
