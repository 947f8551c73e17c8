// ZMODEM RECEIVE [name$] | SEND [name$] | CRUNCH. A RECEIVE name of "*", or one that ends in "/*", keeps the names
// that the sender gives, and takes any number of files.

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

#include "common/transfer/zmodem_frames.h"
#include "firmware/devices/pins/external_io.h"
#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/evaluator.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/storage/files/drives.h"
#include "firmware/storage/files/file_errors.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/storage/flash/saved_variables.h"
#include "firmware/storage/programs/program_files.h"
#include "firmware/storage/programs/program_store.h"
#include "firmware/storage/transfers/transfer_channel.h"
#include "firmware/storage/transfers/transfer_mode.h"
#include "firmware/storage/transfers/zmodem_session.h"
#include "firmware/system/console/console.h"

namespace fw {
namespace {

namespace z = common::zmodem;

// Waits are in microseconds, so this is one second.
constexpr uint64_t kSecond = 1'000'000;
// Both roles share this limit: a waiting receiver and Handshake each put up with 20 silences and
// give up on the 21st.
constexpr int kSenderWaits = 20;
// Timeouts in a row while receiving, timeouts while sending, and repeated requests for one
// position are each held against this limit.
constexpr int kStalls = 30;
constexpr int kFinTries = 3;
constexpr int kMaxWindow = 16'384;

// The braces zero every field first, so the pointers are null, the counters 0 and error_text
// empty, which Failed() reads as no failure. Callers fill in just the fields that their kind of
// transfer needs.
ZmodemSession& NewSession()
{
    auto* session = new (GetTempMemory(sizeof(ZmodemSession))) ZmodemSession{};
    session->cancel_count = 5;
    session->parser = ZParser::Pad;
    ZResetFrame(*session);
    return *session;
}

// --- Receiving

void ReceiveTimeOut(ZmodemSession& s)
{
    // Receive clears this count with every byte that comes, so the limits below count timeouts in
    // a row and not over the whole transfer.
    ++s.retries;
    switch (s.state) {
    case ZSession::WaitingForFile:
        if (s.retries > kSenderWaits)
            zfail(s, "Sender did not respond");
        else
            ZSendRInit(s);
        break;
    case ZSession::Initialised:
    case ZSession::Receiving:
        if (s.retries > kStalls)
            zfail(s, "Sender stopped responding");
        else if (s.state == ZSession::Initialised)
            ZSendACK(s);
        else
            ZSendRPOS(s);
        break;
    // Silence after the answered ZFIN is a normal end: the closing "OO" may be missing without the
    // transfer failing.
    case ZSession::Finishing: s.state = ZSession::Finished; break;
    default: break;
    }
    // A header or subpacket that broke off is given up. The answer sent above makes the sender
    // start a new frame, which has to be looked for from its ZPAD.
    s.parser = ZParser::Pad;
}

// A single loop drives all receiving: bytes go to ZParse, silences go to ReceiveTimeOut, and
// either may move the state on until it is Finished.
void Receive(ZmodemSession& s)
{
    s.state = ZSession::WaitingForFile;
    ZSendRInit(s);
    while (s.state != ZSession::Finished) {
        const int byte = zgetc(s.timeout_us);
        if (byte < 0) {
            ReceiveTimeOut(s);
            continue;
        }
        s.retries = 0;
        ZParse(s, static_cast<uint8_t>(byte));
    }
}

// --- Sending

class SendSource {
public:
    // A null `text` means that the data comes from the open file s.fnbr; otherwise it is read from
    // memory and the file is not touched.
    SendSource(ZmodemSession& s, const char* text, uint32_t size) : s_(s), text_(text), size_(size) {}

    uint32_t size() const { return size_; }

    // False when the file cannot be read there.
    bool Seek(uint32_t position)
    {
        if (text_)
            return true;
        positionfile(s_.fnbr, position);
        return IsFileOpen(s_.fnbr);
    }

