// The LIBRARY statement. The library holds routines, fonts and DATA that every program can use, and its own statements
// run before each program. It takes the place of flash slot 3, or of the last RAM slot.

#include <algorithm>
#include <cstring>
#include <span>

#include "common/text/ascii.h"
#include "firmware/editions/edition.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/preparation.h"
#include "firmware/interpreter/program/run_state.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/storage/files/drives.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/storage/files/paths.h"
#include "firmware/interpreter/program/flash_map.h"
#include "firmware/storage/programs/library_builder.h"
#include "firmware/storage/programs/library_source.h"
#include "firmware/storage/programs/program_files.h"
#include "firmware/storage/programs/program_store.h"
#include "firmware/system/console/console.h"
#include "firmware/system/console/listing.h"
#include "firmware/system/options/option_forms.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/statement_calls.h"

namespace fw {
namespace {

constexpr int kRamLibrarySlot = kFlashSlots + kRamSlots;
constexpr int kBuildReserve = 3072;

// The last bytes of a RAM slot that holds a library.
struct RamLibraryStamp {
    static constexpr uint32_t kMagic = 0x32494C52; // "RLI2"

    uint32_t magic;
    uint32_t hash;
};

void RequirePrompt()
{
    if (CurrentLinePtr)
        StandardError(Err::InvalidInProgram);
}

void RequireLibrarySlotFree()
{
    if (!FlashLibraryStored() && *reinterpret_cast<const uint32_t*>(flash_libmemory) != kImageMarker)
        error("Flash Slot % already in use", kLibrarySlot);
}

// LIBRARY SAVE
void LibrarySave(Text rest)
{
    RequirePrompt();
    checkend(rest);
    if (*ProgMemory != kLineStart)
        return;
    RequireLibrarySlotFree();
    ClearRuntime(true);
    const std::span<char> buffer = TakeTextBuffer(kBuildReserve);
    const auto image = BuildExtendedLibrary({reinterpret_cast<uint8_t*>(buffer.data()), buffer.size()});
    if (image.front() == kLineStart) // a program of nothing but comments makes no library
        StoreLibraryImage(image);

    StartNewLine();
    KXPrintf("Library Saved %zu bytes\r\n", image.size());
    cmdline = kEmptyText;
    cmd_new();
}

struct LoadRequest {
    FilePath files[kMaxLibraryFiles];
    size_t file_count = 0;
    bool to_ram = false;
    bool overwrite = false;

    explicit LoadRequest(Text text)
    {
        const Arguments args(text, kMaxLibraryFiles + 2);
        if (args.items() % 2 == 0)
            SyntaxError();
        for (int i = 0; i < args.size(); ++i) {
            if (common::EqualsIgnoringCase(TextView(args[i]), "O") || args.Is(i, "OVERWRITE"))
                overwrite = true;
            else if (kEdition.has_psram && args.Is(i, "RAM"))
                to_ram = true;
            else if (file_count == kMaxLibraryFiles)
                error("No more than % files", kMaxLibraryFiles);
            else
                files[file_count++] = PathWithExtension(args.FileName(i));
        }
        if (file_count == 0)
            SyntaxError();
    }

