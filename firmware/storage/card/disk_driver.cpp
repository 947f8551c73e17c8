// The firmware's own disk driver: an SD card on the system SPI bus, and in the editions with a USB drive its sectors as
// disk 1. The simulated card is a PC folder and answers for disk 0 itself, so only the requests for other disks
// arrive here (see sim/drives/disk.h).

#include "common/sd/sd_card.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/sim/drives/disk.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/storage/spi/system_spi.h"
#include "firmware/system/options/option_record.h"
#include "firmware/usb/usb.h"

#include <cstring>

namespace fw {
namespace {

class SystemBus final : public common::SdBus {
public:
    void SetFast(bool fast) override
    {
        SD_SPI_SPEED = fast ? Option.SDspeed * 1'000'000 : 0;
        SPISpeedSet(fast ? kSdCardSpeed : kSdCardSlowSpeed);
    }

    // A chip select that is shared with the touch controller floats while neither is selected.
    void SetSelected(bool selected) override
    {
        if (!Option.CombinedCS)
            return gpio_put(GpioOf(Option.SD_CS), !selected);
        gpio_put(GpioOf(Option.TOUCH_CS), false);
        gpio_set_dir(GpioOf(Option.TOUCH_CS), selected);
    }

    uint8_t Exchange(uint8_t byte) override { return xchg_byte(byte); }
    void Pause(int microseconds) override { busy_wait_us_32(microseconds); }
    uint64_t Milliseconds() override { return time_us_64() / 1000; }
};

constinit SystemBus s_bus;
constinit common::SdCard s_card(s_bus);

DRESULT CheckRequest(int disk, uint32_t count = 1)
{
    if (disk != kCardDisk || count == 0)
        return RES_PARERR;
    return SDCardStat & kDiskNotInitialised ? RES_NOTRDY : RES_OK;
}

DRESULT ResultOf(bool success)
{
    return success ? RES_OK : RES_ERROR;
}

DRESULT StoreNumber(std::optional<uint32_t> number, void* answer)
{
    if (number)
        std::memcpy(answer, &*number, sizeof *number);
    return ResultOf(number.has_value());
}

template <size_t size>
std::span<uint8_t, size> BytesAt(void* answer)
{
    return std::span<uint8_t, size>(static_cast<uint8_t*>(answer), size);
}

constexpr bool IsUsbDisk(int disk)
{
    return kEdition.has_usb_drive && disk == kUsbDisk;
}

} // namespace

uint8_t qln_fw_disk_initialize(int disk)
{
    if constexpr (kEdition.has_usb_drive) {
        if (IsUsbDisk(disk))
            return UsbDiskInitialize();
    }
    if (disk == kCardDisk && s_card.Initialise())
        SDCardStat &= ~kDiskNotInitialised;
    return qln_fw_disk_status(disk);
}

uint8_t qln_fw_disk_status(int disk)
{
    if constexpr (kEdition.has_usb_drive) {
        if (IsUsbDisk(disk))
            return UsbDiskStatus();
    }
    return disk == kCardDisk ? SDCardStat.load() : kDiskNotInitialised;
}

DRESULT qln_fw_disk_read(int disk, uint8_t* data, uint32_t sector, uint32_t count)
{
    if constexpr (kEdition.has_usb_drive) {
        if (IsUsbDisk(disk))
            return UsbDiskRead(data, sector, count);
    }
    if (const DRESULT refusal = CheckRequest(disk, count))
        return refusal;
    return ResultOf(s_card.Read(sector, {data, count * kDiskSectorSize}));
}

DRESULT qln_fw_disk_write(int disk, const uint8_t* data, uint32_t sector, uint32_t count)
{
    if constexpr (kEdition.has_usb_drive) {
        if (IsUsbDisk(disk))
            return UsbDiskWrite(data, sector, count);
    }
    if (const DRESULT refusal = CheckRequest(disk, count))
        return refusal;
    if (SDCardStat & kDiskWriteProtected)
        return RES_WRPRT;
    return ResultOf(s_card.Write(sector, {data, count * kDiskSectorSize}));
}

DRESULT qln_fw_disk_ioctl(int disk, DiskRequest request, void* answer)
{
    if constexpr (kEdition.has_usb_drive) {
        if (IsUsbDisk(disk))
            return UsbDiskIoctl(request, answer);
    }
    if (const DRESULT refusal = CheckRequest(disk))
        return refusal;
    switch (request) {
    case DiskRequest::Sync: return ResultOf(s_card.WaitUntilIdle());
    case DiskRequest::SectorCount: return StoreNumber(s_card.SectorCount(), answer);
    case DiskRequest::EraseBlockSize: return StoreNumber(s_card.EraseBlockSectors(), answer);
    case DiskRequest::PowerOff: SDCardStat |= kDiskNotInitialised; return RES_OK;
    case DiskRequest::CardType: BytesAt<1>(answer)[0] = static_cast<uint8_t>(s_card.CardType()); return RES_OK;
    case DiskRequest::Csd: return ResultOf(s_card.ReadCsd(BytesAt<16>(answer)));
    case DiskRequest::Cid: return ResultOf(s_card.ReadCid(BytesAt<16>(answer)));
    case DiskRequest::Ocr: return ResultOf(s_card.ReadOcr(BytesAt<4>(answer)));
    case DiskRequest::SdStatus: return ResultOf(s_card.ReadStatus(BytesAt<64>(answer)));
    }
    return RES_PARERR;
}

} // namespace fw
