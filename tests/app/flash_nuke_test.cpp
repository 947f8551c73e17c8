// Flash_Nuke: the simulated board made blank on both engines, with the drives only when the user says so.
#include "host/bridge/setup/option_memo.h"
#include "host/devices/models/board_options.h"
#include "host/devices/windows/device_window.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/storage/drive_paths.h"
#include "host/interpreter/storage/program_commands.h"
#include "tests/app/support/app_test.h"

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// Runs the Flash_Nuke command through its dialogs and checks what is left in the files, the host's
// globals, the status line and the activity log. UseTheBoard first leaves something in each kind
// of storage, so that a blank value afterwards is a result and not just the state at the start.
// The answers to the dialogs are queued before the command is chosen, because the dialogs come up
// while it runs. A plain "Yes" erases flash and options only; "+Yes" includes the drives and
// brings a second question, which must also get "Yes".
class FlashNuke : public test::AppTest {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_EDITION("rp2350");
        ChooseBoardAtStart("CorvalisRP2350");
        Start();
        Choose(ui::Command::WindowZeduDevice); // which holds the simulation log
    }

    // What a session leaves behind: flash images of two editions, the interpreter's flash, options and a file.
    void UseTheBoard()
    {
        host::g_BoardOptions.gui_controls = 5;
        RunOnCore("PRINT \"used\"\n");
        // The second image is planted by hand: the core run above uses one edition, and the erase
        // must find the images of the others by their names.
        test::PutFile(folder / "x64" / "flash_other_edition.bin", "old");
        for (int slot = 1; slot <= 3; ++slot)
            test::PutFile(host::GetFlashSlotPath(slot), "PRINT " + std::to_string(slot));
        test::PutFile(host::GetLibraryPath(), "SUB lib : END SUB");
        host::g_LibraryText = "SUB lib : END SUB";
        test::PutFile(host::GetSavedVarsPath(), "vars");
        test::PutFile(DriveA() / "keep.txt", "mine");
        // This value and the options below differ from what the tests expect after the erase (0,
        // 9600 and "Off"), so an erase that missed one of them would show.
        host::g_PersistentValue = 7;
        host::g_BoardOptions.gps_baud = 38400;
        host::g_BoardOptions.autorun = "On";
    }

    // Gives bare names, and counts a folder too if its name begins with flash_. The order of a
    // directory listing is unspecified, so a comparison with more than one name would need sorting
    // first.
    std::vector<fs::path> FlashImages() const
    {
        std::vector<fs::path> images;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder / "x64")) {
            if (entry.path().filename().string().starts_with("flash_"))
                images.push_back(entry.path().filename());
        }
        return images;
    }

    std::string Log() const { return host::kActivityLog.Text(); }
};

TEST_F(FlashNuke, ErasesFlashAndOptionsButKeepsTheDrivesAndTheProgram)
{
    UseTheBoard();
    ASSERT_FALSE(FlashImages().empty());
    fs::create_directory(folder / "x64" / "flash_folder.bin"); // not an image
    SetProgram("PRINT \"in the editor\"\n");
    Answer("Yes");
    Choose(ui::Command::FlashNuke);

    EXPECT_EQ(Status(), "Flash_Nuke: the simulated Zedu is blank, as after flash_nuke.uf2");
    // The folder matches the name pattern and must still be there, so the erase may not go by the
    // name alone.
    EXPECT_EQ(FlashImages(), std::vector<fs::path>{"flash_folder.bin"});
    for (int slot = 1; slot <= 3; ++slot)
        EXPECT_FALSE(fs::exists(host::GetFlashSlotPath(slot))) << slot;
    EXPECT_FALSE(fs::exists(host::GetLibraryPath()));
    EXPECT_FALSE(fs::exists(host::GetSavedVarsPath()));
    // The library is held twice, as a file and as this text in memory; with only the file gone,
    // programs could still find the old SUB.
    EXPECT_EQ(host::g_LibraryText, "");
    EXPECT_EQ(host::g_PersistentValue, 0);
    EXPECT_EQ(host::g_BoardOptions.gps_baud, 9600);
    EXPECT_EQ(host::g_BoardOptions.autorun, "Off");
    EXPECT_EQ(host::g_CoreOptionMemo, "");
    EXPECT_EQ(test::GetFile(DriveA() / "keep.txt"), "mine");
    EXPECT_THAT(Log(), HasSubstr("pins and options erased (drives A: and B: kept)"));

    // The core starts on fresh flash, and is sent the options again.
    EXPECT_EQ(host::g_BoardOptions.gui_controls, 0);
    // The same 5 as before the erase: the core must get the option even though its number has not
    // changed since the last run.
    host::g_BoardOptions.gui_controls = 5;
    EXPECT_THAT(RunOnCore("OPTION LIST\n"), HasSubstr("GUI CONTROLS 5"));
}

