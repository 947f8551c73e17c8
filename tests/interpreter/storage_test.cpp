// The host interpreter's storage where the test needs to set up the board or look at the PC's files.

#include "host/devices/models/board_options.h"
#include "host/interpreter/storage/drive_paths.h"
#include "host/interpreter/storage/open_files.h"
#include "host/interpreter/storage/slots.h"
#include "host/interpreter/text/program_document.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "tests/support/host/headless_host.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(Storage, DriveBNeedsTheCardAndKeepsItsFiles)
{
    test::HeadlessHost host;
    // Drive B: needs both a chip select pin and an inserted card.
    g_BoardOptions.sd_cs = 13;
    g_BoardOptions.sd_inserted = true;
    // Every byte value is written once, with semicolons to keep line ends out, so the file is
    // exactly 256 bytes. The COPY source then mixes a small drive letter, backslashes, a folder x
    // that does not exist and is undone by the dots, and another case of the name, and still has
    // to find Day1.CSV.
    host.Run(R"(OPEN "A:/Day1.CSV" FOR OUTPUT AS #1
        FOR i = 0 TO 255 : PRINT #1, CHR$(i); : NEXT : CLOSE #1
        COPY "a:\x\..\DAY1.csv" TO "B:/copy.csv"
        DRIVE "b" : PRINT CWD$ : FILES
        RENAME "A:/day1.csv" AS "B:/COPY.CSV")");
    // The first B:/ is printed by CWD$, the second heads the FILES listing.
    EXPECT_EQ(host.Output(), "B:/\nB:/\n       256  copy.csv\n0 directories, 1 file\n");
    // COPY.CSV names the copy that is already there, case aside, so the rename is refused and both
    // files stay.
    EXPECT_EQ(host.status, "Error in line 5: Cannot rename A:/day1.csv");
    // The files are read from the PC's folders and not through the interpreter, so a conversion
    // that writing and reading back would cancel out still shows.
    const auto original = platform::ReadFile(host.DriveA() / "Day1.CSV");
    ASSERT_TRUE(original);
    EXPECT_EQ(original->size(), 256u);
    EXPECT_EQ(platform::ReadFile(host.DriveB() / "copy.csv"), original);

    // With the card taken out the open fails for want of the card, although copy.csv was there a
    // moment ago.
    g_BoardOptions.sd_inserted = false;
    host.Run(R"(OPEN "B:/copy.csv" FOR INPUT AS #1)");
    EXPECT_EQ(host.status, "Error in line 1: SD card not found");
}

TEST(Storage, RenameMovesBetweenTheDrivesAndChangesCase)
{
    test::HeadlessHost host;
    g_BoardOptions.sd_cs = 13;
    // The first rename changes only the case, so its target finds the source itself and must not
    // be refused as an existing file. The second one crosses from one drive to the other, where
    // the content has to arrive and the source has to go.
    host.Run(R"(OPEN "a.txt" FOR OUTPUT AS #1 : PRINT #1, "x" : CLOSE #1
        RENAME "a.txt" AS "A.TXT" : RENAME "A.TXT" AS "B:/b.txt")");
    EXPECT_EQ(host.status, "Program finished");
    EXPECT_FALSE(platform::IsFile(host.DriveA() / "a.txt"));
    // PRINT # ends its line with CR LF, whatever the PC uses.
    EXPECT_EQ(platform::ReadFile(host.DriveB() / "b.txt"), "x\r\n");
}

