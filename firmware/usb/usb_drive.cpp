// A USB flash drive as drive C: of the RP2350 editions with USB host: mounting its volume, the wording of its errors,
// noticing its removal, and FLASH UF2, which copies a firmware file onto a board that waits in boot mode as a USB
// drive. Its sectors are usb_disk.cpp's.
#include "firmware/interpreter/basic.h"
#include "firmware/sim/drives/disk.h"
#include "firmware/sim/drives/fat.h"
#include "firmware/sim/drives/sector_fat/sector_fat.h"
#include "firmware/storage/files/drives.h"
#include "firmware/storage/files/file_errors.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/storage/files/open_file.h"
#include "firmware/storage/files/paths.h"
#include "firmware/storage/files/sd_card.h"
#include "firmware/system/console/console.h"
#include "firmware/usb/hid_slots.h"
#include "firmware/usb/usb.h"

namespace fw {

namespace {

constexpr int kCardErrors = 2;
constexpr int kUsbErrors = 3;
constexpr int kUsbFileSystem = 2;

// The removal poll's own record, since the drive's status changes the moment that it goes.
constinit bool s_drive_was_mounted = false;

// Every board that waits in boot mode for a UF2 file shows this file; an ordinary flash drive, whose sectors
// FLASH UF2 would overwrite, does not.
constexpr const char* kBootModeMark = "C:/INFO_UF2.TXT";

bool IsBoardInBootMode()
{
    FILINFO info{};
    return IsUsbDriveMounted() && f_stat(kBootModeMark, info) == FR_OK && !info.is_directory;
}

} // namespace

const char* filesystem_drive_prefix(int fs)
{
    return fs == 0 ? "A:" : fs == kUsbFileSystem ? "C:" : "B:";
}

bool IsUsbDriveMounted()
{
    return !(UsbDiskStatus() & kDiskNotInitialised) && sector_fat::IsMounted();
}

bool InitUSBDrive()
{
    if (OptionFileErrorAbort)
        KXerrno = 0;
    const char* volume = filesystem_drive_prefix(kUsbFileSystem);
    f_chdrive(volume);
    if (IsUsbDriveMounted())
        return true;
    CloseFilesOn(Drive::C); // they belong to the drive that was there before
    const FRESULT code = f_mount(volume);
    s_drive_was_mounted = code == FR_OK;
    if (code == FR_OK) {
        ReenterCurrentDirectory(Drive::C);
        return true;
    }
    CurrentDrive = Drive::A;
    ErrorThrow(code); // in the USB wording, since C: is the volume of the operation
    return false;
}

int FatFsErrorType(int fnbr)
{
    if (const std::optional<Drive> drive = DriveOfOpenFile(fnbr); drive && *drive != Drive::A)
        return *drive == Drive::C ? kUsbErrors : kCardErrors;
    return f_getdrive() == kUsbVolume ? kUsbErrors : kCardErrors;
}

// Every 500 ms: a drive pulled out hands C: over to A:.
void CheckUsbDrive()
{
    if (!s_drive_was_mounted || usb_msc_is_mounted())
        return;
    s_drive_was_mounted = false;
    UsbDiskFailed();
    if (CurrentDrive == Drive::C)
        CurrentDrive = Drive::A;
    if (AtCommandPrompt())
        PrintDeviceMessage("Warning: USB Drive Removed");
}

// FLASH UF2 file$: a board in boot mode takes the file as raw sectors from the first on, the last one padded.
void FlashUf2(Text text)
{
    char* name = getFstring(text);
    AppendDefaultExtension(name, ".uf2");
    const FilePath source = getfullfilename(name);
    if (source.drive() == Drive::C)
        error("Source cannot be the USB (C:) drive");
    if (!usb_msc_is_mounted())
        error("No Zedu in boot mode on USB");
    if (!InitSDCard(source.drive()))
        return;

    OpenFile file;
    if (!ErrorCheck(file.Open(source, FileMode::Input)))
        return;
    if ((UsbDiskStatus() & kDiskNotInitialised) && (UsbDiskInitialize() & kDiskNotInitialised)) {
        file.Close();
        error("Cannot initialise boot Zedu USB drive");
    }
    if (!FileTry([] { return InitUSBDrive(); }) || !IsBoardInBootMode()) {
        file.Close();
        error("No Zedu in boot mode on USB");
    }
    CloseFilesOn(Drive::C);
    if (AtCommandPrompt())
        KXPrintString("Flashing Zedu...\r\n");
    uint32_t sector = 0;
    int code = 0;
    bool written = true;
    for (;;) {
        uint8_t block[kDiskSectorSize] = {};
        uint32_t count = 0;
        code = file.Read(block, sizeof block, count);
        if (code != 0 || count == 0)
            break;
        written = UsbDiskWrite(block, sector, 1) == RES_OK;
        if (!written)
            break;
        ++sector;
    }
    file.Close();
    // The volume under C: is overwritten now, so it must be read afresh before it serves again.
    UsbDiskFailed();
    s_drive_was_mounted = false;
    if (!written)
        error("USB write failed at sector %", int64_t{sector});
    ErrorCheck(code);
    if (AtCommandPrompt())
        KXPrintf("Done - %u sectors written\r\n", static_cast<unsigned>(sector));
}

} // namespace fw
