// Check and Deploy against the firmware core behind its pseudo-port, which answers as a real board would.
#include "host/bridge/deploy/board_writers.h"
#include "host/bridge/deploy/uf2_files.h"
#include "host/devices/models/board_catalogue.h"
#include "host/interpreter/storage/drive_paths.h"
#include "host/interpreter/storage/slots.h"
#include "host/toolkit/window.h"
#include "platform/folders.h"
#include "tests/app/support/app_test.h"
#include "tests/app/support/deploy_window.h"
#include "tests/support/core_driver.h"
#include "tests/support/temporary_folder.h"

#include <cstring>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::StartsWith;

using test::kDeployWindow, test::kMethod, test::kPort, test::kRun, test::kSaveTo, test::kStart, test::kSteps;

// Drives the Deploy window as a user would and checks what it leaves behind: the result column of
// its step rows, the status line, the console and deploy_log.txt. The board is chosen before the
// program starts, and replies to dialogs are queued before the click that opens them. A deployment
// goes on after its click, so the tests wait for the Start button to be enabled again before they
// read results. The remaining tests cover the comparison of listed lines, the reading of UF2 files
// and the firmware update of the simulated board.
class Deploy : public test::AppTest {
protected:
    // As a user would, over whichever port the box shows.
    void ChooseCorePort()
    {
        kPort.SetText("");
        Type(kPort, "QUILLON CORE");
    }
};

TEST_F(Deploy, EachMethodWritesReadsBackSavesAndRunsOnTheCore)
{
    REQUIRE_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    // The product is worked out by the board, so "deployed  42" can come only from a run and not
    // from an echo of the source. It has two blanks: one from the string and one that PRINT puts
    // before a positive number. The endless loop keeps the program running after the deployment.
    SetProgram("' a comment\nPRINT \"deployed \"; 6 * 7\nDO : PAUSE 100 : LOOP\n");
    Choose(ui::Command::Deploy);
    ASSERT_TRUE(kDeployWindow.IsShown());
    ChooseCorePort();
    Select(kSaveTo, 2);
    Click(kRun);

    for (int method = 0; method < 3; ++method) {
        Select(kMethod, method);
        Answer("Yes"); // Code good, deploy now?
        Click(kStart);
        // Start is enabled again whether the steps went well or not, so this only says that they
        // have ended. Reading the rows sooner could find some still blank.
        ASSERT_TRUE(RunUntil([] { return kStart.IsEnabled(); }));
        // Only the start of the text is compared because a row may add details, as row 6 does with
        // its slot.
        for (int row = 0; row < 7; ++row)
            EXPECT_THAT(kSteps.Cell(row, 1), testing::AnyOf(StartsWith("OK"), StartsWith("started")))
                << "method " << method << ", " << kSteps.Cell(row, 0);
        EXPECT_THAT(kSteps.Cell(6, 1), HasSubstr("FLASH slot 2"));
        EXPECT_TRUE(RunUntilConsoleShows("deployed  42")) << method;
        const std::string log = test::GetFile(platform::SettingsFolder() / "deploy_log.txt");
        EXPECT_THAT(log, HasSubstr("] TX: "));
        EXPECT_THAT(log, HasSubstr("] RX: "));
        EXPECT_THAT(log, HasSubstr("Deployed"));
    }
    EXPECT_THAT(ui::robot::FindClippedGadgets(kDeployWindow), testing::IsEmpty());
    if (const char* path = getenv("QUILLON_SCREENSHOT"))
        SaveScreenshot(kDeployWindow, path);
}

TEST_F(Deploy, TheLineUnderThePortsDoesNotSayNoneWhileTheCorePortIsThere)
{
    REQUIRE_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    Choose(ui::Command::Deploy);
    ASSERT_EQ(test::kPort.Entries().front(), "QUILLON CORE");
    EXPECT_THAT(ui::robot::FindClippedGadgets(kDeployWindow), testing::IsEmpty());
    const std::string line = test::kPortCount.Text();
    EXPECT_THAT(line, testing::Not(HasSubstr("No serial ports found")));
    if (line.find(" serial port(s) found.") == std::string::npos) {
        EXPECT_THAT(line, StartsWith("QUILLON CORE stands in for a board (no serial port found)"));
    }
}

