// Writing a program by ZMODEM: one file, stop and wait, each subpacket acknowledged before the next.
#include "common/transfer/checksums.h"
#include "common/transfer/zmodem_frames.h"
#include "host/bridge/deploy/board_writers.h"
#include "host/bridge/deploy/deploy_connection.h"
#include "platform/clock.h"

#include <array>

namespace host {
namespace {

namespace z = common::zmodem;

constexpr int kDataSize = 1024;
// Kept apart from -1 (no header) and from the frame types, which are 0 and up, so callers can give
// up at once instead of trying again.
constexpr int kCancelled = -3;
constexpr int kTries = 5;
// Failed data subpackets in a row before the transfer is given up; each ZACK starts the count
// again.
constexpr int kRetries = 10;

// Indexed by the frame type's number, so the order must stay that of the protocol: type 9 is
// ZRPOS.
constexpr std::array<const char*, 20> kFrameNames = {
    "ZRQINIT", "ZRINIT", "ZSINIT", "ZACK",   "ZFILE",      "ZSKIP",  "ZNAK", "ZABORT",   "ZFIN",     "ZRPOS",
    "ZDATA",   "ZEOF",   "ZFERR",  "ZCRC",   "ZCHALLENGE", "ZCOMPL", "ZCAN", "ZFREECNT", "ZCOMMAND", "ZSTDERR"};

std::string ZmodemFrameName(int type)
{
    return type >= 0 && type < static_cast<int>(kFrameNames.size()) ? kFrameNames[type]
                                                                      : "type " + std::to_string(type);
}

// The bytes of one frame, sent in one piece.
class Frames {
public:
    void Header(uint8_t type, uint32_t value, bool hex)
    {
        uint8_t data[4];
        z::PutPosition(data, value);
        uint8_t frame[z::kMaxHeaderBytes];
        const size_t n = hex ? writer_.HexHeader(frame, type, data) : writer_.BinaryHeader(frame, type, data, false);
        bytes_.append(reinterpret_cast<const char*>(frame), n);
    }

    void Subpacket(std::string_view data)
    {
        std::string frame(z::MaxSubpacketBytes(data.size()), '\0');
        const auto* start = reinterpret_cast<const uint8_t*>(data.data());
        // ZCRCW ends the subpacket and demands an answer before more data, which is what makes the
        // transfer stop and wait.
        const size_t n = writer_.Subpacket(reinterpret_cast<uint8_t*>(frame.data()), std::span(start, data.size()),
                                           z::ZCRCW, false);
        bytes_.append(frame.data(), n);
        bytes_ += static_cast<char>(z::kXon);
    }

    void Raw(std::string_view bytes) { bytes_ += bytes; }

