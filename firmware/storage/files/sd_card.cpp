#include "firmware/storage/files/sd_card.h"

#include "firmware/graphics/text/display_console.h"
#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/sim/drives/disk.h"
#include "firmware/sim/drives/fat.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/time/timers.h"
#include "firmware/usb/usb.h"

namespace fw {
namespace {

constexpr uint32_t kRemovalPollMs = 500;

// The host marks the card unmounted the moment that it takes it out, so the poll keeps its own record of whether
// the user has yet to be told.
bool s_card_was_mounted = false;

bool Mount(Drive drive)
{
    CloseFilesOn(drive); // they belong to the card that was there before
    const FRESULT code = f_mount(FilePath(drive).WithDrive());
    if (drive == Drive::B)
        s_card_was_mounted = code == FR_OK;
    if (code == FR_OK)
        ReenterCurrentDirectory(drive);
    else
        ErrorThrow(code);
    return code == FR_OK;
}

} // namespace

bool SDCardHasChipSelect()
{
    return Option.SD_CS != 0 || Option.CombinedCS != 0;
}

bool SDCardConfigured()
{
    return SDCardHasChipSelect() && (Option.SYSTEM_CLK || Option.SD_CLK_PIN) &&
           (Option.SYSTEM_MOSI || Option.SD_MOSI_PIN) && (Option.SYSTEM_MISO || Option.SD_MISO_PIN);
}

bool InitSDCard(Drive drive)
{
    if constexpr (kEdition.has_usb_drive) {
        if (drive == Drive::C)
            return InitUSBDrive();
    }
    if (drive != Drive::B)
        return true;
    if (OptionFileErrorAbort)
        KXerrno = 0;
    if (!SDCardConfigured())
        error("SDcard not configured");
    f_chdrive(FilePath(drive).WithDrive()); // before the mount, whose errors take the volume's wording
    return IsDriveMounted(drive) || Mount(drive);
}

void RequireDrive(Drive drive)
{
    if (!InitSDCard(drive))
        error("SD card not present");
}

bool IsDriveMounted(Drive drive)
{
    if constexpr (kEdition.has_usb_drive) {
        if (drive == Drive::C)
            return IsUsbDriveMounted();
    }
    return drive != Drive::B || !(disk_status(kCardDisk) & kDiskNotInitialised);
}

void CheckSDCard()
{
    diskchecktimer = kRemovalPollMs;
    uint8_t conditions[4];
    if (!s_card_was_mounted || disk_ioctl(kCardDisk, DiskRequest::Ocr, conditions) == RES_OK)
        return;
    s_card_was_mounted = false;
    SDCardStat |= kDiskNotInitialised | kDiskAbsent;
    ShowCursor(false);
    if (!CurrentLinePtr)
        KXPrintString("Warning: SDcard Removed\r\n> ");
}

void NoteDiskActivity()
{
    diskchecktimer = kRemovalPollMs;
}

} // namespace fw
