// The receiving half of ZMODEM: every byte from the other side goes through ZParse, which assembles headers and data
// subpackets, checks them, and answers them.

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/transfer/checksums.h"
#include "firmware/interpreter/errors.h"
#include "firmware/storage/files/file_errors.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/storage/programs/program_files.h"
#include "firmware/storage/transfers/zmodem_session.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

namespace z = common::zmodem;

constexpr uint64_t kSecond = 1'000'000;
constexpr int kCancelRun = 5;
constexpr int kHexHeaderBytes = 7; // type, four bytes, two CRC bytes

bool IsFlowControl(uint8_t byte)
{
    return (byte & 0x7F) == z::kXon || (byte & 0x7F) == z::kXoff;
}

int HexValue(uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool HeaderChecks(const ZmodemSession& s)
{
    const std::span<const uint8_t> bytes(s.rxbuf, s.rxlen);
    return s.crc32_frame ? common::Crc32Update(common::kCrc32Initial, bytes) == common::kCrc32Residue
                         : common::Crc16Xmodem(bytes) == 0;
}

void AddToCrc(ZmodemSession& s, uint8_t byte)
{
    if (s.crc32_frame)
        s.crc32 = common::Crc32UpdateByte(s.crc32, byte);
    else
        s.crc16 = common::Crc16XmodemByte(s.crc16, byte);
}

bool SubpacketChecks(const ZmodemSession& s)
{
    return s.crc32_frame ? s.crc32 == common::kCrc32Residue : s.crc16 == 0;
}

void SendSkip(ZmodemSession& s)
{
    if (!s.Failed())
        ZSendEmpty(s, z::ZSKIP);
}

// --- Headers

void HandleHeader(ZmodemSession& s)
{
    switch (s.rxtype) {
    case z::ZRQINIT:
        if (s.state == ZSession::WaitingForFile)
            ZSendRInit(s);
        break;
    case z::ZSINIT:
    case z::ZFILE: s.parser = ZParser::Data; break;
    case z::ZABORT:
    case z::ZFERR: zfail(s, "Cancelled by remote"); break;
    case z::ZFIN:
        zclose(s);
        if (!s.Failed()) {
            s.state = ZSession::Finishing;
            ZSendEmpty(s, z::ZFIN);
            s.cancel_count = 2; // now counting the 'O's of "OO"
            s.timeout_us = kSecond;
        }
        break;
    case z::ZDATA:
        if (s.state != ZSession::Receiving)
            break;
        if (s.ReceivedPosition() != s.file_position) {
            ZSendRPOS(s);
            return; // the frame state stays as it is
        }
        s.parser = ZParser::Data;
        s.timeout_us = 3 * kSecond;
        break;
    case z::ZEOF:
        if (s.state != ZSession::Receiving || s.ReceivedPosition() != s.file_position)
            break;
        zclose(s);
        if (!s.Failed()) {
            ++s.files_done;
            s.state = ZSession::WaitingForFile;
            ZSendRInit(s);
        }
        break;
    default: break;
    }
    ZResetFrame(s);
}

void EndHeader(ZmodemSession& s)
{
    s.parser = ZParser::Pad;
    std::memcpy(s.rxhdr, s.rxbuf + 1, sizeof s.rxhdr);
    s.rxtype = s.rxbuf[0];
    if (!HeaderChecks(s)) {
        if (s.state == ZSession::WaitingForFile)
            ZSendRInit(s);
        else if (s.state == ZSession::Receiving)
            ZSendRPOS(s);
        ZResetFrame(s);
        return;
    }
    if (s.state == ZSession::Sending) {
        s.header_arrived = true;
        ZResetFrame(s);
        return;
    }
    HandleHeader(s);
}

// --- File information and data

// Chooses the name of a received file and opens it; false when the session failed.
bool OpenReceivedFile(ZmodemSession& s, const char* offered)
{
    char name[kTransferNameSize * 2];
    if (s.directory_mode) {
        char base[kTransferNameSize];
        TransferBaseName(base, offered, false);
        if (!*base) {
            zfail(s, "Invalid file name");
            return false;
        }
        std::memcpy(name, s.destination, s.name_offset);
        std::strcpy(name + s.name_offset, base);
        if (std::strlen(name) > kTransferNameSize - 1) {
            zfail(s, "File name too long");
            return false;
        }
    } else {
        *std::copy_n(s.destination, std::min<size_t>(std::strlen(s.destination), kTransferNameSize - 1), name) = 0;
    }
    std::strcpy(s.name, name);
    KXErrMsg[0] = 0;
    FSerror = 0;
    if (!BasicFileOpen(name, s.fnbr, FileMode::Output) || FSerror != 0) {
        zfail(s, KXErrMsg[0] ? KXErrMsg : "Cannot create the file");
        return false;
    }
    s.file_open = true;
    return true;
}

void AcceptFileInformation(ZmodemSession& s)
{
    if (s.state != ZSession::WaitingForFile && s.state != ZSession::Initialised) {
        SendSkip(s);
        s.parser = ZParser::Pad;
        return;
    }
    s.rxbuf[std::min(s.rxlen, kZmodemDataSize)] = 0; // the name, its NUL, the size and the rest
    const char* offered = reinterpret_cast<const char*>(s.rxbuf);
    if (s.files_done > 0 && !s.directory_mode) {
        SendSkip(s);
    } else if (s.file_buffer == nullptr) { // a program
        zbasename(s.name, offered);
        s.state = ZSession::Receiving;
    } else if (OpenReceivedFile(s, offered)) {
        s.flush_pause = false;
        s.buffered = 0;
        s.state = ZSession::Receiving;
    }
    if (s.state == ZSession::Receiving && !s.Failed()) {
        s.file_position = 0;
        s.timeout_us = 3 * kSecond;
        ZSendRPOS(s);
    }
    const bool more = s.frame_end == z::ZCRCG || s.frame_end == z::ZCRCQ;
    s.parser = more && !s.Failed() ? ZParser::Data : ZParser::Pad;
}

// False when the subpacket was dropped, to be sent again.
bool AcceptData(ZmodemSession& s)
{
    const std::span<const uint8_t> data(s.rxbuf, s.rxlen);
    if (s.file_buffer == nullptr) {
        for (const uint8_t byte : data) {
            if (byte == 0)
                continue;
            if (s.program_end >= s.program + s.program_size - 1) {
                zfail(s, "Not enough memory");
                return false;
            }
            if (s.crunch)
                CrunchData(s.program_end, static_cast<char>(byte));
            else
                *s.program_end++ = static_cast<char>(byte);
        }
    } else {
        if (s.buffered + s.rxlen > kZmodemFileBufferSize) {
            if (s.frame_end == z::ZCRCG && !s.flush_pause && Option.SerialConsole) {
                // The write blocks the serial console's receiver: have the sender go back rather than lose bytes.
                s.flush_pause = true;
                ZSendRPOS(s);
                return false;
            }
            zflush(s);
            if (s.Failed())
                return false;
        }
        std::memcpy(s.file_buffer + s.buffered, data.data(), data.size());
        s.buffered += s.rxlen;
        s.flush_pause = false;
    }
    s.total_bytes += s.rxlen;
    s.file_position += s.rxlen;
    s.timeout_us = 3 * kSecond;
    z::PutPosition(s.txhdr, s.file_position);
    return true;
}

void EndSubpacket(ZmodemSession& s)
{
    if (!SubpacketChecks(s)) {
        if (s.state == ZSession::Receiving)
            ZSendRPOS(s);
        else if (s.state == ZSession::WaitingForFile || s.state == ZSession::Initialised)
            ZSendEmpty(s, z::ZNAK);
        s.parser = ZParser::Pad;
        ZResetFrame(s);
        return;
    }
    switch (s.rxtype) {
    case z::ZFILE: AcceptFileInformation(s); break;
    case z::ZSINIT:
        if (s.state == ZSession::WaitingForFile)
            s.state = ZSession::Initialised;
        s.parser = ZParser::Pad;
        break;
    case z::ZDATA:
        if (s.state != ZSession::Receiving || !AcceptData(s)) {
            s.parser = ZParser::Pad;
            break;
        }
        switch (s.frame_end) {
        case z::ZCRCG: s.parser = ZParser::Data; break;
        case z::ZCRCQ:
            zflush(s);
            ZSendACK(s);
            s.parser = ZParser::Data;
            break;
        case z::ZCRCW:
            zflush(s);
            ZSendACK(s);
            s.parser = ZParser::Pad;
            break;
        default: s.parser = ZParser::Pad; break; // ZCRCE: a header follows
        }
        break;
    default: s.parser = ZParser::Pad; break;
    }
    ZResetFrame(s);
}

void DataByte(ZmodemSession& s, uint8_t byte)
{
    if (byte == z::kZdle && !s.escape) {
        s.escape = true;
        return;
    }
    const bool escaped = std::exchange(s.escape, false);
    if (s.parser == ZParser::Data && escaped && byte >= z::ZCRCE && byte <= z::ZCRCW) {
        s.frame_end = byte;
        AddToCrc(s, byte);
        s.parser = ZParser::DataCrc;
        s.to_come = s.crc32_frame ? 4 : 2;
        return;
    }
    const uint8_t value = escaped ? z::Unescape(byte) : byte;
    AddToCrc(s, value);
    if (s.parser == ZParser::DataCrc) {
        if (--s.to_come == 0)
            EndSubpacket(s);
        return;
    }
    if (s.rxlen >= kZmodemDataSize) {
        s.parser = ZParser::Pad;
        if (s.state == ZSession::Receiving)
            ZSendRPOS(s);
        return;
    }
    s.rxbuf[s.rxlen++] = value;
}

void HeaderByte(ZmodemSession& s, uint8_t byte)
{
    switch (s.parser) {
    case ZParser::Pad:
        if (byte == z::kZpad)
            s.parser = ZParser::AfterPad;
        break;
    case ZParser::AfterPad:
        if (byte == z::kZdle)
            s.parser = ZParser::Format;
        else if (byte != z::kZpad)
            s.parser = ZParser::Pad;
        break;
    case ZParser::Format:
        s.rxlen = 0;
        s.high_digit = false;
        if (byte == z::kHex) {
            s.parser = ZParser::HexDigits;
            s.to_come = kHexHeaderBytes;
            s.crc32_frame = false;
        } else if (byte == z::kBinary32 || byte == z::kBinary16) {
            s.parser = ZParser::BinaryHeader;
            s.crc32_frame = byte == z::kBinary32;
            s.to_come = s.crc32_frame ? 9 : 7;
        } else {
            s.parser = ZParser::Pad;
        }
        break;
    case ZParser::BinaryHeader:
        if (byte == z::kZdle && !s.escape) {
            s.escape = true;
            break;
        }
        s.rxbuf[s.rxlen++] = std::exchange(s.escape, false) ? z::Unescape(byte) : byte;
        if (--s.to_come == 0)
            EndHeader(s);
        break;
    case ZParser::HexDigits: {
        const int digit = HexValue(byte);
        if (digit < 0) {
            s.parser = ZParser::Pad;
            break;
        }
        if (!std::exchange(s.high_digit, !s.high_digit)) {
            s.rxbuf[s.rxlen] = static_cast<uint8_t>(digit << 4);
            break;
        }
        s.rxbuf[s.rxlen++] |= static_cast<uint8_t>(digit);
        if (--s.to_come == 0) {
            s.parser = ZParser::HexEnd;
            s.to_come = 2;
        }
        break;
    }
    case ZParser::HexEnd:
        if (--s.to_come == 0)
            EndHeader(s);
        break;
    default: break;
    }
}

} // namespace

void ZParse(ZmodemSession& s, uint8_t byte)
{
    if (IsFlowControl(byte))
        return;
    if (s.state == ZSession::Finishing) {
        if (byte == 'O' && --s.cancel_count == 0)
            s.state = ZSession::Finished;
        return;
    }
    if (byte == z::kCan) {
        if (--s.cancel_count == 0) {
            if (!s.Failed())
                std::strcpy(s.error_text, "Cancelled by remote");
            s.state = ZSession::Finished;
            return;
        }
    } else {
        s.cancel_count = kCancelRun;
    }
    if (s.parser == ZParser::Data || s.parser == ZParser::DataCrc)
        DataByte(s, byte);
    else
        HeaderByte(s, byte);
}

} // namespace fw