TEST(Storage, NoStatementRenamesMovesOrRemovesADrive)
{
    test::HeadlessHost host;
    g_BoardOptions.sd_cs = 13;
    g_BoardOptions.sd_inserted = true;
    // Each drive gets a folder, so that a drive which was moved or removed after all would show in
    // the checks at the end.
    host.Run(R"(MKDIR "B:/kept" : MKDIR "A:/empty")");
    ASSERT_EQ(host.status, "Program finished");
    // In the words of each drive's file system on a board.
    for (const auto& [line, refusal] : std::initializer_list<std::pair<const char*, const char*>>{
             {R"(RENAME "B:/" AS "moved")", "The path name format is invalid"},
             {R"(RENAME "A:/" AS "B:/also")", "Invalid parameter"},
             {R"(RENAME "b:\." AS "x")", "The path name format is invalid"},
             {R"(RENAME "A:/empty" AS "B:")", "The path name format is invalid"},
             {R"(RMDIR "A:/")", "Invalid parameter"},
             {R"(RMDIR "A:/empty/..")", "Invalid parameter"},
             {R"(RMDIR "B:")", "The path name format is invalid"},
             {R"(KILL "B:/")", "The path name format is invalid"}}) {
        // Spellings that only come down to a drive's root, such as a dot, a folder followed by two
        // dots, or the bare drive letter, are refused like the root itself. The message follows
        // the drive whose root is named: A:/ gives an invalid parameter and B: an invalid path
        // name, even when the other path is on the other drive.
        host.Run(line);
        EXPECT_EQ(host.status, std::string("Error in line 1: ") + refusal) << line;
    }
    EXPECT_TRUE(platform::IsFolder(host.DriveB() / "kept"));
    EXPECT_TRUE(platform::IsFolder(host.DriveA() / "empty"));
    // The target "moved" has no drive letter, so it would have appeared on A:.
    EXPECT_FALSE(platform::IsFolder(host.DriveA() / "moved"));
    EXPECT_FALSE(platform::IsFolder(host.DriveB() / "also"));
}

TEST(Storage, RamSlotsNeedPsramAndOutliveRuns)
{
    test::HeadlessHost host;
    host.Run("RAM LIST");
    EXPECT_EQ(host.status, "Error in line 1: PSRAM not enabled");
    // Setting a PSRAM pin is what turns the RAM slots on.
    g_BoardOptions.psram_pin = 47;
    // The program saves itself into slot 2 while it runs, so both listings show its own text: the
    // short one the first line in quotes, and ALL the three lines in full.
    host.Run("PRINT \"kept\" : RAM SAVE 2\nRAM LIST\nRAM LIST 2, ALL");
    EXPECT_EQ(host.Output(), "kept\n RAM Slot 1 available\n RAM Slot 2 in use: \"PRINT \"kept\" : RAM SAVE 2\"\n"
                             " RAM Slot 3 available\n RAM Slot 4 available\n RAM Slot 5 available\n"
                             "PRINT \"kept\" : RAM SAVE 2\nRAM LIST\nRAM LIST 2, ALL\n");
    // Each line is a new program, and the first is refused because slot 2 still holds what the run
    // before saved. RUN takes a slot 0 and finds it empty, while LOAD accepts 1 to 5 only.
    for (const auto& [line, status] : std::initializer_list<std::pair<const char*, const char*>>{
             {"RAM SAVE 2", "Already programmed"},
             {"RAM RUN 0", "RAM slot empty"},
             {"RAM LOAD 0", "0 is invalid (valid is 1 to 5)"},
             {"RAM LOAD 2", "Invalid in a program"},
             {"RAM LIST 2, X", "Syntax"},
             {"RAM FILE LOAD 3, \"none\"", "File not found"},
         }) {
        host.Run(line);
        EXPECT_EQ(host.status, std::string("Error in line 1: ") + status) << line;
    }
    host.Run("RAM RUN 2");
    EXPECT_EQ(host.Output(), "kept\n");
    EXPECT_EQ(host.status, "Error in line 1: Already programmed");
}

TEST(Storage, AnUntitledProgramTakesTheFileThatItIsSavedTo)
{
    test::HeadlessHost host;
    // An empty path is what makes the program untitled.
    g_ProgramPath.clear();
    host.Run("SAVE \"mine\"");
    // SAVE adds .bas to a name without an extension, and the untitled program takes that path as
    // its own.
    EXPECT_EQ(g_ProgramPath, (host.DriveA() / "mine.bas").string());
    EXPECT_EQ(platform::ReadFile(g_ProgramPath), "SAVE \"mine\"");
    host.Run("SAVE \"other.bas\"");
    // Once the program has a path, saving under another name leaves that path alone.
    EXPECT_EQ(g_ProgramPath, (host.DriveA() / "mine.bas").string());
}

