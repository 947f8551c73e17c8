// A USB flash drive as drive C: of the RP2350 editions with USB host: its arrival and departure, and FLASH UF2, which
// copies a firmware file onto a board that waits in boot mode as a USB drive.
#include "firmware/interpreter/basic.h"
#include "firmware/sim/drives/disk.h"
#include "firmware/storage/files/drives.h"
#include "firmware/storage/files/file_errors.h"
#include "firmware/storage/files/open_file.h"
#include "firmware/storage/files/paths.h"
#include "firmware/storage/files/sd_card.h"
#include "firmware/system/console/console.h"
#include "firmware/usb/hid_slots.h"
#include "firmware/usb/usb.h"
#include "firmware/usb/usb_host_stack.h"

namespace fw {

namespace {

// Disk status bits as the file system uses them.
enum DiskStatus : uint8_t { kNotInitialised = 1, kNoDisk = 2 };

constinit bool msc_mounted = false;
constinit uint8_t msc_dev_addr = 0;
constinit uint8_t USBDriveStat = kNotInitialised | kNoDisk;

} // namespace

bool usb_msc_is_mounted()
{
    return msc_mounted;
}

void tuh_msc_mount_cb(uint8_t address)
{
    msc_mounted = true;
    USBDriveStat = uint8_t(USBDriveStat & ~kNoDisk);
    msc_dev_addr = address;
    USBSoundFlag = 1;
    if (AtCommandPrompt()) {
        KXPrintf("USB Flash Drive Connected (addr %d)", address);
        PrintDeviceMessage("");
    }
}

void tuh_msc_umount_cb(uint8_t address)
{
    if (address != msc_dev_addr)
        return;
    msc_mounted = false;
    msc_dev_addr = 0;
    USBDriveStat = kNotInitialised | kNoDisk;
    USBSoundFlag = -1;
    if (AtCommandPrompt())
        PrintDeviceMessage("USB Flash Drive Disconnected");
}

// Every 500 ms: a drive pulled out while it was the current one hands over to A:.
void CheckUsbDrive()
{
    if (msc_mounted || CurrentDrive != Drive::C)
        return;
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
    if (disk_initialize(kUsbDisk) & kDiskNotInitialised) {
        file.Close();
        error("Cannot initialise boot Zedu USB drive");
    }
    if (AtCommandPrompt())
        KXPrintString("Flashing Zedu...\r\n");
    uint32_t sector = 0;
    int code = 0;
    for (;;) {
        uint8_t block[kDiskSectorSize] = {};
        uint32_t count = 0;
        code = file.Read(block, sizeof block, count);
        if (code != 0 || count == 0)
            break;
        if (disk_write(kUsbDisk, block, sector, 1) != RES_OK) {
            file.Close();
            error("USB write failed at sector %", int64_t{sector});
        }
        ++sector;
    }
    file.Close();
    ErrorCheck(code);
    if (AtCommandPrompt())
        KXPrintf("Done - %u sectors written\r\n", static_cast<unsigned>(sector));
}

} // namespace fw