    void Flush()
    {
        SendTransferBytes(bytes_);
        bytes_.clear();
    }

private:
    z::FrameWriter writer_{false, true}; // every CR escaped, so that no line discipline can eat one
    std::string bytes_;
};

// The value of the last header that passed its check, whatever its type. The code below takes it
// as a file position only after a ZRPOS, and the next header overwrites it.
uint32_t g_ZmodemPosition = 0;

// Undoes the ZDLE escape: a ZDLE and the byte behind it count as one. Each read has its own `ms`,
// so the call can take twice that.
int ReadZdleByte(int ms)
{
    const int byte = ReadTransferByte(ms);
    if (byte != z::kZdle)
        return byte;
    const int escaped = ReadTransferByte(ms);
    return escaped < 0 ? -1 : z::Unescape(static_cast<uint8_t>(escaped));
}

int HexDigit(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Any other character counts as 0; a header damaged this way is left to the checksum.
    return 0;
}

int ReadHexByte(int ms)
{
    const int high = ReadTransferByte(ms);
    const int low = high < 0 ? -1 : ReadTransferByte(ms);
    return low < 0 ? -1 : (HexDigit(high) * 16 + HexDigit(low)) & 0xFF;
}

// The bytes of a header behind its format byte, checked; false for one that did not arrive whole or fails its check.
bool ReadHeaderBytes(int format, uint8_t (&bytes)[9])
{
    // One type byte, four data bytes, then the CRC: two bytes of it make 7, four make 9.
    const int count = format == z::kBinary32 ? 9 : 7;
    for (int i = 0; i < count; ++i) {
        const int byte = format == z::kHex ? ReadHexByte(1000) : ReadZdleByte(1000);
        if (byte < 0)
            return false;
        bytes[i] = static_cast<uint8_t>(byte);
    }
    const std::span<const uint8_t> all(bytes, count);
    // The CRC runs over its own bytes too, so an intact header leaves a fixed result: 0 for 16
    // bits, the residue for 32.
    return format == z::kBinary32 ? common::Crc32Update(common::kCrc32Initial, all) == common::kCrc32Residue
                                  : common::Crc16Xmodem(all) == 0;
}

void LogCollected(std::string& collected)
{
    if (!collected.empty())
        AddDeployLogLine("RX: " + collected);
    collected.clear();
}

// The type of the board's next header, -1 after `ms` or on Cancel, -3 when the board cancelled. A header whose
// check fails is passed over, as line noise.
int ReceiveZmodemHeader(int ms)
{
    std::string collected;
    int cans = 0;
    const int64_t start = platform::ElapsedMilliseconds();
    for (;;) {
        // The deadline is looked at only between bytes, so a header that has begun may end after
        // `ms`; its reads have limits of their own.
        if (platform::ElapsedMilliseconds() - start > ms || !g_TransferPort || TransferStopped()) {
            LogCollected(collected);
            return -1;
        }
        int byte = ReadTransferByte(100);
        if (byte < 0)
            continue;
        if (byte == z::kZpad) {
            cans = 0;
            while ((byte = ReadTransferByte(1000)) == z::kZpad) {
            }
            if (byte != z::kZdle)
                continue;
            const int format = ReadTransferByte(1000);
            uint8_t bytes[9];
            if ((format != z::kHex && format != z::kBinary16 && format != z::kBinary32) ||
                !ReadHeaderBytes(format, bytes))
                continue;
            LogCollected(collected);
            g_ZmodemPosition = z::PositionOf(bytes + 1);
            AddDeployLogLine("RX: " + ZmodemFrameName(bytes[0]) + " (" + std::to_string(g_ZmodemPosition) + ")");
            return bytes[0];
        }
        // ZDLE and CAN are the same byte in ZMODEM, so one without a ZPAD before it counts towards
        // a cancel. Five must come with no other byte between them; a silent 100 ms doesn't break
        // the row.
        if (byte == z::kCan) {
            if (++cans == 5) {
                AddDeployLogLine("RX: <18> x5 (the Zedu cancelled the ZMODEM transfer)");
                return kCancelled;
            }
            continue;
        }
        cans = 0;
        if (byte >= 32 && byte <= 126)
            collected += static_cast<char>(byte);
        else if (byte == '\n')
            LogCollected(collected);
    }
}

bool Handshake(Frames& frames)
{
    const int64_t start = platform::ElapsedMilliseconds();
    // The time is checked before each try, and a try waits up to 3 seconds, so one begun at 14 can
    // last until about 17.
    while (!TransferStopped() && platform::ElapsedMilliseconds() - start <= 15'000) {
        frames.Raw("rz\r");
        frames.Header(z::ZRQINIT, 0, true);
        frames.Flush();
        const int type = ReceiveZmodemHeader(3000);
        if (type == z::ZRINIT)
            return true;
        if (type == kCancelled)
            break;
    }
    AddDeployLogLine("No ZRINIT from the Zedu in 15 seconds: ZMODEM didn't start (does this firmware have ZMODEM?)");
    return false;
}

bool OfferFile(Frames& frames, std::string_view name, size_t length)
{
    // Name, NUL, length in decimal, NUL: for a.bas of 1500 bytes, "a.bas", NUL, "1500", NUL.
    const std::string info = TextToLinkBytes(name) + '\0' + std::to_string(length) + '\0';
    int type = -1;
    for (int tries = 0; tries < kTries; ++tries) {
        frames.Header(z::ZFILE, 0x01000000, false); // the bytes 0, 0, 0, 1: a binary transfer
        frames.Subpacket(info);
        frames.Flush();
        AddDeployLogLine("TX: ZFILE " + std::string(name) + ", " + std::to_string(length) + " bytes");
        type = ReceiveZmodemHeader(10'000);
        if (type == z::ZRPOS || type == z::ZSKIP || type == kCancelled || TransferStopped())
            break;
    }
    if (type == z::ZSKIP)
        AddDeployLogLine("The Zedu skipped the file (ZSKIP)");
    else if (type != z::ZRPOS)
        AddDeployLogLine("The Zedu didn't ask for the data (no ZRPOS)");
    return type == z::ZRPOS;
}

bool SendData(Frames& frames, const std::string& image)
{
    const size_t n = image.size();
    // A position past the end would skip the loop below and pass for a finished transfer.
    if (g_ZmodemPosition > n) {
        AddDeployLogLine("The Zedu asked for a position beyond the end (" + std::to_string(g_ZmodemPosition) + ")");
        return false;
    }
    // Starts where the ZRPOS that OfferFile just received asks. An empty image, or a position
    // equal to its size, skips the loop and succeeds.
    size_t position = g_ZmodemPosition;
    for (int retries = 0; position < n;) {
        // From position 0, an image of 2500 bytes goes as 1024, 1024 and 452.
        const size_t length = std::min<size_t>(n - position, kDataSize);
        frames.Header(z::ZDATA, static_cast<uint32_t>(position), false);
        frames.Subpacket(std::string_view(image).substr(position, length));
        frames.Flush();
        const int type = ReceiveZmodemHeader(10'000);
        if (type == z::ZACK) {
            // A ZACK moves on by the length just sent, not by the value in its header.
            position += length;
            retries = 0;
            ShowWriteProgress("ZMODEM " + std::to_string(position) + " of " + std::to_string(n) + " bytes");
            continue;
        }
        // A timeout or an unexpected header leaves `position` alone, so the same subpacket goes
        // again; a ZRPOS sets it anew. Both count as failures, so a board that only repeats its
        // ZRPOS ends the loop at the tenth.
        ++retries;
        if (type == z::ZRPOS) {
            if (g_ZmodemPosition > n) {
                AddDeployLogLine("The Zedu asked for a position beyond the end (" + std::to_string(g_ZmodemPosition) +
                                 ")");
                return false;
            }
            position = g_ZmodemPosition;
        }
        if (type == kCancelled || TransferStopped() || retries == kRetries)
            return false;
    }
    return true;
}

bool EndFile(Frames& frames, size_t n)
{
    int type = -1;
    for (int tries = 0; tries < kTries; ++tries) {
        frames.Header(z::ZEOF, static_cast<uint32_t>(n), false);
        frames.Flush();
        AddDeployLogLine("TX: ZEOF (" + std::to_string(n) + " bytes sent)");
        type = ReceiveZmodemHeader(10'000);
        // A ZRINIT here means that the receiver is ready for another file, and so has taken this
        // one.
        if (type == z::ZRINIT || type == kCancelled || TransferStopped())
            break;
    }
    if (type != z::ZRINIT)
        AddDeployLogLine("No ZRINIT after ZEOF");
    return type == z::ZRINIT;
}

} // namespace

bool SendByZmodem(std::string_view text, bool crunch, std::string_view file_name)
{
    const std::string image = PrepareTransferImage(text);
    g_TransferRxText.clear();
    SendTransferText(crunch ? "ZMODEM CRUNCH\r" : "ZMODEM RECEIVE\r");
    AddDeployLogLine("Waiting for the Zedu's ZRINIT (it is ready to receive) ...");

    Frames frames;
    // Each step runs only when the one before it succeeded.
    const bool sent = Handshake(frames) && OfferFile(frames, file_name, image.size()) && SendData(frames, image) &&
                      EndFile(frames, image.size());
    if (sent) {
        frames.Header(z::ZFIN, 0, true);
        frames.Flush();
        // The answer isn't judged, since the ZRINIT after ZEOF already accepted the file; the wait
        // gives the board time for its ZFIN before the closing OO.
        ReceiveZmodemHeader(5000);
        frames.Raw("OO");
        frames.Flush();
        AddDeployLogLine("TX: ZFIN, OO");
    } else {
        // Five CANs in a row are enough to cancel, eight leave a margin; the backspaces wipe those
        // that reach a prompt as typed text.
        frames.Raw(std::string(8, static_cast<char>(z::kCan)) + std::string(8, '\b'));
        frames.Flush();
        AddDeployLogLine("TX: CAN x8 (ZMODEM abandoned)");
    }
    // Cleared so that the text judged below dates from after the transfer; a file sent whole still
    // counts as failed if that text reports an error.
    g_TransferRxText.clear();
    WaitForBoardPrompt(5000);
    return sent && !BoardReportsError(g_TransferRxText);
}

} // namespace host
