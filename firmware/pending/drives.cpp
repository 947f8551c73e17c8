#include "firmware/sim/drives/disk.h"

// clang-format off
namespace fw {
uint8_t qln_fw_disk_initialize(int) { return kDiskNotInitialised; }
uint8_t qln_fw_disk_status(int) { return kDiskNotInitialised; }
DRESULT qln_fw_disk_read(int, uint8_t*, uint32_t, uint32_t) { return RES_PARERR; }
DRESULT qln_fw_disk_write(int, const uint8_t*, uint32_t, uint32_t) { return RES_PARERR; }
DRESULT qln_fw_disk_ioctl(int, DiskRequest, void*) { return RES_PARERR; }
}