// The only port there is needs no choosing, and a program that stops with an error at once has not been deployed
// as one that runs.
TEST_F(Deploy, TheSolePortIsChosenAndARunThatFailsIsReportedAsFailed)
{
    REQUIRE_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    // The division by zero shows up only when the program runs, so the text passes the check and
    // is sent, and row 5 is the one to fail.
    SetProgram("x = 0\nPRINT \"half\"; 1 / x\n");
    Choose(ui::Command::Deploy);
    // A PC with serial ports of its own lists more than one entry, and then the test has to choose
    // the core itself.
    if (kPort.Entries().size() == 1)
        EXPECT_EQ(kPort.Text(), "QUILLON CORE");
    else
        ChooseCorePort();
    EXPECT_THAT(test::kHardware.Text(), HasSubstr("Simulate > Hardware"));
    // A click toggles the box, so clicking one that is already ticked would switch the run off.
    if (!kRun.IsTicked())
        Click(kRun);
    Answer("Yes"); // Code good, deploy now?
    Click(kStart);
    ASSERT_TRUE(RunUntil([] { return kStart.IsEnabled(); }));
    EXPECT_EQ(kSteps.Cell(3, 1), "OK");
    EXPECT_THAT(kSteps.Cell(5, 1), StartsWith("FAILED: Error"));
    EXPECT_THAT(Status(), HasSubstr("but RUN stopped: Error"));
    const std::string log = test::GetFile(platform::SettingsFolder() / "deploy_log.txt");
    EXPECT_THAT(log, HasSubstr("RUN failed: Error"));
    // The match runs from the bracket to the line end, so it rules out only the bare success line.
    // A line that goes on after the word is still allowed.
    EXPECT_THAT(log, testing::Not(HasSubstr("] Deployed\r\n")));
}

TEST_F(Deploy, APortThatCannotBeOpenedIsNamedAndNothingIsShownAsDone)
{
    Start();
    SetProgram("PRINT 1\n");
    Choose(ui::Command::Deploy);
    kPort.SetText(""); // as a user would clear it
    Type(kPort, "/dev/no-such-port");
    Answer("OK");
    Click(kStart);
    ASSERT_TRUE(RunUntil([] { return kStart.IsEnabled(); }));
    EXPECT_EQ(kSteps.Cell(0, 1), "FAILED: could not open /dev/no-such-port");
    // An empty cell marks a step that was never reached, as distinct from one that failed.
    EXPECT_EQ(kSteps.Cell(3, 1), "");
    EXPECT_THAT(test::GetFile(platform::SettingsFolder() / "deploy_log.txt"), HasSubstr("Could not open"));
}

TEST(ListAllCompare, IgnoresBlanksAndTheCaseOfWordsButNotOfStrings)
{
    // Both sides are normalised and then compared with each other, so the test does not fix what
    // the normal form looks like. The last pair shows that blanks are dropped inside strings too.
    const std::pair<const char*, const char*> kSame[] = {{"PRINT  A ,B", "PRINT A,B"},
                                                         {"? A", "PRINT A"},
                                                         {"print a", "Print A"},
                                                         {"PRINT \"hello world\"", "Print \"helloworld\""}};
    for (const auto& [sent, listed] : kSame)
        EXPECT_EQ(host::NormaliseListLine(sent), host::NormaliseListLine(listed)) << sent;
    EXPECT_NE(host::NormaliseListLine("PRINT \"Hi\""), host::NormaliseListLine("PRINT \"HI\""));
    // The blank before the comment sign stays. A line that is nothing but a REM, as in the next
    // check, becomes empty along with its leading blanks.
    EXPECT_EQ(host::StripTrailingComment("X = 1 ' set x"), "X = 1 ");
    EXPECT_EQ(host::StripTrailingComment("  rem hello"), "");
    // An apostrophe between double quotes belongs to the string and starts no comment.
    EXPECT_EQ(host::StripTrailingComment("PRINT \"it's\""), "PRINT \"it's\"");
}

// The name would end the quoted SAVE command early, so the board is never asked to save under it.
TEST_F(Deploy, ANameWithAQuoteIsNotSavedOnTheBoard)
{
    REQUIRE_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    const fs::path program = folder / "say \"hi\".bas";
    test::PutFile(program, "PRINT \"hi\"\n");
    Start(program.string());
    Choose(ui::Command::Deploy);
    ChooseCorePort();
    Select(kSaveTo, 4);
    Answer("Yes");
    Click(kStart);
    ASSERT_TRUE(RunUntil([] { return kStart.IsEnabled(); }));
    // Only the save is refused: the earlier step keeps its OK.
    EXPECT_EQ(kSteps.Cell(3, 1), "OK");
    EXPECT_EQ(kSteps.Cell(6, 1), "FAILED: the file name holds a quote or a control character");
    EXPECT_THAT(test::GetFile(platform::SettingsFolder() / "deploy_log.txt"), testing::Not(HasSubstr("TX: SAVE")));
}

