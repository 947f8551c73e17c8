// XMODEM: 128-byte blocks, acknowledged one at a time. The receiver always asks for the 8-bit checksum; the sender
// follows whichever check the receiver asks for.

#include "firmware/storage/transfers/xmodem.h"

#include <cstring>
#include <span>

#include "common/transfer/checksums.h"
#include "firmware/interpreter/errors.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/storage/programs/program_files.h"
#include "firmware/storage/transfers/transfer_channel.h"

namespace fw {
namespace {

constexpr int kBlockSize = 128;
constexpr uint64_t kSecond = 1'000'000;
constexpr int kStartWaits = 32;
constexpr int kErrorBudget = 25;
constexpr int kReceiverWaits = 60;
constexpr int kEotTries = 10;

// The line is drained first so that the cancel bytes do not cross a block still arriving. Three
// CANs are sent, the last of which pushes them out.
[[noreturn]] void CancelWith(const char* message)
{
    flushinput();
    for (int i = 0; i < 3; ++i)
        _outbyte(kCAN, i == 2);
    error("$", message);
}

// Where received data goes: program text (NUL and Ctrl-Z dropped) or a file (every byte).
class ReceiveTarget {
public:
    // A null `text` selects the file; otherwise one byte of `size` is held back for the
    // terminator.
    ReceiveTarget(char* text, int size, int fnbr, bool crunch)
        : cursor_(text), limit_(text ? text + size - 1 : nullptr), space_(size), fnbr_(fnbr), crunch_(crunch)
    {
    }

    bool IsProgram() const { return cursor_ != nullptr; }
    bool Full() const { return space_ <= 0; }

    void Store(std::span<const uint8_t> data)
    {
        if (!IsProgram()) {
            FilePutData(data.data(), fnbr_, data.size());
            return;
        }
        // A full buffer swallows further blocks without an error, so the sender can finish;
        // xmodemReceive reports the lack of memory at EOT.
        if (Full())
            return;
        for (const uint8_t byte : data) {
            if (cursor_ >= limit_)
                break;
            if (byte == 0 || byte == kPadding)
                continue;
            // CrunchData moves the cursor itself, by as much as it stores.
            if (crunch_)
                CrunchData(cursor_, static_cast<char>(byte));
            else
                *cursor_++ = static_cast<char>(byte);
        }
        // Counts whole blocks, dropped bytes included: a size of 300 goes to 172, 44 and -84, so
        // the third block makes the target full.
        space_ -= static_cast<int>(data.size());
    }

    // For program text only, since the cursor is null for a file. Store never passes limit_, so
    // there is room.
    void Terminate() { *cursor_ = 0; }

private:
    char* cursor_;
    char* limit_; // the last byte, kept for the terminator
    int space_;
    int fnbr_;
    bool crunch_;
};

// Reads number, complement, data and checksum behind SOH; false when a byte is late or the block is damaged.
bool ReadBlock(uint8_t (&block)[kBlockSize + 3], uint8_t expected)
{
    for (uint8_t& byte : block) {
        const int c = _inbyte(kSecond);
        if (c < 0)
            return false;
        byte = static_cast<uint8_t>(c);
    }
    const uint8_t number = block[0];
    // The block before the expected one is valid too: the sender repeats it when our ACK was lost.
    // Number 5 needs the complement 250, and the casts let 255 count as the one before 0.
    const bool numbered = number == static_cast<uint8_t>(~block[1]) &&
                          (number == expected || number == static_cast<uint8_t>(expected - 1));
    return numbered && common::ByteSum(std::span(block + 2, kBlockSize)) == block[kBlockSize + 2];
}

// Fills a zero-padded block from the text or the file; the count of data bytes.
class SendSource {
public:
    // A `length` of 0 means that the text ends at its NUL.
    SendSource(const char* text, int fnbr, int length)
        : text_(text), remaining_(text ? (length ? length : static_cast<int>(std::strlen(text))) : 0), fnbr_(fnbr)
    {
    }

