// KX.INFO about the drives and their files.

#include "common/time/fat_time.h"
#include "firmware/storage/files/drives.h"
#include "firmware/storage/files/file_errors.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/storage/files/sd_card.h"
#include "firmware/system/info/info_tables.h"

#include <cstdio>

namespace fw {

namespace {

void BootCount(Text /*text*/)
{
    uint32_t count = 0;
    const int fnbr = OpenOnFreeNumber("A:/bootcount", FileMode::Input);
    FileGetData(fnbr, &count, sizeof count);
    ForceFileClose(fnbr);
    ReturnInteger(count);
}

void DriveName(Text /*text*/)
{
    const char name[] = {DriveLetter(CurrentDrive), ':', 0};
    ReturnString(name);
}

template <uint64_t (*kMeasure)(Drive)>
void DriveFigure(Text /*text*/)
{
    RequireDrive(CurrentDrive);
    ReturnInteger(kMeasure(CurrentDrive));
}

// -1 for a directory.
void FileExists(Text text)
{
    const char* name = getFstring(text);
    const int file = ExistsFile(name);
    ReturnInteger(file ? file : -ExistsDir(name));
}

void Modified(Text text)
{
    const FilePath path = getfullfilename(getFstring(text));
    if (!InitSDCard(path.drive()))
        return ReturnInteger(-1);
    DirectoryEntry entry = {};
    ErrorCheck(StatPath(path, entry));
    const common::CivilTime time = common::UnpackFatTime(entry.fat_time);
    char stamp[80];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", int(time.year), time.month, time.day, time.hour,
                  time.minute, time.second);
    ReturnString(stamp);
}

void ReturnDriveState(Drive drive, bool configured)
{
    if (!configured)
        return ReturnString("Not Configured");
    ReturnString(FileTry([drive] { return InitSDCard(drive); }) ? "Ready" : "Not present");
}

constexpr Subcommand kRows[] = {
    {"BOOT COUNT", BootCount},
    {"DISK SIZE", DriveFigure<DriveSize>},
    {"DRIVE", DriveName},
    {"EXISTS DIR", [](Text name) { ReturnInteger(ExistsDir(getFstring(name)) > 0); }},
    {"EXISTS FILE", FileExists},
    {"FILESIZE", [](Text name) { ReturnInteger(FileSize(getFstring(name))); }},
    {"FREE SPACE", DriveFigure<DriveFreeBytes>},
    {"MODIFIED", Modified},
    {"SDCARD", [](Text) { ReturnDriveState(Drive::B, SDCardHasChipSelect()); }},
    {"USBDRIVE", [](Text) { ReturnDriveState(Drive::C, kEdition.has_usb_drive); }},
};

} // namespace

constinit const InfoTable kFileInfo = kRows;

} // namespace fw
