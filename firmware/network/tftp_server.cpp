// The TFTP server: a PC reads and writes files on drives A: and B: while a program runs, without touching the
// program's drive, error number or error message.

#include "firmware/network/tftp_server.h"

#include "firmware/network/network.h"

#include "firmware/interpreter/errors.h"
#include "firmware/storage/files/file_errors.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/storage/files/sd_card.h"
#include "firmware/system/console/console.h"

#include "lwip/apps/tftp_server.h"
#include "lwip/pbuf.h"

#include <cctype>
#include <cstring>
#include <string_view>

namespace fw {

namespace {

constexpr int kBlock = 512;

int tftp_fnbr = 0;
bool tftp_started = false;
bool transfer_failed = false;
bool transfer_finished = false;

// The program's file and error state, put aside for the length of one file call.
struct TftpGuard {
    bool file_error_abort;
    int fs_error;
    int error_number;
    char message[sizeof KXErrMsg];
};

void tftp_guard_enter(TftpGuard& saved)
{
    saved = {OptionFileErrorAbort, FSerror, KXerrno, {}};
    std::memcpy(saved.message, KXErrMsg, sizeof saved.message);
    KXerrno = 0;
    OptionFileErrorAbort = false;
    KXErrMsg[0] = 0;
}

void tftp_guard_leave(const TftpGuard& saved)
{
    OptionFileErrorAbort = saved.file_error_abort;
    FSerror = saved.fs_error;
    KXerrno = saved.error_number;
    std::memcpy(KXErrMsg, saved.message, sizeof saved.message);
}

template <typename Work>
auto Guarded(Work work)
{
    TftpGuard saved;
    tftp_guard_enter(saved);
    const auto result = work();
    tftp_guard_leave(saved);
    return result;
}

void* tftp_open(const char* name, const char* mode, u8_t write)
{
    const std::string_view requested(name);
    if (requested.size() >= 3 && std::isalpha(static_cast<unsigned char>(requested[0])) && requested[1] == ':' &&
        requested[2] == '/') {
        const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(requested[0])));
        if (drive != 'A' && drive != 'B')
            return nullptr;
        if (drive == 'B' && !SDCardConfigured())
            return nullptr;
    }
    const int fnbr = FindFreeFileNbr();
    const bool opened = Guarded([&] {
        if (!optionsuppressstatus)
            KXPrintf("%s%s%s\r\n", write ? "TFTP request to create " : "TFTP request to read ",
                     std::strcmp(mode, "octet") == 0 ? "binary file : " : "ascii file : ", name);
        const bool ok = BasicFileOpen(requested, fnbr, write ? FileMode::Output : FileMode::Input);
        if (!ok && !optionsuppressstatus)
            KXPrintf("TFTP error: %s\r\n", KXErrMsg[0] ? KXErrMsg : "cannot open the file");
        return ok;
    });
    if (!opened)
        return nullptr;
    tftp_fnbr = fnbr;
    transfer_failed = transfer_finished = false;
    return &tftp_fnbr;
}

void CloseQuietly()
{
    Guarded([] {
        if (tftp_fnbr && IsFileOpen(tftp_fnbr))
            ForceFileClose(tftp_fnbr);
        return 0;
    });
    tftp_fnbr = 0;
}

// lwIP calls this after a failed or abandoned transfer too: only one that reached its last block is complete.
void tftp_close(void*)
{
    CloseQuietly();
    if (optionsuppressstatus)
        return;
    if (transfer_finished && !transfer_failed)
        KXPrintf("TFTP transfer complete\r\n");
    else
        KXPrintf("TFTP Error: transfer not completed\r\n");
}

int tftp_read(void*, void* buffer, int bytes)
{
    const int n = Guarded([&] {
        const uint32_t got = FileGetData(tftp_fnbr, buffer, static_cast<uint32_t>(bytes));
        return KXerrno ? -1 : static_cast<int>(got);
    });
    if (n < 0)
        transfer_failed = true;
    else if (n < kBlock)
        transfer_finished = true;
    return n;
}

int tftp_write(void*, pbuf* p)
{
    const int n = Guarded([&] {
        for (const pbuf* q = p; q; q = q->next)
            FilePutData(q->payload, tftp_fnbr, q->len);
        return KXerrno ? -1 : static_cast<int>(p->tot_len);
    });
    if (n < 0)
        transfer_failed = true;
    else if (p->tot_len < kBlock)
        transfer_finished = true;
    return n;
}

constexpr tftp_context kContext = {tftp_open, tftp_close, tftp_read, tftp_write};

} // namespace

// Once per boot: lwIP's TFTP server keeps its port bound until the next reboot.
void cmd_tftp_server_init()
{
    if (tftp_started)
        return;
    tftp_started = tftp_init(&kContext) == ERR_OK;
}

} // namespace fw