// One block of a UF2 file, with the family id when it is not 0 and `text` at the start of its data.
std::string Uf2Block(uint32_t family, std::string_view text)
{
    std::string block(512, '\0');
    const auto put = [&](size_t offset, uint32_t value) { std::memcpy(block.data() + offset, &value, 4); };
    put(0, 0x0A324655);
    put(4, 0x9E5D5157);
    // In a UF2 block this flag says that the word at offset 28 is a family id. Without it a reader
    // has to find the chip in some other way.
    put(8, family ? 0x2000 : 0);
    put(28, family);
    // As many bytes are taken out as are put in, so the block stays 512 bytes long provided that
    // the text fits in the 480 after the header.
    block.replace(32, text.size(), text);
    return block;
}

std::string BoardName(int index)
{
    // A negative index stands for no board and must not reach the table.
    return index < 0 ? "(none)" : host::g_BoardCatalogue.boards[index].name;
}

TEST_F(Deploy, UF2FilesTellTheirChipVersionAndBoard)
{
    ChooseBoardAtStart("CorvalisRP2040");
    Start();
    struct Case {
        std::string name;
        std::string contents;
        std::string chip, version, board;
    };
    // The rows vary where the facts come from. The first has a family id and a version in its
    // data, and the second has neither, so its file name supplies everything. The third has an id
    // that gives no chip and two numbers that are not taken as versions, so the board stays the
    // one chosen at the start. The last combines the chip from the id with the board from the
    // name.
    const Case cases[] = {
        {"firmware.uf2", Uf2Block(0xE48BFF59, "Corvalis Kestrel V7.01.00"), "RP2350", "7.01.00", "CorvalisRP2350"},
        {"CorvalisRP2350V6.00.02.uf2", Uf2Block(0, "no version"), "RP2350", "6.00.02", "CorvalisRP2350"},
        {"x.uf2", Uf2Block(0xE48BFF5B, "V4.05.00 V10.00.00"), "", "", "CorvalisRP2040"},
        {"netwren_rp2040.uf2", Uf2Block(0xE48BFF56, ""), "RP2040", "", "NetwrenRP2040"},
    };
    for (const Case& c : cases) {
        test::PutFile(folder / c.name, c.contents);
        const std::optional<host::Uf2Firmware> firmware = host::ParseUf2File(folder / c.name);
        ASSERT_TRUE(firmware) << c.name;
        EXPECT_EQ(firmware->chip, c.chip) << c.name;
        EXPECT_EQ(firmware->version, c.version) << c.name;
        EXPECT_EQ(BoardName(firmware->board), c.board) << c.name;
    }
    // One byte less than a whole block.
    test::PutFile(folder / "short.uf2", Uf2Block(0, "").substr(0, 511));
    EXPECT_FALSE(host::ParseUf2File(folder / "short.uf2"));

    // The information dialog offers the board that the file is for.
    Answer((folder / "CorvalisRP2350V6.00.02.uf2").string());
    Answer("Yes");
    Choose(ui::Command::LoadUf2);
    ASSERT_FALSE(dialogs.empty());
    EXPECT_THAT(dialogs.back().text, HasSubstr("Kestrel version: 6.00.02\nChip: RP2350\nBoard: CorvalisRP2350"));
    EXPECT_EQ(BoardName(host::g_BoardCatalogue.selected), "CorvalisRP2350");
}

// The simulated board in BOOTSEL mode takes a UF2 file as a real one takes it on its boot drive.
TEST_F(Deploy, AUF2FileUpdatesTheSimulatedBoardsFirmware)
{
    constexpr ui::Button kFirmware{ui::HostWindowId::ZeduDevice, 208};
    ChooseBoardAtStart("CorvalisRP2040");
    Start();
    // Something in slot 1 lets the test see that the update erases it.
    test::PutFile(host::GetFlashSlotPath(1), "PRINT 1");
    test::PutFile(folder / "firmware.uf2", Uf2Block(0xE48BFF59, "Corvalis Kestrel V7.01.00"));
    Choose(ui::Command::WindowZeduDevice);
    // The first click puts the board in BOOTSEL mode and relabels the button; the second click,
    // further down, copies the file.
    Click(kFirmware); // UPDATE FIRMWARE
    ASSERT_EQ(kFirmware.Text(), "Copy UF2 File...");
    Answer((folder / "firmware.uf2").string());
    Answer("Yes"); // erase the flash slots and the library
    Answer("Yes"); // and set Quillon to the board that the file is for
    Click(kFirmware);
    EXPECT_EQ(host::g_FirmwareBanner, "Corvalis Kestrel V7.01.00 (firmware)");
    EXPECT_FALSE(std::filesystem::exists(host::GetFlashSlotPath(1)));
    EXPECT_EQ(BoardName(host::g_BoardCatalogue.selected), "CorvalisRP2350");
    EXPECT_TRUE(RunUntilConsoleShows("Corvalis Kestrel V7.01.00"));
    // The old label is back, so the board has left BOOTSEL mode.
    EXPECT_EQ(kFirmware.Text(), "Update Firmware (BOOTSEL)");
}

} // namespace