TEST(Storage, AWriteThatFailsIsReported)
{
    test::HeadlessHost host;
    // A folder that already has the name p.bas makes the write fail; the error has to reach the
    // program, and the folder has to stay.
    host.Run("MKDIR \"p.bas\" : SAVE \"p\"");
    EXPECT_EQ(host.status, "Error in line 1: Cannot write p.bas");
    EXPECT_TRUE(platform::IsFolder(host.DriveA() / "p.bas"));
    // A missing parent folder is not created, so the write returns false.
    EXPECT_FALSE(WriteTextFile((host.DriveA() / "none/x.txt").string(), "text"));
}

TEST(Storage, TheFlashFolderHoldsTheSlotsAndTheLibrary)
{
    test::HeadlessHost host;
    host.Run("' slot program\nFLASH SAVE 1");
    // The lines of a slot file are joined with CR LF, with none after the last line.
    EXPECT_EQ(platform::ReadFile(GetFlashSlotPath(1)), "' slot program\r\nFLASH SAVE 1");
    ASSERT_TRUE(platform::WriteFileAtomically(GetLibraryPath(),
                                              "\xEF\xBB\xBF"
                                              "FUNCTION f$()\r\nf$ = \"\xC3\xA9\"\r\nEND FUNCTION\r\n"));
    // The library has to be loaded after the file is written. It starts with a UTF-8 byte order
    // mark, which must not become part of the word FUNCTION.
    LoadLibraryFile();
    // The two bytes C3 A9 are one letter in UTF-8, code 233, so a length of 2 would mean that the
    // bytes were taken one by one.
    EXPECT_EQ(host.Run("PRINT ASC(f$()); LEN(f$())"), " 233 1\n") << "one letter, as the file holds it";
}

TEST(Storage, SavedVariablesOfOlderFilesAndNonsenseLines)
{
    test::HeadlessHost host;
    // Seven fields as older stores have them; then lines whose shape, index or fields make no sense.
    ASSERT_TRUE(platform::WriteFileAtomically(GetSavedVarsPath(), "A\t0\t0\t0\t0\t0\t3FF0000000000000\t\r\n"
                                                                  "S$\t1\t0\t0\t0\t0\t0\t00410042\r\n"
                                                                  "D()\t0\t0\t1\t-5\t0\t0\t\r\n"
                                                                  "E()\t0\t0\t1\t2\t0\t0\t\r\n"
                                                                  "E(9)\t0\t0\t0\t0\t0\t3FF0000000000000\t\r\n"
                                                                  "E(1)\t0\t0\t0\t0\t0\t4000000000000000\t\r\n"
                                                                  "no tab here\r\n"
                                                                  "B\tnonsense\r\n"));
    // Numbers are stored as the hex bits of a double, so 3FF0000000000000 is 1 and
    // 4000000000000000 is 2; strings have four hex digits a character, so 00410042 is AB. E has a
    // bound of 2, so E(9) is dropped while E(1) is restored, and B keeps its 0.
    EXPECT_EQ(host.Run("VAR RESTORE : PRINT A; S$; E(1); E(2); B\nPRINT D(0)"), " 1AB 2 0 0\n");
    // A bound of -5 makes no array, so D stays undeclared.
    EXPECT_EQ(host.status, "Error in line 2: Array D is not declared (use DIM D(n))");
}

