// XMODEM, YMODEM and ZMODEM at the board's console, judged by the lrzsz programs on the far end of a serial line.

#include "tests/support/core_driver.h"
#include "tests/support/core_terminal.h"
#include "tests/support/process.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <poll.h>
#include <random>
#include <unistd.h>

namespace test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// What the board writes to the line until its prompt shows. A prompt that the peer took as it closed is asked for again.
std::string ReadUntilPrompt(const fs::path& device)
{
    // O_NONBLOCK keeps a read from hanging when poll wakes without data, and O_NOCTTY keeps the
    // device from becoming the test's controlling terminal.
    const int line = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    std::string text;
    // Each empty poll lasts 100 ms, so the loop gives up after about 30 seconds of silence.
    // Arriving bytes restart that count, and a timeout still returns whatever was collected.
    for (int quiet = 0; PlainText(text).find("> ") == std::string::npos && quiet < 300; ++quiet) {
        pollfd ready{.fd = line, .events = POLLIN};
        if (poll(&ready, 1, 100) > 0) {
            char block[4096];
            if (const ssize_t count = read(line, block, sizeof block); count > 0)
                text.append(block, count), quiet = 0;
        }
        // About two seconds into a silence one Enter is typed, which makes the board print a fresh
        // prompt. The equality test sends it once per silent stretch, not on every later round.
        if (quiet == 20)
            (void)write(line, "\r", 1);
    }
    close(line);
    return PlainText(text);
}

// The same seed always yields the same bytes, so a test can rebuild the expected content instead
// of keeping it.
std::string RandomBytes(size_t count, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(count, 0);
    for (char& byte : bytes)
        byte = static_cast<char>(generator());
    return bytes;
}

class Transfers : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION("rp2350");
        // The driver sits in an optional so that it is constructed here, after the edition check,
        // and anew for each test.
        core_.emplace();
        core_->Configure({"OPTION SDCARD GP13, GP10, GP11, GP12"});
    }

    struct Outcome {
        // -1 when the peer had not finished within its time limit, so a comparison with 0 fails
        // for a hang as well as for an error.
        int peer_exit;
        std::string answer; // what the board printed after the transfer
    };

    // Types the command, lets the peer speak to the board on a serial line until it ends, and takes the answer.
    Outcome Transfer(const std::string& command, const std::vector<std::string>& peer, size_t damaged_byte = SIZE_MAX,
                     bool damage_to_board = true)
    {
        core_->Send(command + "\r");
        core_->WaitFor("\n");
        CoreTerminal line(*core_);
        // The damage is set before the peer starts, since bytes may flow at once. The default
        // SIZE_MAX is a position that no transfer here reaches, which leaves the line undamaged.
        if (damage_to_board)
            line.DamageToCore(damaged_byte);
        else
            line.DamageToPeer(damaged_byte);
        Process process(
            peer, {.folder = peer_folder_.Path(), .terminal = line.Device(), .terminal_output = line.PeerOutput()});
        const std::optional<int> exit = process.Wait(std::chrono::seconds(120));
        // The terminal object must still exist while the prompt is read through its device; the
        // return value is built before the locals are destroyed.
        return {exit.value_or(-1), ReadUntilPrompt(line.Device())};
    }

    std::optional<CoreDriver> core_;
    TemporaryFolder peer_folder_;
};

TEST_F(Transfers, XmodemReceivesWholeBlocksPaddedWithCtrlZ)
{
    const std::string data = RandomBytes(200, 1);
    PutFile(peer_folder_ / "small.bin", data);
    const Outcome outcome = Transfer(R"(XMODEM RECEIVE "small.bin")", {"sx", "-q", "small.bin"});
    EXPECT_EQ(outcome.peer_exit, 0) << outcome.answer;
    // XMODEM carries no file size, so 200 bytes travel as two blocks of 128 and the last 256 - 200
    // = 56 bytes are padding.
    EXPECT_EQ(GetFile(core_->DriveA() / "small.bin"), data + std::string(56, '\x1A'));
}

