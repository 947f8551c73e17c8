/*
 * Collects bytes into blocks for flash or memory, and erases or programs flash ranges with
 * interrupts masked. FlashWriteInit or MemWriteInit resets the one shared stream, the write calls
 * fill its block, a full block goes out at once, and FlashWriteClose pads and sends the remainder.
 * The mask is one flag with one saved status, shared by the stream and the range calls, so a range
 * call made while a flash stream is open leaves interrupts off.
 */
#include "firmware/storage/flash/flash_writer.h"

#include "firmware/interpreter/errors.h"
#include "firmware/sim/sdk/flash.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/storage/flash/saved_variables.h"
#include "firmware/system/options/option_store.h"
#include "firmware/system/time/timers.h"

#include <cstring>

namespace fw {

constinit volatile bool irqs_off_zedu = false;

namespace {

constexpr uint32_t kMemoryBlockSize = 32;

constinit uint32_t saved_interrupt_status = 0;

struct Stream {
    uint8_t* memory = nullptr; // where it goes, or null for the flash ...
    uint32_t area_offset = 0;  // ... from this offset
    uint32_t count = 0;
    uint8_t block[kFlashPageSize] = {};

    uint32_t BlockSize() const { return memory ? kMemoryBlockSize : kFlashPageSize; }
    // The mask works as a remainder because both block sizes are powers of two: in memory, a count
    // of 70 gives 70 & 31 = 6 bytes waiting.
    uint32_t BlockFill() const { return count & (BlockSize() - 1); }
};
constinit Stream stream;

// Unmasks only if it did the masking itself; otherwise the first page programmed by an open flash
// stream would turn interrupts back on in the middle of that stream.
template <typename Operation>
void WithInterruptsMasked(Operation operation)
{
    const bool was_masked = irqs_off_zedu;
    disable_interrupts_zedu();
    operation();
    if (!was_masked)
        enable_interrupts_zedu();
}

void WriteFullBlock()
{
    // The count already includes the block's last byte: at 64 bytes in memory, the block just
    // filled starts at 32.
    const uint32_t start = stream.count - stream.BlockSize();
    if (stream.memory)
        std::memcpy(stream.memory + start, stream.block, kMemoryBlockSize);
    else
        safe_flash_range_program(stream.area_offset + start, stream.block, kFlashPageSize);
}

void FillBlockWith(uint8_t byte)
{
    while (stream.BlockFill() != 0)
        FlashWriteByte(byte);
}

} // namespace

void disable_interrupts_zedu()
{
    // A nested call that went on would save the masked state as the one to restore, and interrupts
    // would then stay off.
    if (irqs_off_zedu)
        return;
    saved_interrupt_status = save_and_disable_interrupts();
    irqs_off_zedu = true;
}

void enable_interrupts_zedu()
{
    if (!irqs_off_zedu)
        return;
    // The timers catch up while the mask still holds, before interrupt handlers can run again.
    CatchUpTimers();
    irqs_off_zedu = false;
    restore_interrupts(saved_interrupt_status);
}

void safe_flash_range_erase(uint32_t offset, uint32_t count)
{
    WithInterruptsMasked([=] { flash_range_erase(offset, count); });
}

void safe_flash_range_program(uint32_t offset, const void* data, uint32_t count)
{
    WithInterruptsMasked([=] { flash_range_program(offset, data, count); });
}

void FlashWriteInit(uint32_t area_offset)
{
    stream = {.area_offset = area_offset};
    disable_interrupts_zedu();
}

void MemWriteInit(uint8_t* destination)
{
    if (reinterpret_cast<uintptr_t>(destination) % kMemoryBlockSize != 0)
        error("Memory write address");
    stream = {.memory = destination};
}

void FlashWriteByte(uint8_t byte)
{
    stream.block[stream.BlockFill()] = byte;
    ++stream.count;
    if (stream.BlockFill() == 0)
        WriteFullBlock();
}

void FlashWriteBytes(const void* data, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        FlashWriteByte(static_cast<const uint8_t*>(data)[i]);
}

void FlashWriteWord(uint32_t word)
{
    FlashWriteBytes(&word, sizeof word);
}

void FlashWriteAlign()
{
    // On a block boundary no zeros are added. The word then starts a new block, which stays in RAM
    // until later bytes or FlashWriteClose complete it.
    FillBlockWith(0);
    FlashWriteWord(0xFFFFFFFF);
}

void FlashWriteClose()
{
    FillBlockWith(kErasedFlash);
    if (!stream.memory)
        enable_interrupts_zedu();
}

uint32_t FlashWriteCount()
{
    return stream.count;
}

void EraseStoredProgram()
{
    constexpr uint8_t kEmptyProgram[3] = {};
    // Opening the stream first keeps interrupts masked from the erase through to the close; no
    // byte is programmed until the erase is done.
    FlashWriteInit(kProgramOffset);
    safe_flash_range_erase(kProgramOffset, kSlotSize);
    FlashWriteBytes(kEmptyProgram, sizeof kEmptyProgram);
    FlashWriteClose();
}

void EraseFlashLibrary()
{
    safe_flash_range_erase(kLibraryOffset, kSlotSize);
    Option.LIBRARY_FLASH_SIZE = 0;
    Option.LibraryStamp = 0;
    SaveOptions();
}

void ResetAllFlash()
{
    ResetOptions(true);
    ClearSavedVars();
    safe_flash_range_erase(FlashSlotOffset(1), kFlashSlots * kSlotSize);
    EraseStoredProgram();
}

} // namespace fw