    std::span<const FilePath> Files() const { return {files, file_count}; }
};

// Loading restarts the program, so nothing may have run before it.
void RequireFirstStatement()
{
    for (StatementWalker walker(ProgMemory); walker.Next() && walker.statement() != CmdTokenPtr;) {
        const Text statement = walker.statement();
        if (!AtStatementEnd(statement) && walker.command() != cmdREM && !SymIsOffStatement(statement))
            error("Must be the first statement in the program");
    }
}

void ConfirmReplacement()
{
    KXPrintString("\r\nThis replaces the library already in flash - are you sure (Y/N) ? ");
    const int key = KXgetchar();
    KXputchar(key);
    KXPrintString("\r\n");
    if (common::ToUpper(key) != 'Y')
        error("Library not replaced");
}

// Both return whether the library that is to be used has changed.
bool LoadIntoFlash(const LoadRequest& request)
{
    RequireLibrarySlotFree();
    const auto source = FileLoadLibrary(request.Files(), FlashLibraryStored() ? Option.LibraryStamp : 0);
    if (!source)
        return false;
    if (FlashLibraryStored() && !request.overwrite)
        ConfirmReplacement();
    SaveLibraryImage(*source, nullptr);
    return true;
}

bool LoadIntoRam(const LoadRequest& request, uint8_t* slot)
{
    if (slot == ProgMemory)
        error("RAM slot % holds the running program", kRamSlots);
    auto& stamp = *reinterpret_cast<RamLibraryStamp*>(slot + kSlotSize - sizeof(RamLibraryStamp));
    const bool stamped = stamp.magic == RamLibraryStamp::kMagic;
    const auto source = FileLoadLibrary(request.Files(), stamped ? stamp.hash : 0);
    if (!source)
        return stamped && RamLibMemory != slot;
    SaveLibraryImage(*source, slot);
    stamp = {RamLibraryStamp::kMagic, source->hash};
    return true;
}

// LIBRARY LOAD file$ [, file$ ...] [, RAM] [, OVERWRITE]
// In a program it starts the run afresh with the new library, and then finds nothing to do the second time.
void LibraryLoad(Text arguments)
{
    const LoadRequest request(arguments);
    const bool in_program = CurrentLinePtr != nullptr;
    if (in_program)
        RequireFirstStatement();
    uint8_t* ram_slot = request.to_ram ? ImageSlotAddress(kRamLibrarySlot) : nullptr;
    if (!(ram_slot ? LoadIntoRam(request, ram_slot) : LoadIntoFlash(request)))
        return;

    if (in_program) {
        const auto command_line = std::to_array(cmdlinebuff);
        ClearRuntime(true);
        std::ranges::copy(command_line, cmdlinebuff);
    }
    if (ram_slot)
        LibMemory = RamLibMemory = ram_slot;
    const bool valid = PrepareForRun();
    if (in_program && valid)
        ExecuteProgram(LibMemory);
    if (in_program)
        nextstmt = valid ? ProgMemory : kEmptyText;
}

// LIBRARY DELETE
void LibraryDelete(Text)
{
    RequirePrompt();
    if (!FlashLibraryStored())
        return;
    EraseStoredLibrary();
    PrepareProgram(false);
}

// LIBRARY LIST [ALL [#n]]
void LibraryList(Text arguments)
{
    RequirePrompt();
    const Text after_all = checkstring(arguments, "ALL");
    checkend(after_all ? OutputRedirect(after_all) : arguments);
    if (LibraryInUse())
        ListProgram(LibMemory, after_all != nullptr);
    ConsoleRedirect = 0;
}

FilePath LibraryFilePath(Text arguments)
{
    RequirePrompt();
    const Arguments args(arguments, 1);
    return PathWithExtension(args.FileName(0), ".lib");
}

// LIBRARY DISK SAVE file$
void LibraryDiskSave(Text arguments)
{
    const FilePath path = LibraryFilePath(arguments);
    if (!LibraryInUse())
        error("No library to store");
    const ImageParts parts = SplitImage(LibMemory);
    if (!parts.intact)
        error("No library to store");
    if (const int fnbr = OpenOnFreeNumber(path.WithDrive(), FileMode::Output)) {
        FilePutData(LibMemory, fnbr, parts.records.data() + parts.records.size() - LibMemory);
        FileClose(fnbr);
    }
}

// LIBRARY DISK LOAD file$
void LibraryDiskLoad(Text arguments)
{
    const FilePath path = LibraryFilePath(arguments);
    RequireLibrarySlotFree();
    const uint32_t size = std::max(FileSize(path.WithDrive()), 0);
    if (size > kSlotSize)
        error("File size % should be % or less", size, kSlotSize);

    // The file leaves the last marker to the erased flash behind it.
    const uint32_t padded = std::min<uint32_t>(size + 2 * sizeof kImageMarker, kSlotSize);
    auto* image = static_cast<uint8_t*>(std::memset(GetTempMainMemory(padded), kErasedByte, padded));
    const int fnbr = OpenOnFreeNumber(path.WithDrive(), FileMode::Input);
    if (fnbr == 0)
        return;
    FileGetData(fnbr, image, size);
    FileClose(fnbr);

    const ImageParts parts = SplitImage(image, padded);
    if (!LibraryImageValid(image, padded) || parts.records.data() + parts.records.size() > image + size)
        error("Invalid library file");
    StoreLibraryImage({image, size});
    PrepareProgram(false);
}

} // namespace

void cmd_library()
{
    static constexpr Subcommand kForms[] = {
        {"SAVE", LibrarySave}, {"LOAD", LibraryLoad},          {"DELETE", LibraryDelete},
        {"LIST", LibraryList}, {"DISK SAVE", LibraryDiskSave}, {"DISK LOAD", LibraryDiskLoad},
    };
    DispatchSubcommand(cmdline, kForms);
}

} // namespace fw