TEST_F(FlashNuke, NoToTheDrivesErasesNothingAndYesEmptiesThemWithoutFollowingLinks)
{
    UseTheBoard();
    Answer("+Yes");
    Answer("No");
    Choose(ui::Command::FlashNuke);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_THAT(dialogs.back().text, HasSubstr(DriveA().string()));
    // The first dialog was already accepted here, so this shows that nothing is erased until both
    // have been answered.
    EXPECT_TRUE(fs::exists(host::GetFlashSlotPath(1)));
    EXPECT_EQ(host::g_PersistentValue, 7);

    test::TemporaryFolder outside;
    test::PutFile(outside / "precious.txt", "not on the drive");
    // A recursive delete that went through this link would empty the outside folder; only the link
    // itself may go.
    fs::create_directory_symlink(outside.Path(), DriveA() / "linked");
    test::PutFile(DriveA() / "games" / "deep" / "x.bas", "PRINT");
    Answer("+Yes");
    Answer("Yes");
    Choose(ui::Command::FlashNuke);
    EXPECT_TRUE(fs::is_empty(DriveA()));
    EXPECT_EQ(test::GetFile(outside / "precious.txt"), "not on the drive");
    EXPECT_THAT(Log(), HasSubstr("options and drives A: and B: erased"));
}

TEST_F(FlashNuke, NamesWhatItCouldNotDelete)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may delete anything";
    test::PutFile(DriveA() / "locked" / "stuck.txt", "x");
    // Without write permission on the folder its entries can be listed but not removed, so the
    // delete fails at stuck.txt and not at the folder's own name.
    fs::permissions(DriveA() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    Answer("+Yes");
    Answer("Yes");
    Choose(ui::Command::FlashNuke);
    // Given back before the checks, so that the folder can be deleted again whatever they find.
    fs::permissions(DriveA() / "locked", fs::perms::owner_all);
    EXPECT_THAT(Status(), HasSubstr("could not delete " + (DriveA() / "locked" / "stuck.txt").string()));
    EXPECT_THAT(Log(), HasSubstr("Flash_Nuke: could not delete " + (DriveA() / "locked" / "stuck.txt").string()));
}

TEST_F(FlashNuke, TheCoresConsoleComesBackOnBlankFlash)
{
    Choose(ui::Command::EngineCore);
    ASSERT_TRUE(RunUntilConsoleShows("> "));
    Answer("Yes");
    Choose(ui::Command::FlashNuke);
    EXPECT_THAT(Console(), HasSubstr("(flash erased)"));
    const size_t erased = Console().find("(flash erased)");
    // The search begins at the erase message, so a banner printed when the console first opened
    // cannot satisfy it. If the message is missing, erased is npos, nothing is found and the wait
    // fails.
    ASSERT_TRUE(RunUntil([&] { return Console().find("--- The firmware core", erased) != std::string::npos; }));
    EXPECT_TRUE(ui::kConsoleMonitor.IsTicked());
}

TEST_F(FlashNuke, WaitsForTheRunToStop)
{
    UseTheBoard();
    StartOnHost("DO : PAUSE 10 : LOOP\n");
    Answer("OK");
    Choose(ui::Command::FlashNuke);
    // One dialog means that the command refused at once, without asking for confirmation; the loop
    // never ends by itself, so the run is sure to be active.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs.back().text, "Stop the program first.");
    EXPECT_TRUE(fs::exists(host::GetFlashSlotPath(1)));
}

} // namespace
