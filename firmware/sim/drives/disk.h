// The disks under the FAT volumes. Disk 0 is the simulated card, which is a PC folder and so has no sectors; any other
// number goes to the firmware's own driver.
#pragma once

#include <atomic>
#include <cstdint>

namespace fw {

constexpr int kCardDisk = 0;
constexpr int kUsbDisk = 1; // the USB host's mass-storage drive, C:
constexpr uint32_t kDiskSectorSize = 512;

// The bits of a disk's status. The host's thread sets the first two when it takes the card out.
constexpr uint8_t kDiskNotInitialised = 1;
constexpr uint8_t kDiskAbsent = 2;
constexpr uint8_t kDiskWriteProtected = 4;
extern std::atomic<uint8_t> SDCardStat;

enum DRESULT { RES_OK = 0, RES_ERROR = 1, RES_WRPRT = 2, RES_NOTRDY = 3, RES_PARERR = 4 };

enum class DiskRequest : uint8_t {
    Sync = 0,
    SectorCount = 1,
    EraseBlockSize = 3,
    PowerOff = 5,
    CardType = 10,
    Csd = 11,
    Cid = 12,
    Ocr = 13,
    SdStatus = 14,
};

uint8_t disk_initialize(int disk);
uint8_t disk_status(int disk);
DRESULT disk_read(int disk, uint8_t* data, uint32_t sector, uint32_t count);
DRESULT disk_write(int disk, const uint8_t* data, uint32_t sector, uint32_t count);
DRESULT disk_ioctl(int disk, DiskRequest request, void* answer);

// The firmware's driver: storage/card/disk_driver.cpp.
uint8_t qln_fw_disk_initialize(int disk);
uint8_t qln_fw_disk_status(int disk);
DRESULT qln_fw_disk_read(int disk, uint8_t* data, uint32_t sector, uint32_t count);
DRESULT qln_fw_disk_write(int disk, const uint8_t* data, uint32_t sector, uint32_t count);
DRESULT qln_fw_disk_ioctl(int disk, DiskRequest request, void* answer);

} // namespace fw