TEST_F(Transfers, PrintScreenTakesNoByteOutOfATransfer)
{
    std::string every_byte;
    // 512 bytes fill exactly four blocks, so no padding blurs the comparison, and each byte value
    // occurs twice.
    for (int byte = 0; byte < 512; ++byte)
        every_byte += static_cast<char>(byte);
    PutFile(peer_folder_ / "bytes.bin", every_byte);
    const Outcome outcome = Transfer(R"(OPTION PRINTSCREEN ON : XMODEM RECEIVE "bytes.bin")", {"sx", "-q", "bytes.bin"});
    EXPECT_EQ(outcome.peer_exit, 0) << outcome.answer;
    EXPECT_EQ(GetFile(core_->DriveA() / "bytes.bin"), every_byte); // 28 and 157 among them
}

TEST_F(Transfers, XmodemTakesAProgramPastBlock256AndThroughADamagedBlock)
{
    std::string program;
    // More than 40,000 bytes need over 312 blocks of 128, so the 8-bit block number wraps on the
    // way.
    for (int line = 1; program.size() < 40'000; ++line)
        program += "PRINT " + std::to_string(line) + " ' " + std::string(40, 'x') + "\n";
    // Being the last line, it is printed only if the tail of the program arrived and everything
    // before it still runs.
    program += "PRINT \"done\"\n";
    PutFile(peer_folder_ / "program.bas", program);
    const Outcome outcome = Transfer("XMODEM RECEIVE", {"sx", "-q", "program.bas"}, 5000);
    EXPECT_EQ(outcome.peer_exit, 0) << outcome.answer;
    EXPECT_THAT(core_->Type("RUN"), testing::EndsWith("done\n"));
}

TEST_F(Transfers, XmodemSendsWithTheCheckThatTheReceiverAsksFor)
{
    const std::string data = RandomBytes(5000, 2);
    PutFile(core_->DriveA() / "out.bin", data);
    for (const char* mode : {"-c", "-a"}) {
        // "-a" is never passed on: it only selects the call without "-c", where rx asks for the
        // checksum instead of the CRC.
        const std::vector<std::string> receiver =
            std::string(mode) == "-c" ? std::vector<std::string>{"rx", "-q", "-c", "got.bin"}
                                      : std::vector<std::string>{"rx", "-q", "got.bin"};
        const Outcome outcome = Transfer(R"(XMODEM SEND "out.bin")", receiver);
        EXPECT_EQ(outcome.peer_exit, 0) << mode;
        // 5000 bytes are padded to 5120, so only the leading part is compared.
        EXPECT_EQ(GetFile(peer_folder_ / "got.bin").substr(0, data.size()), data) << mode;
        // Without this the second round could be judged by the file of the first.
        fs::remove(peer_folder_ / "got.bin");
    }
}

TEST_F(Transfers, YmodemKeepsTheAnnouncedSizeBothWaysAndRefusesDriveA)
{
    // 1000 is no multiple of 128, so an exact match shows that the padding was cut at the
    // announced size.
    const std::string data = RandomBytes(1000, 3);
    PutFile(peer_folder_ / "exact.bin", data);
    const Outcome outcome = Transfer(R"(YMODEM RECEIVE "B:/exact.bin")", {"sb", "-q", "exact.bin"});
    EXPECT_EQ(outcome.peer_exit, 0) << outcome.answer;
    EXPECT_EQ(GetFile(core_->DriveB() / "exact.bin"), data);

    PutFile(core_->DriveA() / "sub/deep.bin", data);
    const Outcome sent = Transfer(R"(YMODEM SEND "sub/deep.bin")", {"rb", "-q"});
    EXPECT_EQ(sent.peer_exit, 0) << sent.answer;
    EXPECT_EQ(GetFile(peer_folder_ / "deep.bin"), data); // its base name, and its exact size

    PutFile(core_->DriveA() / "keep.bin", "kept");
    EXPECT_THAT(core_->Type(R"(YMODEM RECEIVE "keep.bin")"), HasSubstr("YMODEM receive not available to A: drive"));
    EXPECT_EQ(GetFile(core_->DriveA() / "keep.bin"), "kept");
}

TEST_F(Transfers, ZmodemMovesFilesBothWaysThroughADamagedLine)
{
    const std::string first = RandomBytes(100 * 1024, 4);
    const std::string second = RandomBytes(100 * 1024, 5);
    PutFile(peer_folder_ / "first.bin", first);
    PutFile(peer_folder_ / "second.bin", second);
    // Position 60,000 falls inside the first file of 102,400 bytes, so the second must still
    // follow after the recovery.
    const Outcome received =
        Transfer(R"(ZMODEM RECEIVE "A:/*")", {"sz", "-q", "first.bin", "second.bin"}, 60'000);
    EXPECT_EQ(received.peer_exit, 0) << received.answer;
    EXPECT_THAT(received.answer, HasSubstr("Received 2 files, 204800 bytes"));
    EXPECT_EQ(GetFile(core_->DriveA() / "first.bin"), first);
    EXPECT_EQ(GetFile(core_->DriveA() / "second.bin"), second);

    // The board sends back the copy it has just received; the peer's original must go first, or
    // the last comparison would prove nothing.
    fs::remove(peer_folder_ / "first.bin");
    const Outcome sent = Transfer(R"(ZMODEM SEND "first.bin")", {"rz", "-q"}, 70'000, false);
    EXPECT_EQ(sent.peer_exit, 0) << sent.answer;
    EXPECT_THAT(sent.answer, HasSubstr("Sent first.bin, 102400 bytes"));
    EXPECT_EQ(GetFile(peer_folder_ / "first.bin"), first);
}

TEST_F(Transfers, ZmodemWithAPlainNameSkipsTheSecondFile)
{
    PutFile(peer_folder_ / "one.txt", "one");
    PutFile(peer_folder_ / "two.txt", "two");
    const Outcome outcome = Transfer(R"(ZMODEM RECEIVE "only.txt")", {"sz", "-q", "one.txt", "two.txt"});
    EXPECT_THAT(outcome.answer, HasSubstr("Received only.txt, 3 bytes"));
    EXPECT_EQ(GetFile(core_->DriveA() / "only.txt"), "one");
}

TEST_F(Transfers, ASilentPeerIsNamedAndTheBoardComesBack)
{
    core_->SetPatience(std::chrono::seconds(90));
    EXPECT_THAT(core_->Type(R"(ZMODEM SEND "none.bin")"), HasSubstr("Error"));
    // With the file present, the next error can only come from the missing receiver.
    PutFile(core_->DriveA() / "there.bin", "x");
    EXPECT_THAT(core_->Type(R"(ZMODEM SEND "there.bin")"), HasSubstr("Receiver did not respond"));
    EXPECT_EQ(core_->Type("PRINT 1+1"), " 2\n");
}

// One XMODEM block with its 8-bit checksum, damaged when asked.
std::string XmodemBlock(uint8_t number, bool damaged = false)
{
    // The header is the start byte, the number and its complement: block 1 begins 01 01 FE.
    std::string block = {'\x01', static_cast<char>(number), static_cast<char>(~number)};
    // The block number doubles as the seed, so the payload of block 1 is RandomBytes(128, 1).
    const std::string data = RandomBytes(128, number);
    uint8_t sum = 0;
    for (const char byte : data)
        sum += static_cast<uint8_t>(byte);
    // Damage alters the checksum alone; header and payload stay valid.
    return block + data + static_cast<char>(sum + (damaged ? 1 : 0));
}

TEST_F(Transfers, XmodemOutlastsANoisyLineAndAsksAgainForALostBlock)
{
    core_->Launch(R"(XMODEM RECEIVE "B:/got.bin")");
    core_->WaitFor("\x15");
    // Both blocks go out together: the first earns the acknowledgement 0x06, the second must be
    // refused with 0x15.
    core_->Send(XmodemBlock(1) + XmodemBlock(2, true));
    core_->WaitFor("\x06");
    // Noise that never falls quiet is drained for a while only: the damaged block is then refused.
    auto noise_until = std::chrono::steady_clock::now();
    // The condition also makes the noise: each time it is evaluated it sends a "?" if 200 ms have
    // passed, until the refusal shows.
    core_->Await([&] {
        if (std::chrono::steady_clock::now() > noise_until) {
            core_->Send("?");
            noise_until += std::chrono::milliseconds(200);
        }
        return core_->Read().find('\x15') != std::string::npos;
    }, "the damaged block to be refused");
    // A sender that never heard that answer is asked again.
    core_->WaitFor("\x15");
    // Two CAN bytes are the sender's way to abort.
    core_->Send("\x18\x18");
    EXPECT_THAT(core_->WaitForPrompt(), HasSubstr("Cancelled by remote"));
    // Only the acknowledged block is in the file; nothing of the damaged one was written.
    EXPECT_EQ(GetFile(core_->DriveB() / "got.bin"), RandomBytes(128, 1));
}

} // namespace
} // namespace test
