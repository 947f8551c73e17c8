// Writing a program by XMODEM: 128-byte blocks, stop and wait, with the check that the board asks for.
#include "common/transfer/checksums.h"
#include "common/transfer/xmodem_bytes.h"
#include "host/bridge/deploy/board_writers.h"
#include "host/bridge/deploy/deploy_connection.h"
#include "host/bridge/link/board_link.h"
#include "platform/clock.h"

namespace host {
namespace {

constexpr int kBlock = 128;
using common::kACK, common::kCAN, common::kCrcRequest, common::kEOT, common::kNAK, common::kSOH;
constexpr int kStartWaitMs = 15'000;
constexpr int kBlockWaitMs = 10'000;
// Counts the failed sends of one block, the first included: a block goes out ten times at most.
constexpr int kRetries = 10;
constexpr int kEOTTries = 5;

// NAK for the 8-bit sum, 'C' for the CRC-16; nothing when the board never asks. Requests that come while the board
// still echoes its command line do not count.
std::optional<bool> WaitForRequest()
{
    std::string echo;
    // The echoed command must be skipped up to its line end: XMODEM RECEIVE and XMODEM CRUNCH both
    // contain a C, which would pass for a request for CRC mode.
    bool echoed = false;
    std::optional<bool> crc;
    const int64_t start = platform::ElapsedMilliseconds();
    while (!crc && !TransferStopped() && platform::ElapsedMilliseconds() - start <= kStartWaitMs) {
        // Short waits let the loop notice Cancel or a dead line soon, well before the 15 seconds
        // are over.
        const int byte = ReadTransferByte(200);
        if (byte < 0)
            continue;
        if (byte == '\n')
            echoed = true;
        else if (echoed && (byte == kNAK || byte == kCrcRequest))
            crc = byte == kCrcRequest;
        else if (byte != '\r')
            echo += static_cast<char>(byte);
    }
    if (!echo.empty())
        AddDeployLogLine("RX: " + echo);
    return crc;
}

std::string Packet(const std::string& image, int block, bool crc)
{
    // Blocks count from 1, so block 3 starts at byte 256. SendByXmodem has padded the image, which
    // makes the last block full as well.
    const std::string_view data = std::string_view(image).substr((block - 1) * kBlock, kBlock);
    // The number is sent in one byte, followed by its complement, and wraps round: block 257 goes
    // out as 1 and 254.
    std::string packet = {kSOH, static_cast<char>(block & 0xFF), static_cast<char>(255 - (block & 0xFF))};
    packet += data;
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    if (crc) {
        // The check covers the data and not the three bytes before it. The CRC goes high byte
        // first.
        const uint16_t value = common::Crc16Xmodem(bytes);
        packet += static_cast<char>(value >> 8);
        packet += static_cast<char>(value & 0xFF);
    } else {
        packet += static_cast<char>(common::ByteSum(bytes));
    }
    return packet;
}

// The board's answer to a block: ACK, NAK, CAN, or -1 for none in ten seconds or Cancel.
int AwaitAnswer()
{
    const int64_t start = platform::ElapsedMilliseconds();
    while (!TransferStopped() && platform::ElapsedMilliseconds() - start <= kBlockWaitMs) {
        // Other bytes are dropped, and they don't extend the wait, which is measured from the
        // start.
        const int byte = ReadTransferByte(500);
        if (byte == kACK || byte == kNAK || byte == kCAN)
            return byte;
    }
    return -1;
}

bool SendBlocks(const std::string& image, int blocks, bool crc)
{
    for (int block = 1; block <= blocks; ++block) {
        const std::string packet = Packet(image, block, crc);
        // The same packet is repeated until an ACK ends the loop or the transfer is given up.
        for (int retries = 0;;) {
            SendTransferBytes(packet);
            const int answer = AwaitAnswer();
            if (answer == kACK) {
                ShowWriteProgress("XMODEM block " + std::to_string(block) + " of " + std::to_string(blocks));
                break;
            }
            // AwaitAnswer gives -1 both for silence and for a stopped transfer, so TransferStopped
            // is asked below before silence is logged.
            ++retries;
            const std::string k = "Block " + std::to_string(block);
            if (answer == kNAK)
                AddDeployLogLine(k + ": NAK, sending it again (" + std::to_string(retries) + ")");
            else if (answer == kCAN)
                AddDeployLogLine(k + ": the Zedu cancelled (CAN)");
            else if (TransferStopped())
                AddDeployLogLine(k + (g_TransferCancel ? ": cancelled" : ": the line went dead"));
            else
                AddDeployLogLine(k + ": no answer in 10 seconds (" + std::to_string(retries) + ")");
            if (answer == kCAN || TransferStopped() || retries == kRetries) {
                // Several CANs, because receivers commonly want more than one before they believe
                // it. They are sent even if the board cancelled first.
                SendTransferBytes(std::string(3, kCAN));
                AddDeployLogLine("TX: <18><18><18> (CAN: XMODEM abandoned)");
                return false;
            }
        }
    }
    AddDeployLogLine("TX: " + std::to_string(blocks) + " block(s), all ACKed");
    return true;
}

bool EndTransfer()
{
    // Many XMODEM receivers refuse the first EOT to make sure it was no line noise, so one answer
    // other than ACK is no failure yet.
    for (int tries = 0; tries < kEOTTries; ++tries) {
        SendTransferBytes(std::string(1, kEOT));
        AddDeployLogLine("TX: <04> EOT");
        const int answer = ReadTransferByte(5000);
        if (answer == kACK) {
            AddDeployLogLine("RX: <06> ACK");
            return true;
        }
        AddDeployLogLine("RX: " + std::to_string(answer) + " (expected ACK)");
    }
    return false;
}

} // namespace

std::string PrepareTransferImage(std::string_view text)
{
    std::string prepared;
    // The board gets CR LF for each line end, and one more at the end: "A\nB" becomes
    // "A\r\nB\r\n". A CR already in the text is kept beside the new one.
    for (const char c : text)
        prepared += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return TextToLinkBytes(prepared + "\r\n");
}

bool SendByXmodem(std::string_view text, bool crunch)
{
    std::string image = PrepareTransferImage(text);
    const size_t length = image.size();
    // Rounded up: 300 bytes make 3 blocks, and the resize below fills the last 84 of the 384 bytes
    // with padding. The length from before is kept for the log.
    const int blocks = static_cast<int>((length + kBlock - 1) / kBlock);
    image.resize(static_cast<size_t>(blocks) * kBlock, static_cast<char>(common::kPadding));

    g_TransferRxText.clear();
    SendTransferText(crunch ? "XMODEM CRUNCH\r" : "XMODEM RECEIVE\r");
    AddDeployLogLine("Waiting for the Zedu to ask for the first block (NAK = checksum, C = CRC) ...");
    const std::optional<bool> crc = WaitForRequest();
    if (!crc) {
        AddDeployLogLine("No NAK or C from the Zedu in 15 seconds: XMODEM didn't start");
        return false;
    }
    AddDeployLogLine(std::string(*crc ? "RX: C - CRC mode, " : "RX: <15> NAK - checksum mode, ") +
                     std::to_string(blocks) + " block(s) of 128 bytes (" + std::to_string(length) + " bytes)");
    // The board may have repeated its request meanwhile. What is waiting is thrown away, or an old
    // NAK would be taken for the answer to block 1.
    platform::SleepMilliseconds(20);
    while (ReadTransferByte(0) >= 0) {
    }
    if (!SendBlocks(image, blocks, *crc))
        return false;
    const bool acknowledged = EndTransfer();
    // Emptied so that the error check sees just what the board prints after the transfer. The
    // prompt is awaited even without an ACK for the EOT.
    g_TransferRxText.clear();
    WaitForBoardPrompt(5000);
    return acknowledged && !BoardReportsError(g_TransferRxText);
}

} // namespace host
