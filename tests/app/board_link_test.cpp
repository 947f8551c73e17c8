// The board link: Check and Deploy and the Console's monitor over a real serial line (the platform's serial port on a
// pseudo-terminal, with one of our cores or an lrzsz program at the board's end), and the core's own pseudo-port.
#include "host/bridge/deploy/board_writers.h"
#include "host/bridge/deploy/deploy_connection.h"
#include "platform/serial_port.h"
#include "tests/app/support/app_test.h"
#include "tests/app/support/deploy_window.h"
#include "tests/app/support/serial_cable.h"
#include "tests/support/process.h"
#include "common/transfer/zmodem_frames.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::StartsWith;

using test::kDeployWindow, test::kMethod, test::kPort, test::kRun, test::kSaveTo, test::kStart, test::kSteps;

// One of our cores in a process of its own, serving its console on a pseudo-terminal as a board on a USB port.
class Board {
public:
    Board() : process_({test::DriverPath("run_core").string(), "--pty"})
    {
        if (!test::WaitUntil([&] { return process_.Output().find('\n') != std::string::npos; }))
            throw std::runtime_error("run_core --pty gave no device: " + process_.Errors());
        const std::string output = process_.Output();
        device_ = output.substr(0, output.find('\n'));
    }

    const fs::path& Device() const { return device_; }

private:
    test::Process process_;
    fs::path device_;
};

// With a line so long that the board's listing wraps it, inside a string.
std::string ForeverProgram()
{
    std::string words;
    for (int i = 0; i < 16; ++i)
        words += " Hello world";
    return "' a comment\nIF 0 THEN PRINT \"" + words + "\"\nPRINT \"deployed \"; 6 * 7\nDO : PAUSE 100 : LOOP\n";
}

// About 40 KB, so that XMODEM goes past block 256.
std::string LargeProgram()
{
    std::string program;
    for (int line = 1; program.size() < 40'000; ++line)
        program += "PRINT " + std::to_string(line) + " ' " + std::string(40, 'x') + "\n";
    return program + "PRINT \"done\"";
}

class BoardLink : public test::AppTest {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_EDITION("rp2350");
        ChooseBoardAtStart("CorvalisRP2350");
        Start();
    }

    // Check and Deploy on that port, answering its questions Yes; the window must come back.
    // `then` answers the dialog that follows.
    void Deploy(const fs::path& port, int method = 0, std::string then = {})
    {
        Choose(ui::Command::Deploy);
        kPort.SetText("");
        Type(kPort, port.string());
        Select(kMethod, method);
        Answer("Yes");
        if (!then.empty())
            Answer(then);
        Click(kStart);
        ASSERT_TRUE(RunUntil([] { return kStart.IsEnabled(); }));
        ASSERT_TRUE(kDeployWindow.IsShown());
    }

    std::string Row(int row) const { return kSteps.Cell(row, 1); }
};

TEST_F(BoardLink, EachMethodReachesACoreOnASerialLineAndTheConsoleTakesOver)
{
    Board board;
    test::SerialCable cable(board.Device());
    SetProgram(ForeverProgram());
    Choose(ui::Command::Deploy);
    Select(kSaveTo, 2);
    Click(kRun);
    for (int method = 0; method < 3; ++method) {
        Deploy(cable.Device(), method);
        for (int row = 0; row < 7; ++row)
            EXPECT_THAT(Row(row), testing::AnyOf(StartsWith("OK"), StartsWith("started")))
                << "method " << method << ", " << kSteps.Cell(row, 0);
        EXPECT_TRUE(RunUntilConsoleShows("deployed  42")) << method;
        EXPECT_TRUE(ui::kConsoleMonitor.IsTicked());
        EXPECT_THAT(Console(), HasSubstr("Monitoring the real Zedu on " + cable.Device().string()));
    }

    // The Console is a terminal on the board: what is typed there reaches it, and unticking lets the port go.
    Type(ui::kConsoleInput, "\x03");
    Type(ui::kConsoleInput, "PRINT 7 * 6\n");
    EXPECT_TRUE(RunUntilConsoleShows(" 42"));
    Click(ui::kConsoleMonitor);
    EXPECT_FALSE(ui::kConsoleMonitor.IsTicked());
    std::string why;
    EXPECT_TRUE(platform::SerialPort::Open(cable.Device(), why)) << why;
}

TEST_F(BoardLink, TheMonitorAsksForThePortAndLetsGoWhenTheLineDies)
{
    Board board;
    std::optional<test::SerialCable> cable(board.Device());
    Choose(ui::Command::WindowConsole);
    Answer(" " + cable->Device().string() + " "); // the port, as a user might type it
    Click(ui::kConsoleMonitor);
    ASSERT_TRUE(RunUntilConsoleShows("--- Monitoring the real Zedu on " + cable->Device().string()));
    EXPECT_EQ(dialogs.back().title, "Quillon - Monitor");
    Type(ui::kConsoleInput, "PRINT 6 * 7\n");
    EXPECT_TRUE(RunUntilConsoleShows(" 42"));

    cable.reset();
    EXPECT_TRUE(RunUntilConsoleShows("line went dead"));
    EXPECT_FALSE(ui::kConsoleMonitor.IsTicked());
}

