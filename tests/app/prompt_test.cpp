// What is typed in the command box, and what it keeps between sessions of Quillon.
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/frontend.h"
#include "tests/app/support/app_test.h"

namespace {

using testing::HasSubstr;

using Library = test::AppTest;

TEST_F(Library, ALibrarySavedAtThePromptServesEveryLaterProgram)
{
    Start();
    // Five lines go in and the library reports four, since the comment line is not kept.
    SetProgram("' greets\nFUNCTION greet$(n)\n  IF n < 0 THEN ERROR \"negative\"\n  greet$ = \"Grüße \" + STR$(n)\nEND "
               "FUNCTION\n");
    Answer("No"); // the program need not be saved first
    Type(ui::kCommandBox, "LIBRARY SAVE\n");
    EXPECT_THAT(Console(), HasSubstr("Library: 4 lines"));
    EXPECT_EQ(host::GetEditorText(), "");

    // Quillon closes, and what it held in memory is gone.
    Quit();
    // Quit does not end the test's process, so the global is emptied by hand. The text can then
    // only come back from what was stored.
    host::g_LibraryText.clear();
    Start();
    // ON ERROR SKIP lets the program go on past the refused FLASH SAVE and print its message.
    EXPECT_THAT(RunOnHost("PRINT greet$(2)\nFLASH LIST\nON ERROR SKIP : FLASH SAVE 3 : PRINT KX.ERRMSG$\n"),
                HasSubstr("Grüße 2\nSlot 1 available\nSlot 2 available\nSlot 3 in use: the library\n"
                          "Slot 3 holds the library (LIBRARY DELETE frees it)\n"));
    RunOnHost("PRINT greet$(-1)\n");
    EXPECT_EQ(Status(), "Error in library line 2: negative");
}

using CommandBox = test::AppTest;

TEST_F(CommandBox, EveryCommandIsEchoedAfterItsPromptTheFirstOneToo)
{
    Start();
    Type(ui::kCommandBox, "PRINT 5\n");
    Type(ui::kCommandBox, "PRINT 6\n");
    EXPECT_THAT(Console(), testing::StartsWith("> PRINT 5\n 5\n> PRINT 6\n 6\n"));
}

TEST_F(CommandBox, EveryCommandAtTheCoresPromptIsEchoedAfterIt)
{
    SKIP_WITHOUT_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    // Running a program on the core first makes the prompt that follows the core's own.
    RunOnCore("PRINT \"ran\"\n");
    Type(ui::kCommandBox, "PRINT 5\n");
    ASSERT_TRUE(RunUntilConsoleShows(" 5\n"));
    Type(ui::kCommandBox, "PRINT 6\n");
    ASSERT_TRUE(RunUntilConsoleShows(" 6\n"));
    EXPECT_THAT(Console(), HasSubstr("ran\n> PRINT 5\n 5\n> PRINT 6\n 6\n"));
}

// The Console that a command shows must not take the keys of the next one, on either engine.
TEST_F(CommandBox, TheNextCommandIsTypedInTheBoxAgain)
{
    // Without the core's edition the test is not skipped; its host half still runs.
    const bool has_core = test::IsEditionBuilt("rp2350");
    if (has_core)
        ChooseBoardAtStart("CorvalisRP2350");
    Start();
    ui::kConsoleWindow.Hide();
    for (const bool on_core : {false, true}) {
        if (on_core && !has_core)
            continue;
        if (on_core)
            RunOnCore("PRINT \"ran\"\n");
        // Hidden again just before the command, so that the command itself has to show the Console
        // and could take the focus with it.
        ui::kConsoleWindow.Hide();
        Type(ui::kCommandBox, "PRINT 5\n");
        ASSERT_TRUE(RunUntilConsoleShows(" 5\n"));
        EXPECT_TRUE(ui::kConsoleWindow.IsShown());
        EXPECT_TRUE(ui::kCommandWindow.IsActive()) << (on_core ? "core" : "host");
        EXPECT_TRUE(ui::kCommandBox.HasFocus()) << (on_core ? "core" : "host");
    }
}

TEST_F(CommandBox, AWifiPasswordIsMaskedAndNotKeptInTheSettings)
{
    Start();
    Type(ui::kCommandBox, "OPTION WIFI \"home\", \"hunter22\"\n");
    // This command must turn up in the settings. Otherwise the missing password could simply mean
    // that no commands were kept at all.
    Type(ui::kCommandBox, "PRINT 1 + 1\n");
    EXPECT_THAT(Console(), HasSubstr("> OPTION WIFI \"home\", \"********\""));
    EXPECT_THAT(Console(), testing::Not(HasSubstr("hunter22")));
    const std::string settings = Quit();
    EXPECT_THAT(settings, HasSubstr("PRINT 1 + 1"));
    EXPECT_THAT(settings, testing::Not(HasSubstr("hunter22")));
}

} // namespace

namespace {

using SaveAtThePrompt = test::AppTest;

TEST_F(SaveAtThePrompt, AnUntitledProgramTakesTheFileAndLosesItsModifiedMark)
{
    Start();
    SetProgram("PRINT 1\n");
    EXPECT_THAT(ui::kMainWindow.Title(), HasSubstr("untitled *"));
    Type(ui::kCommandBox, "SAVE \"mine\"\n");
    EXPECT_THAT(ui::kMainWindow.Title(), HasSubstr("mine.bas"));
    EXPECT_THAT(ui::kMainWindow.Title(), testing::Not(HasSubstr("*")));
    // The program has its file by now, so a second name writes a copy and the title stays with
    // mine.bas.
    Type(ui::kCommandBox, "SAVE \"other\"\n");
    EXPECT_THAT(ui::kMainWindow.Title(), HasSubstr("mine.bas"));
}

} // namespace
