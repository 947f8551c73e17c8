/*
 * Finds, inspects, erases and fills the program slots in flash and RAM through one interface.
 * Address maps a slot to its memory, and the tests of its content read that memory afresh instead
 * of keeping a state. Erase, BeginWrite and CopyFrom don't ask whether the content matters, so
 * CheckWritable has to come before them where a library or running program must survive.
 */
#include "firmware/storage/slots/slot.h"

#include "common/text/ascii.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/storage/flash/flash_writer.h"
#include "firmware/system/options/option_record.h"

#include <algorithm>
#include <cstring>

namespace fw {
namespace {

constexpr uint8_t kLineStart = 1;
constexpr int kEraseSettlingUs = 250'000; // lets the console and the sound run dry before interrupts are masked

bool AllBytesAre(const uint8_t* bytes, uint32_t count, uint8_t value)
{
    return std::all_of(bytes, bytes + count, [value](uint8_t byte) { return byte == value; });
}

} // namespace

// Image numbers count the flash slots first, so kFlashSlots + 1 is RAM slot 1; Address adds the
// same offset back.
Slot Slot::FromImageNumber(int number)
{
    return number <= kFlashSlots ? Slot(SlotKind::Flash, number) : Slot(SlotKind::Ram, number - kFlashSlots);
}

int Slot::CountOf(SlotKind kind)
{
    return kind == SlotKind::Flash ? kFlashSlots : kRamSlots;
}

uint32_t Slot::FlashOffset() const
{
    return number_ == 0 ? kProgramOffset : FlashSlotOffset(number_);
}

uint8_t* Slot::Address() const
{
    return InFlash() ? FlashAddress(FlashOffset()) : ImageSlotAddress(kFlashSlots + number_);
}

bool Slot::IsBlank() const
{
    // Erased flash reads as 0xFF, while Erase clears RAM to 0.
    return AllBytesAre(Address(), kSlotSize, InFlash() ? 0xFF : 0);
}

// A picture whose width ends in the byte 1 begins like a program.
bool Slot::HoldsProgram() const
{
    return *Address() == kLineStart && !Picture();
}

bool Slot::HoldsLibrary() const
{
    if (kind_ == SlotKind::Flash)
        return number_ == kLibrarySlot && Option.LIBRARY_FLASH_SIZE == kSlotSize;
    return number_ == kRamSlots && RamLibMemory;
}

std::optional<SlotPictureHeader> Slot::Picture() const
{
    SlotPictureHeader header;
    std::memcpy(&header, Address(), sizeof header);
    return header.IsValid() ? std::optional(header) : std::nullopt;
}

// A slot with a picture or other data also counts as empty here, since HoldsProgram is false for
// it.
void Slot::RequireProgram() const
{
    if (!HoldsProgram())
        error(kind_ == SlotKind::Flash ? "Flash slot empty" : "RAM slot empty");
}

void Slot::RefuseIfLibrary() const
{
    if (HoldsLibrary())
        error(InFlash() ? "Library is using Slot % " : "RAM slot % holds the library", number_);
}

void Slot::RefuseIfRunning() const
{
    // At the prompt CurrentLinePtr is null, so a slot that is merely selected passes, and Erase
    // then moves the selection away from it.
    if (CurrentLinePtr && ProgMemory == Address())
        error(InFlash() ? "Flash slot % holds the running program" : "RAM slot % holds the running program", number_);
}

void Slot::CheckWritable(bool overwrite) const
{
    RefuseIfLibrary();
    RefuseIfRunning();
    // Looks at the first four bytes only; the full IsBlank test follows after erasing.
    if (!overwrite && !AllBytesAre(Address(), sizeof(uint32_t), InFlash() ? 0xFF : 0))
        error("Already programmed");
}

void Slot::Erase() const
{
    // A program that ran from this slot is still the selected one at the prompt.
    if (number_ != 0 && ProgMemory == Address())
        SelectProgram(Slot(kind_, 0));
    if (InFlash()) {
        WaitForHardware(kEraseSettlingUs);
        safe_flash_range_erase(FlashOffset(), kSlotSize);
    } else {
        std::memset(Address(), 0, kSlotSize);
    }
}

void Slot::BeginWrite() const
{
    // Leaves the write stream open at the start of the slot, once the erase is known to have
    // worked.
    Erase();
    if (!IsBlank())
        error("Flash erase problem");
    if (InFlash())
        FlashWriteInit(FlashOffset());
    else
        MemWriteInit(Address());
}

void Slot::CopyFrom(const uint8_t* image) const
{
    // Copying a slot onto itself must stop here, because Erase would wipe the source before it is
    // read.
    if (image == Address())
        return;
    Erase();
    if (!IsBlank())
        error("Erase error");
    if (InFlash())
        safe_flash_range_program(FlashOffset(), image, kSlotSize);
    else
        std::memcpy(Address(), image, kSlotSize);
}

void SelectProgram(Slot slot)
{
    // These three change together, or FlashLoad and the symbols would describe another program
    // than the one in ProgMemory.
    ProgMemory = slot.Address();
    FlashLoad = slot.number();
    SymSetProgram(ProgMemory);
}

SlotFileArguments ReadSlotFileArguments(Text text, int highest_number)
{
    const Arguments args(text, 3);
    const std::string_view flag = TextView(args[2]);
    const bool overwrite = common::EqualsIgnoringCase(flag, "O") || common::EqualsIgnoringCase(flag, "OVERWRITE");
    // An unknown third argument leaves `overwrite` false, so the size of 3 fails against 2 and is
    // a syntax error.
    if (args.size() != (overwrite ? 3 : 2))
        SyntaxError();
    const int number = args.Int(0, 1, highest_number);
    return {number, args.FileName(1), overwrite};
}

} // namespace fw
