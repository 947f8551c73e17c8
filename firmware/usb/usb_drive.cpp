// A USB flash drive as drive C: of the RP2350 editions with USB host: its arrival and departure, and FLASH UF2, which
// copies a firmware file onto a board that waits in boot mode as a USB drive.
#include "firmware/interpreter/basic.h"
#include "firmware/storage/files/drives.h"
#include "firmware/storage/files/paths.h"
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

// FLASH UF2 file$
void FlashUf2(Text text)
{
    const char* name = getFstring(text);
    const FilePath source = getfullfilename(name);
    if (source.drive() == Drive::C)
        error("Source cannot be the USB (C:) drive");
    if (!usb_msc_is_mounted())
        error("No Zedu in boot mode on USB");
    CopyFile(source, FilePath(Drive::C) / source.Name());
}

} // namespace fw
