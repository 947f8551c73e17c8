// How a ZMODEM session sends its frames, reads its bytes, and keeps its file.

#include <algorithm>
#include <cstring>

#include "common/transfer/checksums.h"
#include "firmware/interpreter/errors.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/storage/files/file_errors.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/storage/transfers/transfer_channel.h"
#include "firmware/storage/transfers/zmodem_session.h"
#include "firmware/system/console/console.h"

namespace fw {
namespace {

namespace z = common::zmodem;

constexpr uint64_t kSecond = 1'000'000;
constexpr uint8_t kBackspace = 0x08;

void Send(const uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        _outbyte(bytes[i], i + 1 == count);
}

void FailFromFileError(ZmodemSession& session, const char* otherwise)
{
    zfail(session, KXErrMsg[0] ? KXErrMsg : otherwise);
}

} // namespace

void ZResetFrame(ZmodemSession& session)
{
    session.escape = false;
    session.crc16 = 0;
    session.crc32 = common::kCrc32Initial;
    session.rxlen = 0;
}

void ZShHdr(ZmodemSession& session, uint8_t type)
{
    uint8_t frame[z::kMaxHeaderBytes];
    Send(frame, session.writer.HexHeader(frame, type, session.txhdr));
}

void ZSbHdr(ZmodemSession& session, uint8_t type)
{
    uint8_t frame[z::kMaxHeaderBytes];
    Send(frame, session.writer.BinaryHeader(frame, type, session.txhdr, session.send_crc32));
}

void ZSdata(ZmodemSession& session, const uint8_t* data, int length, uint8_t frame_end)
{
    uint8_t frame[z::MaxSubpacketBytes(kZmodemDataSize)];
    const size_t count = session.writer.Subpacket(frame, std::span(data, length), static_cast<z::FrameEnd>(frame_end),
                                                  session.send_crc32);
    Send(frame, count);
}

void ZSendEmpty(ZmodemSession& session, uint8_t type)
{
    std::memset(session.txhdr, 0, sizeof session.txhdr);
    ZShHdr(session, type);
}

void ZSendRInit(ZmodemSession& session)
{
    session.file_position = 0;
    const uint8_t init[4] = {0x00, 0x80, 0x00, z::kCanFullDuplex | z::kCanCrc32}; // a 32,768-byte buffer
    std::memcpy(session.txhdr, init, sizeof init);
    ZShHdr(session, z::ZRINIT);
    session.timeout_us = session.files_done > 0 ? kSecond : 3 * kSecond;
}

void ZSendACK(ZmodemSession& session)
{
    z::PutPosition(session.txhdr, session.file_position);
    ZShHdr(session, z::ZACK);
    session.timeout_us = kSecond;
}

void ZSendRPOS(ZmodemSession& session)
{
    z::PutPosition(session.txhdr, session.file_position);
    ZShHdr(session, z::ZRPOS);
    session.timeout_us = kSecond;
}

int zgetc(uint64_t timeout_us)
{
    // Bytes that have arrived are taken straight from the ring: a transfer reads hundreds of thousands of them.
    const int tail = ConsoleRxBufTail;
    if (tail != ConsoleRxBufHead) {
        const int byte = ConsoleRxBuf[tail];
        ConsoleRxBufTail = (tail + 1) % kConsoleRxSize;
        return byte;
    }
    return _inbyte(timeout_us);
}

int zgethdr(ZmodemSession& session, uint64_t timeout_us)
{
    session.header_arrived = false;
    const uint64_t start = time_us_64();
    while (session.state == ZSession::Sending) {
        const uint64_t elapsed = time_us_64() - start;
        const int byte = zgetc(elapsed < timeout_us ? timeout_us - elapsed : 0);
        if (byte < 0)
            return -1;
        ZParse(session, static_cast<uint8_t>(byte));
        if (session.header_arrived)
            return session.rxtype;
    }
    return -1;
}

void zfail(ZmodemSession& session, const char* message)
{
    if (!session.Failed()) {
        const size_t length = std::min<size_t>(std::strlen(message), sizeof session.error_text - 1);
        *std::copy_n(message, length, session.error_text) = 0;
    }
    for (int i = 0; i < 8; ++i)
        _outbyte(z::kCan, false);
    for (int i = 0; i < 10; ++i)
        _outbyte(kBackspace, i == 9);
    session.state = ZSession::Finished;
}

void zflush(ZmodemSession& session)
{
    if (!session.file_open || session.buffered == 0)
        return;
    KXErrMsg[0] = 0;
    FSerror = 0;
    FilePutData(session.file_buffer, session.fnbr, session.buffered);
    session.buffered = 0;
    if (FSerror != 0 || !IsFileOpen(session.fnbr)) {
        session.file_open = false;
        FailFromFileError(session, "File write failed");
    }
}

void zclose(ZmodemSession& session)
{
    if (!session.file_open)
        return;
    zflush(session);
    if (!session.file_open)
        return;
    session.file_open = false;
    KXErrMsg[0] = 0;
    FSerror = 0;
    FileClose(session.fnbr);
    if (FSerror != 0)
        FailFromFileError(session, "File close failed");
}

void zbasename(char* out, const char* path)
{
    TransferBaseName(out, path, true);
}

} // namespace fw
