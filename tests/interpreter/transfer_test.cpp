// XMODEM, YMODEM and ZMODEM on the host interpreter: the PC's file dialogs, answered here, and copies between a PC
// folder and the drives or the code window.

#include "host/interpreter/core/run/command_box.h"
#include "host/interpreter/text/program_document.h"
#include "platform/files.h"
#include "tests/support/host/headless_host.h"
#include "tests/support/temporary_folder.h"

#include <gmock/gmock.h>

namespace host {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Runs the transfer commands as a user would type them and checks what the console, the log, the
// dialogs and the files hold afterwards. A test first queues the answer to the coming file dialog
// with Pick, then passes the line to Typed, since the command asks for its file while it runs.
// LastDialog tells what was asked. The PC side is a temporary folder, the other side drive A: or
// the text of the code window.
class Transfers : public testing::Test {
protected:
    // What the console shows of the line, typed in the command box.
    std::string Typed(std::string_view line)
    {
        const size_t before = host.console.size();
        RunConsoleCommand(line);
        std::string shown;
        // The first row that the command adds is left out, so the expected texts start at the
        // second.
        for (size_t row = before + 1; row < host.console.size(); ++row)
            shown += host.console[row] + "\n";
        return shown;
    }

    // The next file dialog picks these.
    void Pick(std::initializer_list<std::filesystem::path> paths)
    {
        std::vector<std::string> answer;
        for (const auto& path : paths)
            answer.push_back(path.string());
        // An empty list is an answer too: it stands for a dialog that the user cancelled.
        host.pc_file_answers.push_back(answer);
    }

    std::string LastDialog() const
    {
        // At least one dialog must have been shown, since back() of an empty container is
        // undefined.
        return host.dialogs.back().title + " | " + host.dialogs.back().text;
    }

