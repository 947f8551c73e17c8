// FLASH and RAM. The two share most forms, which are written once for either kind of slot.

#include "firmware/graphics/display.h"
#include "firmware/graphics/pictures/slot_pictures.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/heap_layout.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/preparation.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/interpreter/detokeniser.h"
#include "firmware/system/console/listing.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/storage/flash/flash_writer.h"
#include "firmware/storage/programs/program_files.h"
#include "firmware/storage/programs/program_store.h"
#include "firmware/storage/slots/slot.h"
#include "firmware/system/boot/chip.h"
#include "firmware/system/console/console.h"
#include "firmware/system/statement_calls.h"
#include "firmware/system/time/routine_checks.h"
#include "firmware/usb/usb.h"

#include <cstring>

namespace fw {
namespace {

using enum SlotKind;

// RUN and CHAIN pass `lowest` 0 and so may name the program area; the default of 1 keeps it out of
// reach of ERASE, SAVE, LOAD and LIST.
Slot ReadSlot(SlotKind kind, Text text, int lowest = 1)
{
    return {kind, static_cast<int>(getint(text, lowest, Slot::CountOf(kind)))};
}

// CurrentLinePtr is null at the prompt, so a non-null pointer means that a program line is being
// executed.
void RefuseInProgram()
{
    if (CurrentLinePtr)
        StandardError(Err::InvalidInProgram);
}

// The library in RAM gives way to an erasure; the one in flash does not.
void EraseSlot(Slot slot)
{
    // Release comes before the erasure, while the slot can still be recognised as holding the
    // library.
    if (slot.kind() == Ram && slot.HoldsLibrary())
        RamLibRelease();
    slot.Erase();
}

// ERASE ALL
template <SlotKind kind>
void EraseAll(Text)
{
    // The RAM form has no such test, so a running program may clear the RAM slots.
    if (kind == Flash)
        RefuseInProgram();
    // A separate first pass tests all the slots before any is touched, so a refusal at slot 3 does
    // not leave slots 1 and 2 already erased.
    for (int number = 1; number <= Slot::CountOf(kind); ++number)
        Slot(kind, number).RefuseIfRunning();
    for (int number = 1; number <= Slot::CountOf(kind); ++number) {
        // A flash slot with the library is passed over silently here, whereas ERASE n with its
        // number is refused.
        if (const Slot slot(kind, number); kind == Ram || !slot.HoldsLibrary())
            EraseSlot(slot);
    }
}

// ERASE n
template <SlotKind kind>
void EraseOne(Text arguments)
{
    const Slot slot = ReadSlot(kind, arguments);
    if (kind == Flash)
        slot.RefuseIfLibrary();
    slot.RefuseIfRunning();
    EraseSlot(slot);
}

// SAVE n and OVERWRITE n. FLASH takes the program area, RAM the selected program.
template <SlotKind kind, bool overwrite>
void SaveProgram(Text arguments)
{
    if (kind == Flash)
        RefuseInProgram();
    const Slot slot = ReadSlot(kind, arguments);
    // The checks stand before CopyFrom because that replaces the old contents; a refused SAVE
    // leaves the slot as it was.
    slot.CheckWritable(overwrite);
    slot.CopyFrom(kind == Flash ? flash_progmemory : ProgMemory);
}

// LOAD n
template <SlotKind kind>
void LoadProgram(Text arguments)
{
    RefuseInProgram();
    const Slot slot = ReadSlot(kind, arguments);
    slot.RequireProgram();
    if (kind == Flash)
        slot.RefuseIfLibrary();
    // Number 0 is the program area of the same kind, so FLASH LOAD copies within flash and RAM
    // LOAD copies to the program area that belongs to RAM.
    const Slot program_area(kind, 0);
    program_area.CopyFrom(slot.Address());
    if constexpr (kEdition.has_on_screen_keyboard)
        OSK_OnRunStart();
    // Selected after the copy is complete, so RUN and LIST then work on the loaded copy and not on
    // the slot it came from.
    SelectProgram(program_area);
}

// Shared by RUN and CHAIN. Both tests precede SelectProgram, so a refused slot leaves the previous
// selection in force. The slot is run where it lies, without a copy to the program area.
void SelectForRunning(Slot slot)
{
    slot.RefuseIfLibrary();
    slot.RequireProgram();
    if constexpr (kEdition.has_on_screen_keyboard)
        OSK_OnRunStart();
    SelectProgram(slot);
}

// CHAIN n
template <SlotKind kind>
void ChainProgram(Text arguments)
{
    if (!CurrentLinePtr)
        error("Invalid at command prompt");
    SelectForRunning(ReadSlot(kind, arguments, 0));
    // ProgMemory is read after the selection and so means the chained program. If preparation
    // fails, execution goes on in an empty text, which holds no statement.
    nextstmt = PrepareForRun() ? ProgMemory : kEmptyText;
}

// RUN n
template <SlotKind kind>
void RunProgram(Text arguments)
{
    SelectForRunning(ReadSlot(kind, arguments, 0));
    // As in CHAIN, a failed restart must not fall through to the statement behind RUN, which
    // belongs to the program selected before.
    if (!RestartProgram())
        nextstmt = kEmptyText;
}

// A listing spells names out through the selected symbol tables, so those are the slot's for the time being.
template <typename Work>
void WithSymbolsOf(Slot slot, Work work)
{
    // One image serves as the source of both tables while `work` runs.
    SymSetProgram(slot.Address());
    SymSetLibrary(slot.Address());
    work();
    // Nothing was saved beforehand: the normal state is rebuilt from the selected program and from
    // the library, if one is in use.
    SymSetProgram(ProgMemory);
    SymSetLibrary(LibraryInUse() ? LibMemory : nullptr);
}

// With a header line in front, the second llist overwrites `line`, so the description shows the
// first line behind the header. The text is complete once the tables are switched back, hence
// printing can wait until then.
void PrintFirstLine(Slot slot)
{
    ListedLine line;
    WithSymbolsOf(slot, [&] {
        const Text second = llist(line, slot.Address());
        if (HasHeaderLine(slot.Address()))
            llist(line, second);
    });
    KXPrintString(": \"");
    KXPrintString(line.data());
    KXPrintString("\"\r\n");
}

// The size is printed only when Picture() yields a header; other contents end with a bare " in
// use".
void PrintImageSlotHeader(Slot slot)
{
    if (const auto picture = slot.Picture())
        KXPrintf(": image %u x %u", picture->width, picture->height);
    KXPrintString("\r\n");
}

// The tests run from library through blank to program, and what matches none of them is treated as
// a picture. A 320 by 240 picture in flash slot 2 gives " Slot 2 in use: image 320 x 240".
void DescribeSlot(Slot slot)
{
    KXPrintf(slot.kind() == Flash ? " Slot %d" : " RAM Slot %d", slot.number());
    if (slot.HoldsLibrary())
        return KXPrintString(slot.kind() == Flash ? " in use: Library\r\n" : " in use: the RAM library\r\n");
    if (slot.IsBlank())
        return KXPrintString(" available\r\n");
    KXPrintString(" in use");
    slot.HoldsProgram() ? PrintFirstLine(slot) : PrintImageSlotHeader(slot);
}

void ListSlot(Slot slot, const Arguments& args)
{
    const bool all = args.Is(1, "ALL");
    if (slot.kind() == Flash)
        slot.RefuseIfLibrary();
    // The single word allowed behind the slot number is ALL.
    if (args.size() == 2 && !all)
        SyntaxError();
    if (ConsoleRedirect && !all)
        error("ALL needed with #n");
    // A blank slot or a picture lists nothing and raises no error.
    if (!slot.HoldsProgram())
        return;
    // Output that goes to a file leaves the screen alone.
    if (!ConsoleRedirect)
        ClearSlowScreen();
    WithSymbolsOf(slot, [&] { ListProgram(slot.Address(), all); });
}

// FLASH LIST [#file,] [n [, ALL]] and RAM LIST [n [, ALL]]
template <SlotKind kind>
void ListSlots(Text arguments)
{
    // FLASH lets OutputRedirect take the optional #file off the front first, so args[0] is the
    // slot number in both kinds.
    const Arguments args(kind == Flash ? OutputRedirect(arguments) : arguments, 2);
    if (args.size() > 0) {
        ListSlot(ReadSlot(kind, args[0]), args);
    } else {
        for (int number = 1; number <= Slot::CountOf(kind); ++number)
            DescribeSlot({kind, number});
    }
    // Puts later output back on the console; the RAM form never redirects and has nothing to undo.
    if (kind == Flash)
        ConsoleRedirect = 0;
}

// FLASH MODBUFF LOAD file$
void LoadModBuffer(Text arguments)
{
    const int fnbr = OpenOnFreeNumber(getFstring(arguments), FileMode::Input);
    // Flash is erased in whole sectors, so the length is rounded up: with 4096-byte sectors, a
    // file of 5000 bytes takes 8192. The rounded size is what must fit, and it is tested before
    // the erasure.
    const uint32_t rounded = (FileLength(fnbr) + kFlashSectorSize - 1) / kFlashSectorSize * kFlashSectorSize;
    if (rounded > ModBuffSize) {
        FileClose(fnbr);
        error("File too large for modbuffer");
    }
    safe_flash_range_erase(ModBuffStart, rounded);
    // Each page starts as zeros, so a short last page is padded with them. The loop stops at the
    // end of the file, and the pages left in the last sector stay erased.
    for (uint32_t offset = 0; offset < rounded && !FileEOF(fnbr); offset += kFlashPageSize) {
        uint8_t page[kFlashPageSize] = {};
        FileGetData(fnbr, page, sizeof page);
        safe_flash_range_program(ModBuffStart + offset, page, sizeof page);
        routinechecks();
    }
    FileClose(fnbr);
}

// FLASH DISK LOAD n, file$ [, OVERWRITE]
void LoadRawFile(Text arguments)
{
    const auto [number, file_name, overwrite] = ReadSlotFileArguments(arguments, kFlashSlots);
    const Slot slot(Flash, number);
    // Tested before the file is opened, so a refusal leaves no open file behind.
    slot.CheckWritable(overwrite);
    const int fnbr = OpenOnFreeNumber(file_name, FileMode::Input);
    const uint32_t size = FileLength(fnbr);
    // BeginWrite erases the slot, so an oversized file has to be turned away before it.
    if (size > kSlotSize) {
        FileClose(fnbr);
        error("File size % cannot exceed %", size, kSlotSize);
    }
    slot.BeginWrite();
    for (uint32_t copied = 0; copied < size; ++copied)
        FlashWriteByte(FileGetChar(fnbr));
    FlashWriteClose();
    FileClose(fnbr);
}

// RAM FILE LOAD n, file$ [, OVERWRITE]
void LoadProgramFile(Text arguments)
{
    const auto [number, file_name, overwrite] = ReadSlotFileArguments(arguments, kRamSlots);
    const Slot slot(Ram, number);
    slot.CheckWritable(overwrite);
    AppendDefaultExtension(file_name, ".bas");
    const FilePath path = getfullfilename(file_name);
    const int fnbr = OpenOnFreeNumber(path.WithDrive(), FileMode::Input);

    constexpr int kHeaderLineOverhead = 16;
    constexpr int kHeapReserve = 5632;
    // Room for the file, its path and the header line: 1000 bytes with a path of 20 characters
    // need 1036. The sum is 64 bits wide so that a huge file cannot wrap round and pass the test
    // below.
    const int64_t capacity = int64_t{FileLength(fnbr)} + std::strlen(path.c_str()) + kHeaderLineOverhead;
    // Besides the reserve, three bytes for each pixel of screen width must stay free on the heap.
    if (capacity > int64_t{heap_memory_size} - kHeapReserve - 3 * HRes) {
        FileClose(fnbr);
        StandardError(Err::NotEnoughMemory);
    }
    char* text = GetTempArray<char>(capacity);
    ReadProgramText(fnbr, path.WithDrive(), false, text, capacity);
    FileClose(fnbr);
    // The old contents go only after the whole file has been read into the buffer, so an error
    // while reading does not cost the slot its program.
    slot.Erase();
    SaveProgramToRAM(text, false, slot.Address());
}

} // namespace

void cmd_flash()
{
    // ERASE ALL stands before ERASE and LOAD IMAGE before LOAD, so a search from the top meets the
    // longer form first; keep that order when adding forms. UF2 has a null handler in editions
    // without a USB drive.
    static constexpr Subcommand kForms[] = {
        {"ERASE ALL", EraseAll<Flash>}, {"ERASE", EraseOne<Flash>},
        {"LOAD IMAGE", FlashLoadImage}, {"OVERWRITE", SaveProgram<Flash, true>},
        {"LIST", ListSlots<Flash>},     {"MODBUFF LOAD", LoadModBuffer},
        {"DISK LOAD", LoadRawFile},     {"SAVE", SaveProgram<Flash, false>},
        {"LOAD", LoadProgram<Flash>},   {"CHAIN", ChainProgram<Flash>},
        {"RUN", RunProgram<Flash>},     {"UF2", kEdition.has_usb_drive ? FlashUf2 : nullptr},
    };
    DispatchSubcommand(cmdline, kForms);
}

void cmd_psram()
{
    static constexpr Subcommand kForms[] = {
        {"ERASE ALL", EraseAll<Ram>}, {"ERASE", EraseOne<Ram>},       {"OVERWRITE", SaveProgram<Ram, true>},
        {"LIST", ListSlots<Ram>},     {"FILE LOAD", LoadProgramFile}, {"SAVE", SaveProgram<Ram, false>},
        {"LOAD", LoadProgram<Ram>},   {"CHAIN", ChainProgram<Ram>},   {"RUN", RunProgram<Ram>},
    };
    // Tested once for all forms, before any of them works out an address in PSRAM.
    if (PSRAMsize == 0)
        error("PSRAM not enabled");
    DispatchSubcommand(cmdline, kForms);
}

} // namespace fw