TEST(Storage, FoldersAreSummedAndEmptiedWithoutFollowingLinks)
{
    test::HeadlessHost host;
    namespace fs = std::filesystem;
    const fs::path drive = host.DriveA();
    // The folder lies above the drive's own, so the link made below leads out of the drive.
    const fs::path outside = drive.parent_path().parent_path() / "outside";
    fs::create_directories(outside);
    test::PutFile(outside / "kept.txt", "12345");
    fs::create_directory_symlink(outside, drive / "link");
    fs::create_directories(drive / "1/2/3/4/5");
    test::PutFile(drive / "1/2/3/4/four.txt", "abcd");
    test::PutFile(drive / "1/2/3/4/5/five.txt", "too deep");
    test::PutFile(drive / "top.txt", "xy");
    // The sum is 4 bytes of four.txt and 2 of top.txt. The file five folders deep is past the
    // depth that is counted, and the 5 bytes behind the link do not belong to the drive.
    EXPECT_EQ(GetDriveAUsedBytes(), 6u);

    // These are real folders of the PC, so EmptyFolder has to turn them down before it removes
    // anything.
    for (const char* refused : {"/", "/tmp", "/home/"})
        EXPECT_FALSE(EmptyFolder(refused)) << refused;
    EXPECT_FALSE(EmptyFolder(platform::HomeFolder().string()));
    EXPECT_TRUE(EmptyFolder(drive.string()));
    EXPECT_TRUE(fs::is_empty(drive));
    // Emptying the drive removes the link but not what it points to.
    EXPECT_TRUE(platform::IsFile(outside / "kept.txt"));
}

TEST(Storage, AComPortGivesWholeLinesAndWaitsForThem)
{
    test::HeadlessHost host;
    int turn = 0;
    // Turns are counted only while COM1 is open, and the text arrives once, on the fifth, so LINE
    // INPUT starts with an empty buffer and has to wait.
    host.on_events = [&] {
        if (g_ComPorts[1].bound_file != 0 && ++turn == 5)
            g_ComPorts[1].rx += u"two\r\nthree";
    };
    // LINE INPUT takes "two" and its CR LF, which leaves the 5 characters of "three". INPUT$ asks
    // for 9 and returns those 5 without waiting for more. COM3 is not taken as a port, so its OPEN
    // is treated as that of a file and lacks a mode.
    host.Run("OPEN \"COM1:9600,8N1\" AS #2\n"
             "PRINT LOF(2); EOF(2); LOC(2)\n"
             "LINE INPUT #2, a$ : PRINT a$; LOC(2); \" [\"; INPUT$(9, #2); \"]\"\n"
             "PRINT #2, \"sent\"; : CLOSE #2\n"
             "ON ERROR SKIP : OPEN \"COM3:\" AS #1 : PRINT KX.ERRMSG$\n"
             "OPEN \"COM2:\" AS GPS, 2 : ON ERROR SKIP : OPEN \"COM2\" AS #3 : PRINT KX.ERRMSG$\n"
             "ON ERROR SKIP : OPEN \"COM1\" AS GPS : PRINT KX.ERRMSG$\n"
             "CLOSE GPS : ON ERROR SKIP : CLOSE GPS : PRINT KX.ERRMSG$\n");
    EXPECT_EQ(host.Output(), " 256 1 0\ntwo 5 [three]\nExpected FOR INPUT, OUTPUT, APPEND or RANDOM\n"
                             "COM2 is already open\nCOM1 is already open\nGPS not activated\n");
}

// A line that never ends is shown a row at a time, so that what a program sends always reaches the Serial Terminal.
TEST(Channels, ALongLineSentToAPortIsLoggedInRows)
{
    test::HeadlessHost host;
    // The loop sends 9 * 250 = 2250 characters without a line end: two full rows of 1024 and 202
    // left over, to which the exclamation mark is added.
    host.Run("OPEN \"COM1:\" AS #1\n"
             "FOR i = 1 TO 9 : PRINT #1, STRING$(250, \"x\"); : NEXT\n"
             "PRINT #1, \"!\" : PRINT #1, \"two\" + CHR$(13);\n"
             "PRINT #1, CHR$(10) + \"end\"; : CLOSE #1\n");
    std::vector<std::string> sent;
    for (const std::string& row : host.serial_log) {
        // Only rows that were sent are kept, and substr(7) drops the mark in front of the text.
        if (row.starts_with("COM1 >"))
            sent.push_back(row.substr(7));
    }
    const std::string x1024(1024, 'x');
    // The CR LF of one PRINT ends a single row, but the CR after "two" and the LF come from two
    // statements and end a row each, hence the empty one. The last text has no line end and is
    // still logged by the time the port is closed.
    EXPECT_EQ(sent, (std::vector<std::string>{x1024, x1024, std::string(202, 'x') + "!", "two", "", "end"}));
}

} // namespace
} // namespace host