    test::HeadlessHost host;
    test::TemporaryFolder pc;
};

TEST_F(Transfers, SendingTheProgramSuggestsANameAndWritesCrlf)
{
    // The path is a global that outlives a test; with one left over, the suggested name would not
    // be program.bas.
    g_ProgramPath.clear();
    host.editor_text = "PRINT 1\nPRINT 2\n";
    Pick({pc.Path() / "out.bas"});
    // The editor holds 16 characters; each of the two line ends gains a CR, which makes 18 bytes.
    EXPECT_EQ(Typed("XMODEM S"), "XMODEM: sent 18 bytes\n");
    EXPECT_EQ(LastDialog(), "XMODEM SEND: where should the PC save program.bas? | program.bas");
    EXPECT_EQ(platform::ReadFile(pc.Path() / "out.bas"), "PRINT 1\r\nPRINT 2\r\n");
    EXPECT_EQ(host.log.back(), "XMODEM SEND program.bas -> PC " + (pc.Path() / "out.bas").string() + " (18 bytes)");

    // The next dialog starts in the folder of the last one.
    Pick({pc.Path() / "a.dat"});
    Typed("YMODEM SEND");
    Pick({});
    EXPECT_EQ(Typed("YMODEM SEND"), "YMODEM: the PC cancelled the transfer\n");
    EXPECT_EQ(LastDialog(),
              "YMODEM SEND: where should the PC save FILE2.DAT? | " + (pc.Path() / "FILE2.DAT").string());

    // A program loaded from drive A: goes under its own name.
    g_ProgramPath = (host.DriveA() / "game.bas").string();
    Pick({});
    Typed("ZMODEM SEND");
    EXPECT_THAT(LastDialog(), HasSubstr("save game.bas?"));
}

TEST_F(Transfers, AFileCopiedOntoItselfKeepsItsBytes)
{
    // The length is given because the first byte is zero, where a plain C string would end. The
    // others are bytes that a conversion of text or line ends could change.
    const std::string bytes("\x00\x1A\r\n\xFF", 5);
    test::PutFile(host.DriveA() / "data.bin", bytes);
    Pick({host.DriveA() / "data.bin"});
    EXPECT_EQ(Typed("XMODEM SEND \"DATA.BIN\""), "XMODEM: sent 5 bytes\n");
    // Source and target are the same file here, so emptying the target before the source is read
    // would lose the bytes.
    Pick({host.DriveA() / "data.bin"});
    EXPECT_EQ(Typed("XMODEM RECEIVE \"data.bin\""), "XMODEM: received 5 bytes into data.bin\n");
    EXPECT_EQ(platform::ReadFile(host.DriveA() / "data.bin"), bytes);
}

TEST_F(Transfers, ZmodemReceivesSeveralFilesIntoAFolder)
{
    test::PutFile(pc.Path() / "one.txt", "1");
    test::PutFile(pc.Path() / "two.txt", "22");
    std::filesystem::create_directory(host.DriveA() / "in");
    Pick({pc.Path() / "one.txt", pc.Path() / "two.txt"});
    EXPECT_EQ(Typed("ZMODEM RECEIVE \"in/*\""), "ZMODEM: received 2 files, 3 bytes\n");
    EXPECT_EQ(platform::ReadFile(host.DriveA() / "in" / "two.txt"), "22");
    EXPECT_THAT(host.log.back(), HasSubstr("two.txt -> in/two.txt"));
    Pick({pc.Path() / "one.txt"});
    EXPECT_EQ(Typed("ZMODEM R \"*\""), "ZMODEM: received 1 file, 1 bytes\n");

    // One that cannot be written says how many came before it, and those stay.
    test::PutFile(pc.Path() / "bad:name", "x");
    // The good file comes first, so that one file is already on the drive when the second fails.
    Pick({pc.Path() / "two.txt", pc.Path() / "bad:name"});
    EXPECT_EQ(Typed("ZMODEM RECEIVE \"*\""), "Error: Cannot write bad:name (1 files received before it)\n");
    EXPECT_TRUE(platform::IsFile(host.DriveA() / "two.txt"));

    EXPECT_EQ(Typed("YMODEM RECEIVE \"*\""), "Error: Only ZMODEM RECEIVE takes \"*\"\n");
}

TEST_F(Transfers, ReceivingIntoProgramMemoryReplacesTheProgram)
{
    test::PutFile(pc.Path() / "marked.bas", "\xEF\xBB\xBFPRINT \"hi\" ' greet\r\n\r\nEND\r\n");
    Pick({pc.Path() / "marked.bas"});
    // The file has 30 bytes. The count leaves out the three of the byte order mark but keeps the
    // CRs: 20 for the first line, 2 for the empty one and 5 for END.
    EXPECT_EQ(Typed("XMODEM R"), "XMODEM: received 27 bytes into program memory\n");
    EXPECT_EQ(host.editor_text, "PRINT \"hi\" ' greet\n\nEND\n");
    // The received program belongs to no file on the drive, so the old path must not stay.
    EXPECT_EQ(g_ProgramPath, "");

    Pick({pc.Path() / "marked.bas"});
    Typed("XMODEM C");
    EXPECT_EQ(host.editor_text.find("greet"), std::string::npos) << host.editor_text;

    Pick({pc.Path() / "marked.bas"});
    Typed("YMODEM CRUNCH \"small.bas\"");
    EXPECT_EQ(platform::ReadFile(host.DriveA() / "small.bas")->find("greet"), std::string::npos);

    // The user keeps the program that is there.
    host.answer_to_questions = DialogAnswer::Cancel;
    host.editor_text = "kept";
    Pick({pc.Path() / "marked.bas"});
    // Refusing to replace the program is an error, while cancelling the file dialog below is an
    // ordinary message.
    EXPECT_EQ(Typed("ZMODEM RECEIVE"), "Error: Cancelled: the program in the code window was kept\n");
    EXPECT_EQ(host.editor_text, "kept");
    Pick({});
    EXPECT_EQ(Typed("ZMODEM RECEIVE"), "ZMODEM: the PC cancelled the transfer (nothing was changed)\n");
}

TEST_F(Transfers, WrongUseIsAnError)
{
    const std::pair<std::string_view, std::string_view> kLines[] = {
        {"XMODEM", "Error: Expected XMODEM SEND, RECEIVE or CRUNCH\n"},
        {"ZMODEM GET", "Error: Expected ZMODEM SEND, RECEIVE or CRUNCH\n"},
        {"XMODEM SEND \"none.txt\"", "Error: File not found: none.txt\n"},
        {"XMODEM SEND \"a\" , 1", "<*>"},
    };
    for (const auto& [line, expected] : kLines) {
        const std::string shown = Typed(line);
        // The marker stands for any error text, where the exact wording does not matter.
        if (expected == "<*>")
            EXPECT_THAT(shown, testing::StartsWith("Error: ")) << line;
        else
            EXPECT_EQ(shown, expected) << line;
    }
    // Run as a program instead of typed, the same command is refused.
    host.Run("XMODEM SEND");
    EXPECT_EQ(host.status, "Error in line 1: XMODEM without a file name can only be used at the command prompt");
    EXPECT_TRUE(host.pc_file_answers.empty());
}

} // namespace
} // namespace host