    // A short last block keeps its zero padding, and a result of 0 tells the sender that nothing
    // is left.
    int Fill(uint8_t* block, int size)
    {
        std::memset(block, 0, size);
        int count = 0;
        if (text_) {
            count = remaining_ < size ? remaining_ : size;
            std::memcpy(block, text_, count);
            text_ += count;
            remaining_ -= count;
        } else {
            while (count < size && !FileEOF(fnbr_))
                block[count++] = FileGetChar(fnbr_);
        }
        return count;
    }

private:
    const char* text_;
    int remaining_;
    int fnbr_;
};

} // namespace

void xmodemReceive(char* text, int size, int fnbr, bool crunch)
{
    char* crunch_start = nullptr;
    CrunchData(crunch_start, 0);
    ReceiveTarget target(text, size, fnbr, crunch);
    uint8_t expected = 1;
    int budget = kErrorBudget;
    bool nak_mode = true;
    for (;;) {
        int waits = 0;
        int start = -1;
        // Each wait lasts up to 2 seconds, so a silent line is given up after about 64. After the
        // first block the first wait is silent, because the answer to that block has already gone
        // out. Stray bytes use up a wait but draw no NAK.
        for (; waits < kStartWaits; ++waits) {
            // The first request starts the sender; the others ask again for a block that an answer lost.
            if (nak_mode || (start < 0 && waits > 0))
                _outbyte(kNAK, true);
            start = _inbyte(2 * kSecond);
            if (start == kSOH || start == kEOT || start == kCAN)
                break;
        }
        if (waits == kStartWaits)
            CancelWith("Remote did not respond");
        if (start == kEOT) {
            flushinput();
            _outbyte(kACK, true);
            if (target.IsProgram()) {
                // The sender has its ACK by now, so running out of memory is a local error and no
                // cancel is sent.
                if (target.Full())
                    error("Not enough memory");
                target.Terminate();
            }
            return;
        }
        if (start == kCAN) {
            flushinput();
            _outbyte(kACK, true);
            error("Cancelled by remote");
        }

        uint8_t block[kBlockSize + 3];
        const bool accepted = ReadBlock(block, expected);
        nak_mode = false;
        if (!accepted) {
            // Waiting for silence discards the rest of the damaged block, whose data could
            // otherwise be taken for a SOH or EOT.
            flushinput();
            _outbyte(kNAK, true);
            continue;
        }
        // A repeated block is acknowledged but not stored again, so no data is doubled. `expected`
        // wraps from 255 to 0 like the number on the line.
        if (block[0] == expected) {
            target.Store(std::span(block + 2, kBlockSize));
            ++expected;
            // The decrement below makes this 25 again, so a new block restores the full budget,
            // and the 25th repeat in a row brings it to 0.
            budget = kErrorBudget + 1;
        }
        if (--budget == 0)
            CancelWith("Too many errors");
        _outbyte(kACK, true);
    }
}

// True when the receiver asks for CRC, false when its NAK asks for the checksum. Other bytes are
// ignored but use up one of the 60 waits of up to a second.
bool WaitForReceiver()
{
    for (int waits = 0; waits < kReceiverWaits; ++waits) {
        const int c = _inbyte(kSecond);
        if (c == kNAK || c == kCrcRequest)
            return c == kCrcRequest;
        if (c == kCAN)
            error("Cancelled by remote");
    }
    error("Receiver did not respond");
}

// The complement lets the receiver check the number. Only the final byte asks for a flush, so the
// block is pushed out in one go; a CRC goes high byte first.
void SendBlock(uint8_t start, uint8_t number, std::span<const uint8_t> data, bool crc)
{
    _outbyte(start, false);
    _outbyte(number, false);
    _outbyte(static_cast<uint8_t>(~number), false);
    for (const uint8_t byte : data)
        _outbyte(byte, false);
    if (crc) {
        const uint16_t value = common::Crc16Xmodem(data);
        _outbyte(value >> 8, false);
        _outbyte(value & 0xFF, true);
    } else {
        _outbyte(common::ByteSum(data), true);
    }
}

void xmodemTransmit(const char* text, int fnbr, int length)
{
    const bool crc = WaitForReceiver();
    SendSource source(text, fnbr, length);
    uint8_t block[kBlockSize];
    // The number wraps from 255 to 0, and the loop ends when the source is exhausted. An empty
    // source sends no block and goes straight to EOT.
    for (uint8_t number = 1; source.Fill(block, kBlockSize) > 0; ++number) {
        // Silence or any answer but ACK and CAN repeats the same block, up to 25 sends. The source
        // moves on only after an ACK.
        for (int sends = 0;; ++sends) {
            if (sends == kErrorBudget)
                CancelWith("Too many errors");
            SendBlock(kSOH, number, block, crc);
            const int answer = _inbyte(3 * kSecond);
            if (answer == kACK)
                break;
            if (answer == kCAN)
                error("Cancelled by remote");
        }
    }
    // All data has been acknowledged by now, so a missing answer to EOT ends the transfer without
    // an error after ten tries.
    for (int tries = 0; tries < kEotTries; ++tries) {
        _outbyte(kEOT, true);
        if (_inbyte(3 * kSecond) == kACK)
            break;
    }
}

} // namespace fw
