// YMODEM: a header block that names the file and gives its size, then 1024-byte blocks. One file a transfer.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

#include "common/transfer/checksums.h"
#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/heap.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/storage/programs/program_files.h"
#include "firmware/storage/transfers/program_transfer.h"
#include "firmware/storage/transfers/transfer_channel.h"
#include "firmware/storage/transfers/xmodem.h"

namespace fw {
namespace {

constexpr int kHeaderSize = 128;
constexpr int kBlockSize = 1024;
constexpr int kStagingSize = 4096;
constexpr uint64_t kSecond = 1'000'000;
constexpr int kHeaderTries = 10;
constexpr int kChecksumAfter = 6;
constexpr int kRetries = 25;
constexpr int kEotTries = 10;
constexpr int kMaxSizedName = 119; // with its NUL; a longer name leaves no room for the size

[[noreturn]] void CancelWith(const char* message)
{
    _outbyte(kCAN, false);
    _outbyte(kCAN, true);
    error("$", message);
}

// The request that asks for the next header or block: 'C' while the receiver checks CRCs.
uint8_t Request(bool crc_mode)
{
    return crc_mode ? kCrcRequest : kNAK;
}

int ReadByte()
{
    return _inbyte(3 * kSecond);
}

// Where received data goes. Program text drops NUL bytes; a file is staged and written in large pieces.
class Receiver {
public:
    Receiver(char* text, int size, int fnbr, bool crunch)
        : cursor_(text), limit_(text ? text + size - 1 : nullptr), fnbr_(fnbr), crunch_(crunch)
    {
        if (!text)
            staging_ = GetTempArray<uint8_t>(kStagingSize);
    }

    void Announce(int size) { announced_ = size; }

    void Accept(std::span<const uint8_t> data)
    {
        if (announced_ > 0)
            data = data.first(std::min<size_t>(data.size(), announced_ - received_));
        received_ += static_cast<int>(data.size());
        if (cursor_)
            Copy(data);
        else
            Stage(data);
    }

    // Writes the staged bytes; raises "Not enough memory" for a program that outgrew its buffer.
    void Finish()
    {
        if (!cursor_) {
            Flush();
            return;
        }
        if (overflowed_)
            error("Not enough memory");
        *cursor_ = 0;
    }

private:
    void Copy(std::span<const uint8_t> data)
    {
        for (const uint8_t byte : data) {
            if (byte == 0)
                continue;
            if (cursor_ >= limit_) {
                overflowed_ = true;
                return;
            }
            if (crunch_)
                CrunchData(cursor_, static_cast<char>(byte));
            else
                *cursor_++ = static_cast<char>(byte);
        }
    }

    void Stage(std::span<const uint8_t> data)
    {
        std::memcpy(staging_ + staged_, data.data(), data.size());
        staged_ += static_cast<int>(data.size());
        if (staged_ >= kBlockSize || (announced_ > 0 && received_ >= announced_))
            Flush();
    }

    void Flush()
    {
        if (staged_ > 0)
            FilePutData(staging_, fnbr_, staged_);
        staged_ = 0;
    }

