#include "firmware/storage/files/file_table.h"

#include "firmware/devices/gps/gps_receiver.h"
#include "firmware/devices/serial/serial_ports.h"
#include "firmware/graphics/cleanup.h"
#include "firmware/graphics/memory/frame_buffers.h"
#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/errors.h"
#include "firmware/devices/keyboard/ps2_keyboard.h"
#include "firmware/storage/files/open_file.h"
#include "firmware/storage/files/sd_card.h"
#include "firmware/system/console/console.h"
#include "firmware/system/statement_calls.h"

namespace fw {

int FileCharPos[kMaxOpenFiles + 1];

namespace {

struct FileTableEntry {
    int com_port = 0;
    OpenFile file;
};

// Entry 0 stays free, and stands in for every number that is out of range.
constinit FileTableEntry FileTable[kMaxOpenFiles + 1];

bool IsValidNumber(int fnbr)
{
    return fnbr >= 1 && fnbr <= kMaxOpenFiles;
}

FileTableEntry& Entry(int fnbr)
{
    return FileTable[IsValidNumber(fnbr) ? fnbr : 0];
}

// Runs one transfer on a file whose drive is still there, and reports its code.
template <typename Transfer>
void Perform(int fnbr, Transfer transfer)
{
    OpenFile& file = Entry(fnbr).file;
    if (file.drive() != Drive::A) {
        if (!InitSDCard(file.drive()))
            return;
        NoteDiskActivity();
    }
    ErrorCheck(transfer(file), fnbr);
}

} // namespace

bool IsFileNumberInUse(int fnbr)
{
    return IsFileOpen(fnbr) || ComPortOf(fnbr) != 0;
}

bool IsFileOpen(int fnbr)
{
    return Entry(fnbr).file.IsOpen();
}

std::optional<Drive> DriveOfOpenFile(int fnbr)
{
    return IsFileOpen(fnbr) ? std::optional<Drive>(Entry(fnbr).file.drive()) : std::nullopt;
}

int ComPortOf(int fnbr)
{
    return Entry(fnbr).com_port;
}

int FindFreeFileNbr()
{
    for (int fnbr = kMaxOpenFiles; fnbr >= 1; --fnbr) {
        if (!IsFileNumberInUse(fnbr))
            return fnbr;
    }
    error("Too many files open");
}

bool BasicFileOpen(const FilePath& path, int fnbr, FileMode mode)
{
    if (!IsValidNumber(fnbr))
        StandardError(Err::FileNumber);
    if (IsFileNumberInUse(fnbr))
        error("File number already open");
    if (!InitSDCard(path.drive()))
        return false;
    FileCharPos[fnbr] = 1;
    clearrepeat();
    NoteDiskActivity();
    return ErrorCheck(FileTable[fnbr].file.Open(path, mode), fnbr);
}

bool BasicFileOpen(std::string_view name, int fnbr, FileMode mode)
{
    return BasicFileOpen(getfullfilename(name), fnbr, mode);
}

int OpenOnFreeNumber(std::string_view name, FileMode mode)
{
    const int fnbr = FindFreeFileNbr();
    return BasicFileOpen(name, fnbr, mode) ? fnbr : 0;
}

void AssignComPort(int fnbr, int port)
{
    FileCharPos[fnbr] = 1;
    FileTable[fnbr].com_port = port;
}

void FileClose(int fnbr)
{
    const int code = ForceFileClose(fnbr);
    if (code != 0 || OptionFileErrorAbort)
        ErrorThrow(code);
}

int ForceFileClose(int fnbr)
{
    FileTableEntry& entry = Entry(fnbr);
    if (fnbr == GPSfnbr)
        StopGpsReceiver();
    if (entry.com_port != 0)
        SerialClose(entry.com_port);
    const int code = entry.file.Close();
    entry = {};
    return code;
}

void CloseAllFiles()
{
    closeallsprites();
    closeallstobjects();
    tilemap_closeall();
    ray_close();
    closeall3d();
    closeframe();
    closeframebuffer();
    for (int fnbr = 1; fnbr <= kMaxOpenFiles; ++fnbr)
        ForceFileClose(fnbr);
}

void CloseFilesOn(Drive drive)
{
    for (int fnbr = 1; fnbr <= kMaxOpenFiles; ++fnbr) {
        if (IsFileOpen(fnbr) && FileTable[fnbr].file.drive() == drive)
            ForceFileClose(fnbr);
    }
}

uint8_t FileGetChar(int fnbr)
{
    uint8_t byte = 0;
    FileGetData(fnbr, &byte, 1);
    return byte;
}

uint32_t FileGetData(int fnbr, void* data, uint32_t length)
{
    uint32_t count = 0;
    Perform(fnbr, [&](OpenFile& file) { return file.Read(data, length, count); });
    return count;
}

void FilePutChar(uint8_t byte, int fnbr)
{
    FilePutData(&byte, fnbr, 1);
}

void FilePutData(const void* data, int fnbr, uint32_t length)
{
    Perform(fnbr, [&](OpenFile& file) { return file.Write(data, length); });
}

void FilePutText(std::string_view text, int fnbr)
{
    FilePutData(text.data(), fnbr, text.size());
}

bool FileEOF(int fnbr)
{
    OpenFile& file = Entry(fnbr).file;
    if (file.drive() != Drive::A && !IsDriveMounted(file.drive()))
        Perform(fnbr, [](OpenFile& lost) { return lost.Seek(0); }); // reports what became of the card
    return file.AtEnd();
}

uint32_t FileLength(int fnbr)
{
    return Entry(fnbr).file.Size();
}

uint32_t filegetpos(int fnbr)
{
    return Entry(fnbr).file.Position();
}

void positionfile(int fnbr, uint32_t position)
{
    Perform(fnbr, [&](OpenFile& file) { return file.Seek(position); });
}

void CheckFileNumber(int fnbr)
{
    if (fnbr == 0)
        return;
    if (!IsValidNumber(fnbr))
        StandardError(Err::FileNumber);
    if (!IsFileNumberInUse(fnbr))
        StandardError(Err::FileNotOpen);
}

int KXfgetc(int fnbr)
{
    CheckFileNumber(fnbr);
    if (fnbr == 0)
        return KXgetchar();
    return ComPortOf(fnbr) ? SerialGetchar(ComPortOf(fnbr)) : FileGetChar(fnbr);
}

void KXfputc(uint8_t byte, int fnbr)
{
    const uint8_t string[] = {1, byte};
    KXfputs(string, fnbr);
}

void KXfputs(const uint8_t* basic_string, int fnbr)
{
    CheckFileNumber(fnbr);
    const std::string_view text = StringView(basic_string);
    if (IsFileOpen(fnbr))
        return FilePutText(text, fnbr);
    for (size_t i = 0; i < text.size(); ++i) {
        if (fnbr == 0)
            KXputchar(text[i], i + 1 == text.size());
        else
            SerialPutchar(ComPortOf(fnbr), text[i]);
    }
}

bool KXfeof(int fnbr)
{
    CheckFileNumber(fnbr);
    if (fnbr == 0)
        return kbhitConsole() == 0;
    return ComPortOf(fnbr) ? SerialRxStatus(ComPortOf(fnbr)) == 0 : FileEOF(fnbr);
}

} // namespace fw