TEST_F(BoardLink, APortThatCannotBeHadNamesTheCauseAndNothingIsDone)
{
    SetProgram("PRINT 1\n");

    // Another program holds it.
    test::SerialCable busy;
    std::string why;
    const std::unique_ptr<platform::SerialPort> other = platform::SerialPort::Open(busy.Device(), why);
    ASSERT_TRUE(other) << why;
    Deploy(busy.Device());
    EXPECT_EQ(Row(0), "FAILED: could not open " + busy.Device().string());
    EXPECT_EQ(Row(3), "");
    EXPECT_THAT(dialogs.back().text, HasSubstr("another program is using it"));
    // The Console's monitor says so too, on the port that Check and Deploy remembers.
    Choose(ui::Command::WindowConsole);
    Answer("OK");
    Click(ui::kConsoleMonitor);
    EXPECT_FALSE(ui::kConsoleMonitor.IsTicked());
    EXPECT_THAT(dialogs.back().text, HasSubstr("Could not open " + busy.Device().string()));

    // Nothing answers at the far end.
    test::SerialCable silent;
    Deploy(silent.Device());
    EXPECT_EQ(Row(0), "FAILED: no > prompt from the Zedu");
    EXPECT_EQ(Row(3), "");
    EXPECT_THAT(dialogs.back().text, HasSubstr("didn't give its > prompt"));
    EXPECT_THAT(Status(), testing::Not(HasSubstr("Deployed")));

    // The user may not open it.
    if (geteuid() != 0) {
        test::PutFile(folder / "locked", "");
        chmod((folder / "locked").c_str(), 0);
        Deploy(folder / "locked");
        EXPECT_EQ(Row(0), "FAILED: could not open " + (folder / "locked").string());
        EXPECT_THAT(dialogs.back().text, HasSubstr("Permission denied"));
    }

}

TEST_F(BoardLink, ACablePulledInMidTransferIsNamedAndNotShownAsDone)
{
    for (const int method : {0, 2}) {
        Board board; // a fresh one, since the first still waits for the rest of its file
        test::SerialCable cable(board.Device());
        cable.PullAfter(3000);
        SetProgram(LargeProgram());
        Deploy(cable.Device(), method, "OK");
        EXPECT_EQ(Row(3), "FAILED: the line to the Zedu went dead") << method;
        EXPECT_EQ(Row(4), "") << method;
        EXPECT_THAT(dialogs.back().text, HasSubstr("went dead")) << method;
        EXPECT_THAT(Status(), HasSubstr("went dead")) << method;
    }
}

