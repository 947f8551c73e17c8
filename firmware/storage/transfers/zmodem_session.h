// The board's side of ZMODEM. Receiving is driven byte by byte through ZParse; sending sends frames and waits for the
// receiver's headers through the same parser. One session lives for one statement, in temporary memory.
#pragma once

#include <cstdint>

#include "common/transfer/zmodem_frames.h"
#include "firmware/storage/transfers/program_transfer.h"

namespace fw {

enum class ZSession : uint8_t {
    WaitingForFile = 1, // ZRINIT sent
    Initialised = 2,    // ZSINIT received
    Receiving = 3,      // file data comes
    Finishing = 4,      // ZFIN answered, waiting for "OO"
    Sending = 5,        // the parser only collects headers
    Finished = 6,
};

enum class ZParser : uint8_t {
    Pad = 1,          // looking for ZPAD
    AfterPad = 2,
    Format = 3,       // after ZDLE: the header's form
    BinaryHeader = 4,
    HexDigits = 5,
    HexEnd = 6,       // the CR and LF behind a hex header
    Data = 7,
    DataCrc = 8,
};

inline constexpr int kZmodemDataSize = 1024;
inline constexpr int kZmodemFileBufferSize = 36'864;

struct ZmodemSession {
    uint8_t rxhdr[4];
    uint8_t txhdr[4];
    uint8_t rxtype;
    uint8_t frame_end;
    uint8_t rxbuf[kZmodemDataSize + 10];
    int rxlen;
    int to_come;
    bool crc32_frame;
    bool high_digit;
    bool escape;
    uint16_t crc16;
    uint32_t crc32;
    ZSession state;
    ZParser parser;
    int cancel_count;
    uint32_t file_position;
    uint8_t* file_buffer;
    int buffered;
    int fnbr;
    bool file_open;
    bool flush_pause;
    const char* destination;
    bool directory_mode;
    int name_offset;
    char* program;
    char* program_end;
    int program_size;
    bool crunch;
    char name[kTransferNameSize];
    bool header_arrived;
    bool send_crc32;
    common::zmodem::FrameWriter writer;
    int window;
    int files_done;
    int retries;
    uint64_t timeout_us;
    int64_t total_bytes;
    char error_text[64];

    bool Failed() const { return error_text[0] != 0; }
    uint32_t ReceivedPosition() const { return common::zmodem::PositionOf(rxhdr); }
};

void ZParse(ZmodemSession& session, uint8_t byte);

void ZShHdr(ZmodemSession& session, uint8_t type);
void ZSbHdr(ZmodemSession& session, uint8_t type);
void ZSdata(ZmodemSession& session, const uint8_t* data, int length, uint8_t frame_end);
void ZSendRInit(ZmodemSession& session);
void ZSendACK(ZmodemSession& session);
void ZSendRPOS(ZmodemSession& session);
// A hex header whose four bytes are zero.
void ZSendEmpty(ZmodemSession& session, uint8_t type);

int zgetc(uint64_t timeout_us);
// Sending: reads until a header has been parsed (its type) or the time is up (-1). 0 looks only at what has come.
int zgethdr(ZmodemSession& session, uint64_t timeout_us);

void zfail(ZmodemSession& session, const char* message);
void zflush(ZmodemSession& session);
void zclose(ZmodemSession& session);
void zbasename(char* out, const char* path);

// The CRCs start again and the receive buffer is empty: before every header and subpacket.
void ZResetFrame(ZmodemSession& session);

} // namespace fw