    char* cursor_;
    char* limit_;
    int fnbr_;
    bool crunch_;
    bool overflowed_ = false;
    uint8_t* staging_ = nullptr;
    int staged_ = 0;
    int announced_ = 0;
    int received_ = 0;
};

void MakeHeader(uint8_t (&header)[kHeaderSize], const char* name, int length)
{
    std::memset(header, 0, sizeof header);
    char base[kTransferNameSize];
    TransferBaseName(base, name && *name ? name : "FILE.DAT", false);
    const size_t name_length = std::strlen(base);
    std::memcpy(header, base, name_length);
    if (length > 0 && name_length + 1 <= kMaxSizedName)
        std::snprintf(reinterpret_cast<char*>(header) + name_length + 1, kHeaderSize - name_length - 1, "%d", length);
}

} // namespace

int parse_file_size(const uint8_t* header)
{
    const uint8_t* end = header + kHeaderSize;
    const uint8_t* p = static_cast<const uint8_t*>(std::memchr(header, 0, kHeaderSize));
    if (!p)
        return 0;
    int size = 0;
    for (++p; p < end && *p >= '0' && *p <= '9'; ++p)
        size = size * 10 + (*p - '0');
    return size;
}

int receive_packet(uint8_t* buffer, int& block, bool crc_mode)
{
    int length = 0;
    switch (ReadByte()) {
    case kSOH: length = kHeaderSize; break;
    case kSTX: length = kBlockSize; break;
    case kEOT: return -1;
    case kCAN: return _inbyte(kSecond) == kCAN ? -2 : 0;
    default: return 0;
    }
    const int number = ReadByte();
    const int complement = ReadByte();
    if (number < 0 || complement < 0 || number + complement != 255)
        return 0;
    for (int i = 0; i < length; ++i) {
        const int c = ReadByte();
        if (c < 0)
            return 0;
        buffer[i] = static_cast<uint8_t>(c);
    }
    const std::span<const uint8_t> data(buffer, length);
    if (crc_mode) {
        const int high = ReadByte();
        const int low = ReadByte();
        if (high < 0 || low < 0 || common::Crc16Xmodem(data) != (high << 8 | low))
            return 0;
    } else {
        const int sum = ReadByte();
        if (sum < 0 || common::ByteSum(data) != sum)
            return 0;
    }
    block = number;
    return length;
}

void ymodemReceive(char* text, int size, int fnbr, bool crunch)
{
    char* crunch_start = nullptr;
    CrunchData(crunch_start, 0);
    Receiver receiver(text, size, fnbr, crunch);
    uint8_t* packet = GetTempArray<uint8_t>(kBlockSize);
    bool crc_mode = true;

    int block = -1;
    for (int failures = 0;;) {
        _outbyte(Request(crc_mode), true);
        if (receive_packet(packet, block, crc_mode) > 0)
            break;
        if (++failures == kHeaderTries)
            error("Sender did not respond");
        if (failures == kChecksumAfter)
            crc_mode = false;
    }
    if (block != 0)
        CancelWith("Expected header packet");
    _outbyte(kACK, false);
    _outbyte(Request(crc_mode), true);
    if (packet[0] == 0)
        return; // an empty batch
    receiver.Announce(parse_file_size(packet));

    uint8_t expected = 1;
    for (int failures = 0;;) {
        const int length = receive_packet(packet, block, crc_mode);
        if (length == -1)
            break;
        if (length == -2)
            error("Cancelled by remote");
        if (length == 0) {
            _outbyte(kNAK, true);
            if (++failures > kRetries)
                CancelWith("Too many errors");
            continue;
        }
        if (block == expected) {
            receiver.Accept(std::span(packet, length));
            _outbyte(kACK, true);
            failures = 0;
            ++expected;
        } else if (block == static_cast<uint8_t>(expected - 1)) {
            _outbyte(kACK, true);
        } else {
            _outbyte(kNAK, true);
        }
    }

    // The first EOT is answered with NAK; a sender that does not repeat it has still sent all its data.
    _outbyte(kNAK, true);
    const bool confirmed = receive_packet(packet, block, crc_mode) == -1;
    receiver.Finish();
    if (!confirmed)
        return;
    _outbyte(kACK, false);
    _outbyte(Request(crc_mode), true);
    const int next = receive_packet(packet, block, crc_mode);
    if (next == -1 || (next > 0 && block == 0))
        _outbyte(kACK, true);
}

void ymodemTransmit(const char* text, int fnbr, const char* name, int length)
{
    const bool crc = WaitForReceiver();
    uint8_t header[kHeaderSize];
    MakeHeader(header, name, length);
    for (int tries = 0;; ++tries) {
        if (tries == kRetries)
            CancelWith("Header not acknowledged");
        SendBlock(kSOH, 0, header, crc);
        const int answer = ReadByte();
        if (answer == kCAN)
            error("Cancelled by remote");
        if (answer == kACK) {
            const int request = ReadByte();
            if (request == kCrcRequest || request == kNAK)
                break;
        }
    }

    uint8_t* block = GetTempArray<uint8_t>(kBlockSize);
    int sent = 0;
    for (uint8_t number = 1; sent < length; ++number) {
        std::memset(block, 0, kBlockSize);
        const int count = std::min(kBlockSize, length - sent);
        if (text)
            std::memcpy(block, text + sent, count);
        else
            FileGetData(fnbr, block, count);
        for (int tries = 0;; ++tries) {
            if (tries == kRetries)
                CancelWith("Too many errors");
            SendBlock(kSTX, number, std::span(block, kBlockSize), crc);
            const int answer = ReadByte();
            if (answer == kACK)
                break;
            if (answer == kCAN)
                error("Cancelled by remote");
        }
        sent += count;
    }

    bool acknowledged = false;
    for (int tries = 0; tries < kEotTries && !acknowledged; ++tries) {
        _outbyte(kEOT, true);
        acknowledged = _inbyte(6 * kSecond) == kACK;
    }
    if (!acknowledged)
        return;
    const int request = ReadByte();
    if (request == kCrcRequest || request == kNAK) {
        std::memset(header, 0, sizeof header);
        SendBlock(kSOH, 0, header, crc);
        ReadByte();
    }
}

} // namespace fw
