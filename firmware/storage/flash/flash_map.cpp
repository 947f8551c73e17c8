/*
 * Lays out the flash: fixed pointers into sim_flash for the options, saved variables, slots,
 * library and program, and a region above them whose place can vary. SetFlashMap derives that
 * region from Option, so the options must be loaded first. FlashSizeDetect weighs the size the
 * part claims against reads that look for repeated contents. ImageSlotAddress turns a slot number
 * into an address, in flash for the low numbers and in PSRAM beyond them.
 */
#include "firmware/interpreter/program/flash_map.h"

#include "firmware/interpreter/errors.h"
#include "firmware/sim/runtime/memory.h"
#include "firmware/sim/sdk/flash.h"
#include "firmware/storage/flash/flash_writer.h"
#include "firmware/system/boot/chip.h"
#include "firmware/system/options/option_record.h"

#include <cstring>

namespace fw {

constinit uint8_t* const flash_option_contents = sim_flash + kOptionsOffset;
constinit uint8_t* const SavedVarsFlash = sim_flash + kSavedVarsOffset;
constinit uint8_t* const flash_target_contents = sim_flash + FlashSlotOffset(1);
constinit uint8_t* const flash_libmemory = sim_flash + kLibraryOffset;
constinit uint8_t* const flash_progmemory = sim_flash + kProgramOffset;

constinit bool FixedFlashMap = false;
constinit uint32_t ModBuffStart = 0;
constinit uint32_t ModBuffSize = 0;
constinit uint32_t FlashStoreStart = 0;

namespace {

constexpr uint32_t kMegabyte = 1 << 20;
constexpr uint32_t kLargestFlash = 16 * kMegabyte;
constexpr uint32_t kFixedModBuffStart = 3 * kMegabyte;
static_assert(kFlashTopOffset <= kFixedModBuffStart);

// A part that is smaller than `size` shows its first bytes again there.
bool flash_wraps_at(uint32_t size)
{
    // Two places are compared, 64 bytes each, because a single match could come from areas that
    // merely hold the same bytes, such as erased ones.
    const auto repeats = [size](uint32_t offset) {
        return std::memcmp(sim_flash + offset, sim_flash + offset + size, 64) == 0;
    };
    return repeats(0) && repeats(kOptionsOffset);
}

// The base-2 logarithm of the size that the part claims to have.
int ReadCapacityCode()
{
    constexpr uint8_t kReadJedecId[4] = {0x9F};
    uint8_t reply[4] = {};
    disable_interrupts_zedu();
    flash_do_cmd_cs(kReadJedecId, reply, sizeof reply);
    enable_interrupts_zedu();
    // SPI is full duplex: reply[0] arrives while the command goes out, then come manufacturer,
    // type and capacity.
    return reply[3];
}

} // namespace

uint8_t* FlashAddress(uint32_t offset)
{
    return sim_flash + offset;
}

void SetFlashMap()
{
    FixedFlashMap = kEdition.is_rp2350 && Option.FlashSize >= kLargestFlash;
    if (FixedFlashMap) {
        ModBuffStart = kFixedModBuffStart;
        ModBuffSize = kMegabyte;
    } else {
        ModBuffStart = kFlashTopOffset;
        // modbuffsize counts KiB, so 128 gives 131072 bytes; without a buffer FlashStoreStart
        // equals ModBuffStart.
        ModBuffSize = Option.modbuff ? Option.modbuffsize * 1024 : 0;
    }
    FlashStoreStart = ModBuffStart + ModBuffSize;
}

// Some parts claim more than they hold, so a claim counts only when the addresses wrap where it says they should.
uint32_t FlashSizeDetect()
{
    const int code = ReadCapacityCode();
    if (code >= 24 && !flash_wraps_at(kLargestFlash / 2))
        return kLargestFlash;
    if (code >= 20 && code < 24) {
        // Code 21 claims 2 MiB, which is accepted when the contents repeat at 2 MiB but not
        // already at 1 MiB.
        const uint32_t claimed = 1u << code;
        if (flash_wraps_at(claimed) && (claimed == kMegabyte || !flash_wraps_at(claimed / 2)))
            return claimed;
    }
    // With no credible claim the size doubles from 1 MiB until the contents repeat; 16 MiB is the
    // ceiling and is returned untested.
    uint32_t size = kMegabyte;
    while (size < kLargestFlash && !flash_wraps_at(size))
        size *= 2;
    return size;
}

uint8_t* ImageSlotAddress(int slot)
{
    if (slot < 1 || slot > kEdition.image_slots)
        error("Invalid slot %", slot);
    if (slot <= kFlashSlots)
        return FlashAddress(FlashSlotOffset(slot));
    if (PSRAMsize == 0)
        error("PSRAM not enabled");
    // Slot kFlashSlots + 1 has index 0 here and starts right behind the context area that follows
    // the first PSRAMsize bytes.
    return PointerTo(kPsramBase + PSRAMsize + kPsramContextSize + (slot - kFlashSlots - 1) * kSlotSize);
}

} // namespace fw