// The host's senders against lrzsz's receivers, started at the board's receive command as a board would start its
// own. The damaged byte lies in a data block or subpacket.
TEST_F(BoardLink, TheSendersDeliverEveryByteToLrzszThroughADamagedLine)
{
    const std::string program = LargeProgram();
    const std::string image = host::PrepareTransferImage(program);
    struct Case {
        const char* receiver;
        bool zmodem;
        size_t damaged;
    };
    for (const Case c : {Case{"rx -q got.bin", false, SIZE_MAX}, Case{"rx -q -c got.bin", false, 5000},
                         Case{"rx -q got.bin", false, 20'000}, Case{"rz -q", true, SIZE_MAX},
                         Case{"rz -q", true, 30'000}}) {
        test::TemporaryFolder peer_folder;
        test::PeerLine line;
        test::SerialCable cable(line);
        cable.DamageToBoard(c.damaged);
        // The command's echo, then the receiver, then a prompt.
        test::Process peer(
            {"sh", "-c", std::string("head -c 15; printf '\\r\\n'; ") + c.receiver + "; printf '\\r\\n> '"},
            {.folder = peer_folder.Path(), .terminal = line.Device(), .terminal_output = line.PeerOutput()});
        std::string why;
        host::g_TransferPort = host::OpenBoardLink(cable.Device().string(), why);
        ASSERT_TRUE(host::g_TransferPort) << why;
        host::StartDeployLog();
        const bool sent = c.zmodem ? host::SendByZmodem(program, false, "program.bas")
                                   : host::SendByXmodem(program, false);
        host::g_TransferPort.reset();
        EXPECT_TRUE(sent) << c.receiver << "\n" << host::g_DeployLog;
        // The "OO" after ZFIN may reach rz before it empties its input to send its own ZFIN; it then asks three
        // times, ten seconds apart, before it ends content.
        EXPECT_EQ(peer.Wait(std::chrono::seconds(60)), 0) << c.receiver << peer.Errors();
        const std::string got = test::GetFile(peer_folder / (c.zmodem ? "program.bas" : "got.bin"));
        if (c.zmodem) {
            EXPECT_TRUE(got == image) << c.receiver << ": " << got.size() << " of " << image.size() << " bytes";
        } else {
            const std::string padded = image + std::string((128 - image.size() % 128) % 128, '\x1A');
            EXPECT_TRUE(got == padded) << c.receiver << ": " << got.size() << " of " << padded.size() << " bytes";
        }
        if (c.damaged != SIZE_MAX) {
            EXPECT_THAT(host::g_DeployLog, testing::AnyOf(HasSubstr("NAK, sending it again"), HasSubstr("ZRPOS")))
                << c.receiver;
        }
    }
}

// A board that answers the ZMODEM sender with a header that a bad line has damaged, then asks for a position past the
// end of the file.
class TrickyZmodemBoard {
public:
    TrickyZmodemBoard()
    {
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&master_, &slave_, nullptr, &raw, nullptr) != 0)
            throw std::runtime_error("cannot open a pseudo-terminal");
        fcntl(master_, F_SETFL, O_NONBLOCK);
        device_ = ttyname(slave_);
        thread_ = std::jthread([this](std::stop_token stop) { Serve(stop); });
    }
    ~TrickyZmodemBoard()
    {
        thread_.request_stop();
        thread_.join();
        close(master_);
        close(slave_);
    }
    const fs::path& Device() const { return device_; }

private:
    std::string Header(uint8_t type, uint32_t value)
    {
        uint8_t data[4];
        common::zmodem::PutPosition(data, value);
        uint8_t frame[common::zmodem::kMaxHeaderBytes];
        return std::string(reinterpret_cast<char*>(frame), writer_.HexHeader(frame, type, data));
    }

    // Waits for the text among what the sender wrote, then answers.
    void Serve(std::stop_token stop)
    {
        std::string heard;
        const auto hear = [&](std::string_view text) {
            while (!stop.stop_requested() && heard.find(text) == std::string::npos) {
                pollfd line{.fd = master_, .events = POLLIN};
                poll(&line, 1, 5);
                char block[4096];
                if (const ssize_t count = read(master_, block, sizeof block); count > 0)
                    heard.append(block, count);
            }
            heard.clear();
        };
        const auto say = [&](const std::string& bytes) { (void)write(master_, bytes.data(), bytes.size()); };
        hear("ZMODEM RECEIVE\r");
        say("ZMODEM RECEIVE\r\n");
        hear("**\x18" "B00");
        say(Header(common::zmodem::ZRINIT, 0));
        hear("*\x18" "A\x04");
        std::string damaged = Header(common::zmodem::ZRPOS, 5);
        damaged[damaged.find('\r') - 1] ^= 0x01; // the last digit of the check
        say(damaged + Header(common::zmodem::ZRPOS, 0x80000000));
        hear(std::string(8, '\x18'));
        say("\r\n> ");
    }

    int master_;
    int slave_;
    fs::path device_;
    common::zmodem::FrameWriter writer_;
    std::jthread thread_;
};

TEST_F(BoardLink, TheZmodemSenderPassesOverADamagedHeaderAndStopsAtAPositionPastTheEnd)
{
    TrickyZmodemBoard board;
    std::string why;
    host::g_TransferPort = host::OpenBoardLink(board.Device().string(), why);
    ASSERT_TRUE(host::g_TransferPort) << why;
    host::StartDeployLog();
    EXPECT_FALSE(host::SendByZmodem("PRINT 1", false, "program.bas"));
    host::g_TransferPort.reset();
    EXPECT_THAT(host::g_DeployLog, testing::Not(HasSubstr("ZRPOS (5)")));
    EXPECT_THAT(host::g_DeployLog, HasSubstr("The Zedu asked for a position beyond the end (2147483648)"));
    EXPECT_THAT(host::g_DeployLog, HasSubstr("TX: CAN x8 (ZMODEM abandoned)"));
}

TEST_F(BoardLink, TheCoresPseudoPortLosesNothingThatAFastProgramPrints)
{
    // Far more than the core's ring and the host's buffer hold, printed as fast as the core can.
    constexpr char kProgram[] = "FOR i = 1 TO 1500 : PRINT i; STRING$(60, \"x\") : NEXT : PRINT \"done\"\n";
    const auto expect_every_line = [](const std::string& console) {
        size_t at = 0;
        for (int i = 1; i <= 1500; ++i) {
            at = console.find(" " + std::to_string(i) + std::string(60, 'x') + "\n", at);
            ASSERT_NE(at, std::string::npos) << "line " << i << " is missing";
        }
    };
    expect_every_line(RunOnCore(kProgram));

    // With the Console a terminal on the core.
    Choose(ui::Command::EngineCore);
    ASSERT_TRUE(RunUntilConsoleShows("--- The firmware core"));
    ClickToolbar(ui::Command::ConsoleClear);
    SetProgram(kProgram);
    Press(ui::kMainWindow, ui::Key::F5);
    ASSERT_TRUE(RunUntilConsoleShows("done"));
    expect_every_line(Console());
}

} // namespace
