// The sectors of a USB flash drive, disk 1 under the FAT volume of drive C:: the drive's arrival and departure, and
// its SCSI commands through the host stack. A command completes in a callback from the stack, which runs on the
// firmware thread inside `tuh_task_ext`; every wait here runs the stack and ends at its time limit, so a drive that
// stops answering gives an error and never a hang.
#include "firmware/sim/sdk/time.h"
#include "firmware/system/console/console.h"
#include "firmware/system/time/timers.h"
#include "firmware/usb/hid_slots.h"
#include "firmware/usb/usb.h"
#include "firmware/usb/usb_host_stack.h"

#include <algorithm>
#include <cstring>

namespace fw {
namespace {

constexpr uint8_t kLun = 0;

constexpr int kMountPolls = 50;
constexpr int kMountPollUs = 10'000;
constexpr int kUnitReadyAttempts = 10;
constexpr uint64_t kReadyWaitUs = 1'000'000;
constexpr uint64_t kUnitReadyWaitUs = 3'000'000;
constexpr int kUnitReadyPauseUs = 100'000;

constexpr int kTransferAttempts = 4;
constexpr uint32_t kBlocksPerCommand = 127;
constexpr uint64_t kGroupWaitUs = 10'000'000; // for each started group of 127 blocks
constexpr uint64_t kResubmitPauseUs = 200;

constinit bool msc_mounted = false;
constinit uint8_t msc_dev_addr = 0;
constinit uint8_t USBDriveStat = kDiskNotInitialised | kDiskAbsent;

enum class Direction : uint8_t { Read = 1, Write = 2 };

// A transfer of many blocks as a chain of commands: each completion submits the next.
struct ChainState {
    bool active;
    Direction direction;
    uint8_t* buffer;
    uint32_t next_block;
    uint32_t remaining;
    uint16_t in_flight; // blocks of the command under way
    uint32_t completed; // commands
    bool done;
    bool resubmit; // the stack refused the next command, so the wait loop offers it again
    XferResult result;
};
constinit ChainState msc_chain_state{};

// A single command: TEST UNIT READY.
constinit bool msc_transfer_complete = false;
constinit XferResult msc_transfer_result = XferResult::Success;

bool msc_complete_cb(uint8_t address, XferResult result, uintptr_t user_data);

bool SubmitNext()
{
    ChainState& chain = msc_chain_state;
    const auto count = static_cast<uint16_t>(std::min(chain.remaining, kBlocksPerCommand));
    const bool accepted =
        chain.direction == Direction::Read
            ? tuh_msc_read10(msc_dev_addr, kLun, chain.buffer, chain.next_block, count, msc_complete_cb, 0)
            : tuh_msc_write10(msc_dev_addr, kLun, chain.buffer, chain.next_block, count, msc_complete_cb, 0);
    if (accepted)
        chain.in_flight = count;
    return accepted;
}

bool msc_complete_cb(uint8_t, XferResult result, uintptr_t)
{
    ChainState& chain = msc_chain_state;
    if (!chain.active) {
        msc_transfer_result = result;
        msc_transfer_complete = true;
        return true;
    }
    if (result != XferResult::Success) {
        chain.result = result;
        chain.done = true;
        return true;
    }
    ++chain.completed;
    chain.buffer += chain.in_flight * kDiskSectorSize;
    chain.next_block += chain.in_flight;
    chain.remaining -= chain.in_flight;
    chain.in_flight = 0;
    if (chain.remaining == 0) {
        chain.result = XferResult::Success;
        chain.done = true;
    } else if (!SubmitNext()) {
        chain.resubmit = true;
    }
    return true;
}

// Runs the host stack until `done` holds or the time is up.
template <typename Condition>
bool RunStackUntil(Condition done, uint64_t limit_us)
{
    const uint64_t until = time_us_64() + limit_us;
    while (!done()) {
        if (time_us_64() >= until)
            return false;
        RunUsbHostStack();
    }
    return true;
}

bool WaitUntilReady()
{
    return RunStackUntil([] { return msc_mounted && tuh_msc_ready(msc_dev_addr); }, kReadyWaitUs);
}

bool UnitIsReady()
{
    msc_transfer_complete = false;
    if (!tuh_msc_test_unit_ready(msc_dev_addr, kLun, msc_complete_cb, 0))
        return false;
    return RunStackUntil([] { return msc_transfer_complete; }, kUnitReadyWaitUs) &&
           msc_transfer_result == XferResult::Success;
}

bool RunChain(Direction direction, uint8_t* data, uint32_t sector, uint32_t count)
{
    ChainState& chain = msc_chain_state;
    chain.direction = direction;
    chain.buffer = data;
    chain.next_block = sector;
    chain.remaining = count;
    chain.in_flight = 0;
    chain.completed = 0;
    chain.done = false;
    chain.resubmit = false;
    chain.result = XferResult::Failed;
    chain.active = true;
    if (!SubmitNext())
        chain.resubmit = true;

    const uint32_t groups = (count + kBlocksPerCommand - 1) / kBlocksPerCommand;
    const uint64_t until = time_us_64() + groups * kGroupWaitUs;
    uint64_t refused_at = time_us_64();
    while (!chain.done && msc_mounted && time_us_64() < until) {
        RunUsbHostStack();
        if (chain.resubmit && time_us_64() - refused_at >= kResubmitPauseUs) {
            chain.resubmit = !SubmitNext();
            refused_at = time_us_64();
        }
    }
    chain.active = false; // an abandoned chain submits nothing more
    return chain.done && chain.result == XferResult::Success;
}

DRESULT Transfer(Direction direction, uint8_t* data, uint32_t sector, uint32_t count)
{
    if (count == 0)
        return RES_PARERR;
    if (USBDriveStat & kDiskNotInitialised)
        return RES_NOTRDY;
    for (int attempt = 0; attempt < kTransferAttempts && msc_mounted; ++attempt) {
        if (WaitUntilReady() && RunChain(direction, data, sector, count))
            return RES_OK;
    }
    return RES_ERROR;
}

} // namespace

bool usb_msc_is_mounted()
{
    return msc_mounted;
}

void tuh_msc_mount_cb(uint8_t address)
{
    msc_mounted = true;
    USBDriveStat = uint8_t(USBDriveStat & ~kDiskAbsent);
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
    USBDriveStat = kDiskNotInitialised | kDiskAbsent;
    USBSoundFlag = -1;
    if (AtCommandPrompt())
        PrintDeviceMessage("USB Flash Drive Disconnected");
}

uint8_t UsbDiskInitialize()
{
    for (int poll = 0; poll < kMountPolls && !msc_mounted; ++poll) {
        RunUsbHostStack();
        uSec(kMountPollUs);
    }
    if (!msc_mounted)
        return USBDriveStat;

    bool ready = false;
    for (int attempt = 0; attempt < kUnitReadyAttempts && !ready && msc_mounted; ++attempt) {
        ready = WaitUntilReady() && UnitIsReady();
        if (!ready)
            uSec(kUnitReadyPauseUs);
    }
    USBDriveStat |= kDiskNotInitialised;
    if (!ready)
        return USBDriveStat;
    const uint32_t block_size = tuh_msc_get_block_size(msc_dev_addr, kLun);
    if (block_size != kDiskSectorSize) {
        if (AtCommandPrompt())
            KXPrintf("USB drive block size %u not supported (need 512)\r\n> ", static_cast<unsigned>(block_size));
        return USBDriveStat;
    }
    USBDriveStat &= uint8_t(~(kDiskNotInitialised | kDiskAbsent));
    return USBDriveStat;
}

uint8_t UsbDiskStatus()
{
    return USBDriveStat;
}

void UsbDiskFailed()
{
    USBDriveStat |= kDiskNotInitialised;
}

DRESULT UsbDiskRead(uint8_t* data, uint32_t sector, uint32_t count)
{
    return Transfer(Direction::Read, data, sector, count);
}

// The stack only reads from the buffer of a write.
DRESULT UsbDiskWrite(const uint8_t* data, uint32_t sector, uint32_t count)
{
    return Transfer(Direction::Write, const_cast<uint8_t*>(data), sector, count);
}

DRESULT UsbDiskIoctl(DiskRequest request, void* answer)
{
    if (USBDriveStat & kDiskNotInitialised)
        return RES_NOTRDY;
    switch (request) {
    case DiskRequest::Sync: return RES_OK; // every write has completed when it returns
    case DiskRequest::SectorCount: {
        const uint32_t blocks = tuh_msc_get_block_count(msc_dev_addr, kLun);
        std::memcpy(answer, &blocks, sizeof blocks);
        return RES_OK;
    }
    case DiskRequest::EraseBlockSize: {
        const uint32_t one = 1;
        std::memcpy(answer, &one, sizeof one);
        return RES_OK;
    }
    default: return RES_PARERR;
    }
}

} // namespace fw
