// XMODEM and YMODEM RECEIVE [file$] | SEND [file$] | CRUNCH: without a name the program itself moves.

#include <cstring>

#include "firmware/devices/pins/external_io.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/evaluator.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/storage/files/drives.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/storage/files/sd_card.h"
#include "firmware/storage/flash/saved_variables.h"
#include "firmware/storage/programs/program_store.h"
#include "firmware/storage/transfers/program_transfer.h"
#include "firmware/storage/transfers/transfer_channel.h"
#include "firmware/storage/transfers/transfer_mode.h"
#include "firmware/storage/transfers/xmodem.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

constexpr int32_t kYmodemMinimumKhz = 200'000;

void ReceiveProgram(bool ymodem, bool crunch)
{
    const std::span<char> buffer = ProgramReceiveBuffer();
    RunTransfer([&] {
        if (ymodem)
            ymodemReceive(buffer.data(), static_cast<int>(buffer.size()), 0, crunch);
        else
            xmodemReceive(buffer.data(), static_cast<int>(buffer.size()), 0, crunch);
    });
    ClearSavedVars();
    SaveProgramToFlash(buffer.data(), true);
}

void SendProgram(bool ymodem)
{
    char name[kTransferNameSize];
    const std::span<const char> text = ProgramToText(name);
    // The name comment holds the drive too: "A:/games/snake.bas".
    const char* header_name = std::strlen(name) > 2 ? name + 2 : "FILE.DAT";
    RunTransfer([&] {
        if (ymodem)
            ymodemTransmit(text.data(), 0, header_name, static_cast<int>(text.size()));
        else
            xmodemTransmit(text.data(), 0, static_cast<int>(text.size()));
    });
}

void ReceiveFile(bool ymodem, const char* name, Drive drive)
{
    if (ymodem && drive == Drive::A) // before the file is opened, which would empty it
        error("YMODEM receive not available to A: drive");
    const int fnbr = FindFreeFileNbr();
    if (!BasicFileOpen(name, fnbr, FileMode::Output))
        return;
    RunTransfer([&] {
        if (Option.SerialConsole && drive == Drive::A)
            BeginDirectUartReceive();
        if (ymodem)
            ymodemReceive(nullptr, 0, fnbr, false);
        else
            xmodemReceive(nullptr, 0, fnbr, false);
        EndDirectUartReceive();
        FileClose(fnbr);
    });
}

void SendFile(bool ymodem, const char* name)
{
    const int size = FileSize(name);
    const int fnbr = FindFreeFileNbr();
    if (!BasicFileOpen(name, fnbr, FileMode::Input))
        return;
    RunTransfer([&] {
        if (ymodem)
            ymodemTransmit(nullptr, fnbr, name, size);
        else
            xmodemTransmit(nullptr, fnbr, 0);
        FileClose(fnbr);
    });
}

} // namespace

void cmd_xmodem()
{
    const bool ymodem = cmdtoken != GetCommandValue("XModem");
    if (ymodem && Option.CPU_Speed < kYmodemMinimumKhz)
        error("Minimum CPU speed 200,000KHz for YMODEM");
    ClearExternalIO();
    Text p = cmdline;
    const TransferMode mode = ReadTransferMode(p);

    if (AtStatementEnd(p)) {
        if (CurrentLinePtr)
            StandardError(Err::InvalidInProgram);
        if (mode == TransferMode::Send)
            SendProgram(ymodem);
        else
            ReceiveProgram(ymodem, mode == TransferMode::Crunch);
        EndTransferStatement();
    }

    if (mode == TransferMode::Crunch)
        error("Invalid command");
    const char* name = getFstring(p);
    const Drive drive = drivecheck(name);
    if (!InitSDCard(drive))
        return;
    if (mode == TransferMode::Receive)
        ReceiveFile(ymodem, name, drive);
    else
        SendFile(ymodem, name);
    EndTransferStatement();
}

} // namespace fw
