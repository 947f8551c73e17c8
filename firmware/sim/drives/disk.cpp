/*
 * Answers calls for disk 0 from one atomic status byte and from whether drive B: has a folder, and
 * hands any other disk number to the firmware's driver. Taking the card out sets both unusable
 * bits at once, while putting it back clears neither: disk_initialize must run again before
 * disk_ioctl reports ready.
 */
#include "firmware/sim/drives/disk.h"

#include "firmware/sim/core_api.h"
#include "firmware/sim/drives/host_folders.h"

namespace fw {

constinit std::atomic<uint8_t> SDCardStat = kDiskNotInitialised | kDiskAbsent;

namespace {

constinit std::atomic<bool> s_sd_in = true;

bool CardIsPresent()
{
    return s_sd_in && hfs_has_folder(HostDrive::B);
}

} // namespace

uint8_t disk_initialize(int disk)
{
    if (disk != kCardDisk)
        return qln_fw_disk_initialize(disk);
    constexpr uint8_t kUnusable = kDiskNotInitialised | kDiskAbsent;
    // The atomic operators yield the new value, so a first call with the card in turns 3 into 0;
    // bit 4 stays as it was.
    return CardIsPresent() ? SDCardStat &= ~kUnusable : SDCardStat |= kUnusable;
}

uint8_t disk_status(int disk)
{
    return disk == kCardDisk ? SDCardStat.load() : qln_fw_disk_status(disk);
}

DRESULT disk_read(int disk, uint8_t* data, uint32_t sector, uint32_t count)
{
    return disk == kCardDisk ? RES_PARERR : qln_fw_disk_read(disk, data, sector, count);
}

DRESULT disk_write(int disk, const uint8_t* data, uint32_t sector, uint32_t count)
{
    return disk == kCardDisk ? RES_PARERR : qln_fw_disk_write(disk, data, sector, count);
}

DRESULT disk_ioctl(int disk, DiskRequest request, void* answer)
{
    if (disk != kCardDisk)
        return qln_fw_disk_ioctl(disk, request, answer);
    return CardIsPresent() && !(SDCardStat & kDiskNotInitialised) ? RES_OK : RES_NOTRDY;
}

} // namespace fw

void qln_sd_card(int inserted)
{
    fw::s_sd_in = inserted != 0;
    if (!inserted)
        fw::SDCardStat |= fw::kDiskNotInitialised | fw::kDiskAbsent;
}