    // Up to a subpacket's bytes from `position`; -1 when the file fails.
    int Read(uint32_t position, uint8_t* out)
    {
        // `position` must not be beyond the size, or the unsigned subtraction would wrap to a huge
        // count; SendData clamps it first. With a size of 2500, position 2048 gives 452 bytes and
        // position 2500 gives 0.
        const uint32_t count = std::min<uint32_t>(kZmodemDataSize, size_ - position);
        if (count == 0)
            return 0;
        if (text_) {
            std::memcpy(out, text_ + position, count);
            return static_cast<int>(count);
        }
        // Cleared first, so that an error left by an earlier file call is not taken for a failure
        // of this read.
        FSerror = 0;
        const uint32_t got = FileGetData(s_.fnbr, out, count);
        // Bytes are still due here, so reading none is a failure and not the end of the file. A
        // short read is fine, as the caller advances by what it got.
        return got == 0 || FSerror != 0 ? -1 : static_cast<int>(got);
    }

private:
    ZmodemSession& s_;
    const char* text_;
    uint32_t size_;
};

// ZFIN counts as a cancel because Offer and SendData ask while the file is still under way.
// Finish, which expects a ZFIN, compares the type itself.
bool IsCancel(int type)
{
    return type == z::ZABORT || type == z::ZFIN || type == z::ZFERR;
}

// Waits for ZRINIT and takes the receiver's wishes from it.
bool Handshake(ZmodemSession& s)
{
    for (int waits = 0;;) {
        ZSendEmpty(s, z::ZRQINIT);
        const int type = zgethdr(s, 3 * kSecond);
        if (type == z::ZRINIT)
            break;
        // Only silence counts. Another header just makes the loop send ZRQINIT again. At 3 seconds
        // a wait, an absent receiver is given up after about a minute.
        if (type < 0 && ++waits > kSenderWaits) {
            zfail(s, "Receiver did not respond");
            return false;
        }
        if (s.state == ZSession::Finished)
            return false;
    }
    // The receiver's buffer size, low byte first: the bytes 0x00 0x10 mean 4096.
    const int buffer = s.rxhdr[0] | s.rxhdr[1] << 8;
    const uint8_t flags = s.rxhdr[3];
    s.window = kZmodemDataSize;
    // Without full duplex the window stays at one subpacket, so the sender stops for an answer
    // after each. With it, a buffer of 4096 is used as it is, while 0, which in ZMODEM means no
    // limit, and sizes of 16384 or more give 16384.
    if (flags & z::kCanFullDuplex)
        s.window = buffer >= 1 && buffer < kMaxWindow ? buffer : kMaxWindow;
    s.send_crc32 = flags & z::kCanCrc32;
    s.writer.SetEscapeControls(flags & z::kEscapeControls);
    return true;
}

// Offers the file; the position that the receiver asks for, or -1 when it is not wanted or the session failed.
int64_t Offer(ZmodemSession& s, uint32_t size)
{
    uint8_t info[kTransferNameSize + 32];
    const int name_length = static_cast<int>(std::strlen(s.name));
    std::memcpy(info, s.name, name_length + 1);
    // The file's facts follow the zero byte that ends the name: size, modification time 0 for
    // unknown, and the mode in octal. The longest text has 19 characters, so 32 bytes are enough.
    const int tail = std::snprintf(reinterpret_cast<char*>(info) + name_length + 1, 32, "%" PRIu32 " 0 100644", size);
    // Both zero bytes are counted. For "a.bas" with 300 bytes that is 5 + 1 + 12 + 1 = 19.
    const int length = name_length + 1 + tail + 1;
    for (int stalls = 0;;) {
        // The last header byte holds the conversion option, and 1 asks for a binary transfer, so
        // the receiver leaves line ends alone.
        const uint8_t binary_transfer[4] = {0, 0, 0, 1};
        std::memcpy(s.txhdr, binary_transfer, 4);
        ZSbHdr(s, z::ZFILE);
        ZSdata(s, info, length, z::ZCRCW);
        const int type = zgethdr(s, 3 * kSecond);
        if (s.state == ZSession::Finished)
            return -1;
        // A skipped file is no failure: no message is set, so Send still closes the session with
        // Finish and Report says that the file was not wanted.
        if (type == z::ZSKIP)
            return -1;
        if (IsCancel(type)) {
            zfail(s, "Receiver cancelled");
            return -1;
        }
        // Usually 0, but a receiver that already has part of the file may ask for the rest only.
        if (type == z::ZRPOS)
            return s.ReceivedPosition();
        if (type < 0 && ++stalls > kStalls) {
            zfail(s, "Receiver stopped responding");
            return -1;
        }
    }
}

// Streams the data from `position`, following the receiver's ZRPOS and ZACK, until it has all or the session ends.
void SendData(ZmodemSession& s, SendSource& source, uint32_t position)
{
    uint8_t data[kZmodemDataSize];
    // Wider than a position, so that -1 differs from every position that can be asked for.
    int64_t last_rpos = -1;
    int repeats = 0;
    for (int stalls = 0;;) {
        // Positions are unsigned: a request beyond the end means the end.
        position = std::min(position, source.size());
        if (!source.Seek(position)) {
            zfail(s, "File read failed");
            return;
        }
        z::PutPosition(s.txhdr, position);
        ZSbHdr(s, z::ZDATA);
        // Each pass of the outer loop opens a new ZDATA frame here. The window is measured from
        // this point, and a timeout comes back to it.
        const uint32_t window_start = position;

        for (bool reposition = false; !reposition;) {
            const int count = source.Read(position, data);
            if (count < 0) {
                zfail(s, "File read failed");
                return;
            }
            position += count;
            // ZCRCE ends the frame with the last data, ZCRCG goes on without an answer, and ZCRCW
            // asks for a ZACK. With a window of 4096, the subpackets that end at 1024, 2048 and
            // 3072 get ZCRCG and the one at 4096 gets ZCRCW. An empty file sends one empty
            // subpacket with ZCRCE.
            const uint8_t end = position >= source.size()          ? z::ZCRCE
                                : position - window_start < uint32_t(s.window) ? z::ZCRCG
                                                                       : z::ZCRCW;
            ZSdata(s, data, count, end);
            // ZEOF carries the file's length, by which the receiver can tell whether it has
            // everything; if not, it answers with ZRPOS.
            if (end == z::ZCRCE) {
                z::PutPosition(s.txhdr, position);
                ZSbHdr(s, z::ZEOF);
            }
            for (;;) {
                // While streaming, this only looks at what has already come, so a ZRPOS is noticed
                // without slowing the data. After ZCRCW or ZEOF the sender has to wait for an
                // answer.
                const int type = zgethdr(s, end == z::ZCRCG ? 0 : 3 * kSecond);
                if (s.state == ZSession::Finished)
                    return;
                if (IsCancel(type)) {
                    zfail(s, "Receiver cancelled");
                    return;
                }
                if (type == z::ZRPOS) {
                    const uint32_t asked = s.ReceivedPosition();
                    // Only requests for the same position in a row count, as they show that no
                    // progress is made. A different position starts the count again.
                    if (asked == last_rpos && ++repeats > kStalls) {
                        zfail(s, "Too many errors");
                        return;
                    }
                    if (asked != last_rpos)
                        repeats = 0;
                    last_rpos = asked;
                    position = asked;
                    reposition = true;
                    break;
                }
                if (type == z::ZSKIP)
                    return;
                if (end == z::ZCRCG)
                    break; // keep streaming
                // The receiver's own position decides where the next frame starts, so data that it
                // did not take is sent again.
                if (type == z::ZACK && end == z::ZCRCW) {
                    position = s.ReceivedPosition();
                    stalls = 0;
                    reposition = true;
                    break;
                }
                // ZRINIT after ZEOF means that the receiver has closed the file and is ready for
                // another. Only here does the file count as sent.
                if (type == z::ZRINIT && end == z::ZCRCE) {
                    ++s.files_done;
                    s.total_bytes += source.size();
                    return;
                }
                // Either the window or the answer to it was lost, so the window is sent again from
                // its start.
                if (type < 0) {
                    if (++stalls > kStalls) {
                        zfail(s, "Receiver stopped responding");
                        return;
                    }
                    position = window_start;
                    reposition = true;
                    break;
                }
            }
        }
    }
}

// The closing "OO" goes out even if no ZFIN came back, so a receiver that has already left cannot
// hold up the statement.
void Finish(ZmodemSession& s)
{
    for (int tries = 0; tries < kFinTries; ++tries) {
        ZSendEmpty(s, z::ZFIN);
        if (zgethdr(s, kSecond) == z::ZFIN)
            break;
    }
    _outbyte('O', false);
    _outbyte('O', true);
}

void Send(ZmodemSession& s, const char* text, uint32_t size)
{
    s.state = ZSession::Sending;
    SendSource source(s, text, size);
    if (!Handshake(s))
        return;
    const int64_t position = Offer(s, size);
    if (position >= 0)
        SendData(s, source, static_cast<uint32_t>(std::min<int64_t>(position, size)));
    // A session that is already Finished has failed or been ended by the other side, and gets no
    // ZFIN.
    if (s.state != ZSession::Finished)
        Finish(s);
}

// --- The statement

void Report(const ZmodemSession& s, bool sending)
{
    // Failed sessions never get here, because RunSession raises their error first. No file done
    // therefore means a skipped file or a sender that ended without one.
    if (s.files_done > 0)
        KXPrintString(sending ? "Sent " : "Received ");
    else
        KXPrintString(sending ? "Not wanted by the receiver: " : "Nothing received: ");
    if (s.files_done > 1)
        KXPrintf("%d files", s.files_done);
    else
        KXPrintString(s.name);
    if (s.files_done > 0)
        KXPrintf(", %" PRId64 " bytes", s.total_bytes);
    KXPrintString("\r\n");
}

// Runs the session with the break key off and file errors kept as its message, and ends it as the other side expects.
template <typename Work>
void RunSession(ZmodemSession& s, Work work)
{
    const bool abort_on_file_errors = OptionFileErrorAbort;
    OptionFileErrorAbort = false;
    RunTransfer([&] {
        work();
        // Still open after a send, or when a receive was cut short. What has been buffered is
        // written before closing, so a broken transfer keeps the data that arrived. SendFile sets
        // no file_buffer, so nothing is written to a file being sent.
        if (s.file_open) {
            if (s.file_buffer && s.state != ZSession::Sending)
                zflush(s);
            s.file_open = false;
            ForceFileClose(s.fnbr);
        }
        OptionFileErrorAbort = abort_on_file_errors;
        // After a failure the other side may still be sending, and its bytes would otherwise be
        // taken for typed input at the prompt. The first time is therefore ten times longer then.
        DrainInput(s.Failed() ? 500'000 : 50'000, 10 * kSecond);
    });
    OptionFileErrorAbort = abort_on_file_errors;
    if (!s.Failed())
        return;
    // Files completed before the failure stay on the drive, so the message tells how many there
    // are.
    if (s.directory_mode && s.files_done > 0)
        error("$ (files received: %)", s.error_text, s.files_done);
    error("$", s.error_text);
}

void ReceiveProgramText(bool crunch)
{
    const std::span<char> buffer = ProgramReceiveBuffer();
    ZmodemSession& s = NewSession();
    s.program = s.program_end = buffer.data();
    s.program_size = static_cast<int>(buffer.size());
    s.crunch = crunch;
    char* crunch_start = nullptr;
    CrunchData(crunch_start, 0);
    RunSession(s, [&] { Receive(s); });
    if (s.files_done == 0)
        error("Nothing received");
    *s.program_end = 0;
    // Saved variables and the stored program are replaced only after a session that succeeded,
    // since RunSession raises an error for a failed one. SaveProgramToFlash gets no length, so the
    // zero written above marks the end of the text.
    ClearSavedVars();
    SaveProgramToFlash(s.program, true);
}

void SendProgramText()
{
    char comment[kTransferNameSize];
    const std::span<const char> text = ProgramToText(comment);
    ZmodemSession& s = NewSession();
    // The name comment holds the drive too: "A:/games/snake.bas".
    zbasename(s.name, std::strlen(comment) > 2 ? comment + 2 : "FILE.DAT");
    RunSession(s, [&] { Send(s, text.data(), static_cast<uint32_t>(text.size())); });
    Report(s, true);
}

void ReceiveFiles(const char* name)
{
    ZmodemSession& s = NewSession();
    s.fnbr = FindFreeFileNbr();
    s.file_buffer = GetTempArray<uint8_t>(kZmodemFileBufferSize);
    // Only the pointer is kept, so `name` must stay valid until RunSession returns.
    s.destination = name;
    const size_t length = std::strlen(name);
    s.directory_mode = length > 0 && name[length - 1] == '*' &&
                       (length == 1 || name[length - 2] == '/' || name[length - 2] == '\\' || name[length - 2] == ':');
    s.name_offset = s.directory_mode ? static_cast<int>(length - 1) : 0;
    RunSession(s, [&] { Receive(s); });
    Report(s, false);
}

void SendFile(const char* name)
{
    const int fnbr = FindFreeFileNbr();
    const uint32_t size = static_cast<uint32_t>(FileSize(name));
    if (!BasicFileOpen(name, fnbr, FileMode::Input))
        return;
    ZmodemSession& s = NewSession();
    s.fnbr = fnbr;
    // From here on RunSession closes the file, whether the transfer works or fails.
    s.file_open = true;
    zbasename(s.name, name);
    RunSession(s, [&] { Send(s, nullptr, size); });
    Report(s, true);
}

} // namespace

// Without a name the statement transfers the program itself, with a name it transfers files.
void cmd_zmodem()
{
    Text p = cmdline;
    const TransferMode mode = ReadTransferMode(p);
    ClearExternalIO();
    if (AtStatementEnd(p)) {
        // Receiving would replace the program that is running, so the forms without a name work
        // only at the prompt, where CurrentLinePtr is null.
        if (CurrentLinePtr)
            StandardError(Err::InvalidInProgram);
        if (mode == TransferMode::Send)
            SendProgramText();
        else
            ReceiveProgramText(mode == TransferMode::Crunch);
        EndTransferStatement();
    }
    // Crunching applies to program text, so it cannot be combined with a file name.
    if (mode == TransferMode::Crunch)
        error("Invalid command");
    const char* name = getFstring(p);
    if (mode == TransferMode::Send)
        SendFile(name);
    else
        ReceiveFiles(name);
}

} // namespace fw
