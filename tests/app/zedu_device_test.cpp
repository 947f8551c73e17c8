/*
 * Drives the device window as a user would and checks that its cells agree with the console and
 * with the files on drive A. The controls act by sending commands such as FLASH SAVE 1 or KILL, so
 * the line echoed after "> " is the evidence of what ran. Settings have to be written before
 * Start, the window is opened with Choose, and the reply to a message box is queued with Answer
 * before the click that raises it.
 */
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/storage/drive_paths.h"
#include "tests/app/support/app_test.h"
#include "tests/support/process.h"

namespace {

namespace robot = ui::robot;
using testing::HasSubstr;
using testing::IsEmpty;
using ui::Command;

using ZeduDevice = test::AppTest;
using test::PutFile;

constexpr ui::Window kWindow{ui::HostWindowId::ZeduDevice};
// Row 0 is flash slot 1, so a row is one less than the slot number in the command. Column 1 shows
// the first line of the program and column 2 its size.
constexpr ui::List kSlotList{kWindow, 192};
constexpr ui::Button kSaveHere{kWindow, 193};
constexpr ui::Label kDriveHeading{kWindow, 200};
constexpr ui::List kDriveList{kWindow, 201};
constexpr ui::Button kDeleteEntry{kWindow, 204};
constexpr ui::Button kReset{kWindow, 207};

// Returns the first row whose column 0 equals the name exactly, or -1. The tests therefore don't
// depend on the order of the listing, and a negative result shows that an entry has gone.
int RowOf(ui::List list, std::string_view name)
{
    for (int row = 0; row < list.RowCount(); ++row) {
        if (list.Cell(row, 0) == name)
            return row;
    }
    return -1;
}

TEST_F(ZeduDevice, ShowsTheSlotsAndTheDriveAndActsThroughTypedCommands)
{
    Start();
    Choose(Command::WindowZeduDevice);
    ASSERT_TRUE(kWindow.IsShown());
    EXPECT_THAT(robot::FindClippedGadgets(kWindow), IsEmpty());
    if (const char* folder = std::getenv("QUILLON_SCREENSHOTS"))
        SaveScreenshot(kWindow, std::filesystem::path(folder) / "zedu_device.png");
    EXPECT_EQ(kSlotList.Cell(1, 1), "(empty)");

    SetProgram("PRINT \"two\"\nPRINT 2\n");
    Type(ui::kCommandBox, "FLASH SAVE 2\n");
    Settle();
    EXPECT_EQ(kSlotList.Cell(1, 1), "PRINT \"two\"");
    // The text given to SetProgram has 20 characters, line ends included; the cell shows two more,
    // so it is not the length of that string.
    EXPECT_EQ(kSlotList.Cell(1, 2), "22");
    EXPECT_THAT(Console(), HasSubstr("> FLASH SAVE 2"));

    // A used slot is overwritten only when the user agrees.
    Select(kSlotList, 1);
    Answer("No");
    Click(kSaveHere);
    EXPECT_THAT(dialogs.back().text, HasSubstr("Flash slot 2 already holds a program. Overwrite it?"));
    EXPECT_THAT(Console(), testing::Not(HasSubstr("FLASH OVERWRITE")));
}

TEST_F(ZeduDevice, ASlotSavedHereRunsAfterQuillonRestarts)
{
    Start();
    SetProgram("PRINT \"from the slot\"\n");
    Choose(Command::WindowZeduDevice);
    Select(kSlotList, 0);
    Click(kSaveHere);
    EXPECT_THAT(dialogs, IsEmpty());
    EXPECT_THAT(Console(), HasSubstr("> FLASH SAVE 1"));
    Quit();

    Start();
    host::g_ForceHostInterpreter = true;
    Choose(Command::WindowZeduDevice);
    EXPECT_EQ(kSlotList.Cell(0, 1), "PRINT \"from the slot\"");
    Select(kSlotList, 0);
    Answer("No"); // whatever the editor holds need not be saved
    Click(ui::Button{kWindow, 195});
    ASSERT_TRUE(RunUntilConsoleShows("from the slot")) << Console() << "|" << Status();
    EXPECT_EQ(host::GetEditorText(), "PRINT \"from the slot\"\n");
}

TEST_F(ZeduDevice, DeletesOnlyTheFileThatWasChosen)
{
    Start();
    PutFile(DriveA() / "a\"+\"b.bas", "x");
    // Put between quotes in a command, the first name would read "A:/a"+"b.bas", which joins to
    // A:/ab.bas. This second file is the one that would then be deleted.
    PutFile(DriveA() / "ab.bas", "y");
    Choose(Command::WindowZeduDevice);
    EXPECT_THAT(kDriveHeading.Text(), testing::StartsWith("Drive A:/     ("));
    // A name that no board could hold would end the quoted name early: it is refused.
    Select(kDriveList, RowOf(kDriveList, "a\"+\"b.bas"));
    // Agreeing here makes sure that the refusal comes from the name and not from the answer.
    Answer("Yes");
    Click(kDeleteEntry);
    EXPECT_TRUE(std::filesystem::exists(DriveA() / "a\"+\"b.bas"));
    EXPECT_TRUE(std::filesystem::exists(DriveA() / "ab.bas"));
    EXPECT_THAT(Status(), HasSubstr("can't hold that name"));

    Select(kDriveList, RowOf(kDriveList, "ab.bas"));
    Answer("Yes");
    Click(kDeleteEntry);
    Settle();
    EXPECT_FALSE(std::filesystem::exists(DriveA() / "ab.bas"));
    EXPECT_THAT(Console(), HasSubstr("> KILL \"A:/ab.bas\""));
    EXPECT_LT(RowOf(kDriveList, "ab.bas"), 0);
}

TEST_F(ZeduDevice, ADoubleClickEntersAFolderAndLoadsAFile)
{
    Start();
    std::filesystem::create_directories(DriveA() / "games");
    // The file has CR LF line ends; the editor is expected to hold LF alone.
    PutFile(DriveA() / "games/pong.bas", "PRINT \"pong\"\r\n");
    Choose(Command::WindowZeduDevice);
    ASSERT_TRUE(robot::DoubleClickRow(kDriveList, RowOf(kDriveList, "games")));
    Settle();
    EXPECT_THAT(kDriveHeading.Text(), testing::StartsWith("Drive A:/games/     ("));
    EXPECT_EQ(kDriveList.Cell(0, 0), "..");
    ASSERT_TRUE(robot::DoubleClickRow(kDriveList, RowOf(kDriveList, "pong.bas")));
    Settle();
    EXPECT_EQ(host::GetEditorText(), "PRINT \"pong\"\n");
    EXPECT_THAT(Console(), HasSubstr("> CHDIR \"A:/games\"\n"));
    EXPECT_THAT(Console(), HasSubstr("> LOAD \"A:/games/pong.bas\"\n"));
    ASSERT_TRUE(robot::DoubleClickRow(kDriveList, 0));
    Settle();
    EXPECT_THAT(kDriveHeading.Text(), testing::StartsWith("Drive A:/     ("));
}

TEST_F(ZeduDevice, ResetRunsTheAutorunSlot)
{
    // On the core the run would clear the console first; the interpreter keeps the banner above the program.
    std::filesystem::remove(folder / "x64" / "corvalis_zedu_x64.so");
    WriteSettings("[Options]\nAutorun=2\n");
    Start();
    SetProgram("PRINT \"from slot 2\"\n");
    Type(ui::kCommandBox, "FLASH SAVE 2\n");
    // With the editor emptied, the words awaited below can come only from the flash slot.
    SetProgram("");
    Choose(Command::WindowZeduDevice);
    Click(kReset);
    ASSERT_TRUE(RunUntilConsoleShows("from slot 2"));
    EXPECT_THAT(Console(), HasSubstr("Corvalis Kestrel V7.00.00  (simulated by Quillon)\n"
                                     "OPTION AUTORUN 2: running flash slot 2\n"));
    // The echo of the earlier save must be gone: the console starts afresh with the reset.
    EXPECT_THAT(Console(), testing::Not(HasSubstr("FLASH SAVE 2")));
}

} // namespace
