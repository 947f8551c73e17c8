// LOAD and SAVE.

#include "firmware/storage/programs/program_files.h"
#include "firmware/interpreter/heap_layout.h"
#include "firmware/system/statement_calls.h"
#include "firmware/usb/usb.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string_view>
#include <utility>

#include "common/text/ascii.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/pictures/picture_statements.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/preparation.h"
#include "firmware/interpreter/program/run_state.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/runtime/memory.h"
#include "firmware/sound/sound.h"
#include "firmware/interpreter/detokeniser.h"
#include "firmware/storage/files/drives.h"
#include "firmware/storage/files/file_errors.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/storage/files/paths.h"
#include "firmware/interpreter/program/flash_map.h"
#include "firmware/storage/flash/saved_variables.h"
#include "firmware/storage/programs/program_store.h"
#include "firmware/storage/programs/program_text_buffer.h"
#include "firmware/system/boot/chip.h"
#include "firmware/system/boot/restart.h"
#include "firmware/system/options/option_record.h"
#include "platform/files.h"

namespace fw {
namespace {

constexpr int kLoadReserve = 5632;


// The bytes from an address to the end of the writable memory that holds it.
size_t WritableBytesFrom(uintptr_t address)
{
    const std::pair<uintptr_t, size_t> regions[] = {
        {AddressOf(AllMemory), sizeof AllMemory},
        {kSramBase, kSramSize},
        {kPsramCachedBase, PSRAMsize != 0 ? kPsramPartSize : 0},
        {kPsramUncachedBase, PSRAMsize != 0 ? kPsramPartSize : 0},
        {AddressOf(host_frame_buffers()), kFrameMemoryWords * sizeof(uint32_t)},
    };
    for (const auto& [start, size] : regions) {
        if (address - start < size)
            return size - (address - start);
    }
    return 0;
}

Arguments ExactArguments(Text text, int count)
{
    Arguments args(text, count);
    if (args.items() != 2 * count - 1)
        SyntaxError();
    return args;
}

// LOAD CONTEXT [KEEP]
void LoadContext(Text arguments)
{
    RestoreContext(checkstring(arguments, "KEEP") != nullptr);
}

// LOAD DATA file$, address
void LoadData(Text arguments)
{
    const Arguments args = ExactArguments(arguments, 2);
    const char* name = args.FileName(0);
    const uint32_t address = args.Int(1);
    const int fnbr = OpenOnFreeNumber(name, FileMode::Input);
    if (fnbr == 0)
        return;
    const uint32_t length = FileLength(fnbr);
    const uint32_t room = WritableBytesFrom(address);
    FileGetData(fnbr, PointerTo(address), std::min(length, room));
    FileClose(fnbr);
    if (length > room)
        StandardError(Err::NotEnoughMemory);
}

bool IsLetterFlag(Text argument, char letter)
{
    return common::ToUpper(argument[0]) == letter && argument[1] == 0;
}

// What LOAD does once the program is stored.
void AfterLoad(bool run)
{
    nextstmt = InImage(flash_progmemory, nextstmt) ? kEmptyText : nextstmt;
    if (run && *ProgMemory == kLineStart) {
        WatchdogSet = false;
        RestartProgram();
    } else {
        PrepareProgram(false); // the rest of the command line may call its SUBs
    }
}

// LOAD file$ [, R] [, C]
void LoadProgram()
{
    const Arguments args(cmdline, 3);
    if (args.items() % 2 == 0)
        SyntaxError();
    CloseAudio(true);
    bool run = false;
    bool crunch = false;
    for (int i = 1; i < args.size(); ++i) {
        if (!IsLetterFlag(args[i], 'R') && !IsLetterFlag(args[i], 'C'))
            SyntaxError();
        (IsLetterFlag(args[i], 'R') ? run : crunch) = true;
    }
    if (!run && CurrentLinePtr)
        StandardError(Err::InvalidInProgram);

    const int font = PromptFont;
    const bool loaded = FileLoadProgram(args.FileName(0), false, crunch);
    RestoreFontAfterLoad(font);
    if (loaded)
        AfterLoad(run);
}

// SAVE PERSISTENT value
void SavePersistent(Text value)
{
    _persistent = getinteger(value);
}

// SAVE CONTEXT [CLEAR]
void SaveContextForm(Text arguments)
{
    const bool clear = checkstring(arguments, "CLEAR");
    SaveContext();
    if (clear)
        ClearVars(0, false); // the context still refers to what lies in PSRAM
}

// SAVE DATA file$, address, length
void SaveData(Text arguments)
{
    const Arguments args = ExactArguments(arguments, 3);
    const char* name = args.FileName(0);
    const uint32_t address = args.Int(1);
    const int length = args.Int(2, 1, INT32_MAX);
    if (const int fnbr = OpenOnFreeNumber(name, FileMode::Output)) {
        FilePutData(PointerTo(address), fnbr, length);
        FileClose(fnbr);
    }
}

void WriteListing(int fnbr)
{
    Text line = ProgMemory;
    while (HasHeaderLine(line))
        line = NextLine(line);
    for (ListedLine listed; *line == kLineStart;) {
        line = llist(listed, line);
        FilePutText(listed.data(), fnbr);
        FilePutText("\r\n", fnbr);
    }
}

// Whether the file, if it exists, could be written. Raises what opening it for writing would raise.
bool IsWritable(const FilePath& path)
{
    DirectoryEntry existing;
    if (StatPath(path, existing) != 0)
        return true;
    const int fnbr = OpenOnFreeNumber(path.WithDrive(), FileMode::Append);
    if (fnbr != 0)
        FileClose(fnbr);
    return fnbr != 0;
}

// Written beside the target, whose place the whole file then takes. It has the name of the desktop program's own
// temporary files, so that one which a kill has left behind is cleared away when the desktop program next starts.
FilePath SavingPathFor(const FilePath& target)
{
    const FilePath folder = target.Parent();
    char name[64];
    return platform::NameTemporaryFile(name) && folder.CanAppend(name) ? folder / name : target;
}

// SAVE file$
//
// The listing goes to a file beside the target and then takes its place, so that a full drive, a kill or a reset
// leaves either the old file or the new one. A path too long for the name beside it is written in place.
void SaveProgram()
{
    const FilePath target = PathWithExtension(getFstring(cmdline));
    if (!IsWritable(target))
        return;
    const FilePath saving = SavingPathFor(target);
    const int fnbr = OpenOnFreeNumber(saving.WithDrive(), FileMode::Output);
    if (fnbr == 0)
        return;
    FSerror = 0;
    const bool written = FileTry([fnbr] {
        WriteListing(fnbr);
        if (!IsFileOpen(fnbr))
            return false; // file errors do not abort, and one closed it
        FileClose(fnbr);
        return FSerror == 0;
    });
    if (!written) {
        const int code = FSerror;
        char message[kErrorMessageSize];
        std::snprintf(message, sizeof message, "%s", KXErrMsg);
        if (!(saving == target))
            RemovePath(saving);
        if (code == 0)
            error("$", message);
        std::snprintf(message, sizeof message, "Disk full: %s is unchanged", target.WithDrive());
        return ErrorThrow(code, message);
    }
    if (saving == target)
        return;
    if (const int code = ReplaceFile(saving, target)) {
        RemovePath(saving);
        ErrorThrow(code);
    }
}

} // namespace

FilePath PathWithExtension(std::string_view name, const char* extension)
{
    char complete[kStringSize + 8];
    *std::ranges::copy(name.substr(0, kMaxStringLength), complete).out = 0;
    AppendDefaultExtension(complete, extension);
    return getfullfilename(complete);
}

std::span<char> TakeTextBuffer(int reserve)
{
    HeapReleaseForBuffer();
    const size_t size = heap_memory_size - reserve - 3 * HRes;
    return {GetTempArray<char>(size), size};
}

void ReadProgramText(int file_number, std::string_view full_name, bool crunch, char* text, int capacity)
{
    ProgramTextBuffer buffer(std::span(text, capacity), crunch);
    buffer.AppendHeader(full_name);
    uint8_t block[512];
    while (const uint32_t count = FileGetData(file_number, block, sizeof block)) {
        for (const uint8_t byte : std::span(block, count))
            buffer.Receive(byte & 0x7F);
    }
}

bool ProgramFileOpens(std::string_view name)
{
    const int fnbr = OpenOnFreeNumber(PathWithExtension(name).WithDrive(), FileMode::Input);
    if (fnbr != 0)
        ForceFileClose(fnbr);
    return fnbr != 0;
}

bool FileLoadProgram(std::string_view name, bool chain, bool crunch)
{
    if constexpr (kEdition.has_on_screen_keyboard)
        OSK_OnRunStart();
    const FilePath path = PathWithExtension(name); // the name may lie on the heap
    const int font = gui_font;
    if (chain) {
        ProgMemory = flash_progmemory;
        ClearRuntime(false);
    } else {
        ClearProgram(true);
    }
    TraceOn = false;
    ForgetProgramFonts();
    RestoreFontAfterLoad(font);

    const int fnbr = OpenOnFreeNumber(path.WithDrive(), FileMode::Input);
    if (fnbr == 0)
        return false;
    const std::span<char> text = TakeTextBuffer(kLoadReserve);
    ReadProgramText(fnbr, path.WithDrive(), crunch, text.data(), text.size());
    FileClose(fnbr);

    ClearSavedVars();
    SaveProgramToFlash(text.data(), false);
    ClearSpecificTempMemory(text.data());
    FlashLoad = 0;
    return true;
}

void RestoreFontAfterLoad(int font_code)
{
    if (!FontTable[FontNumberOf(font_code) - 1])
        font_code = FontTable[FontNumberOf(Option.DefaultFont) - 1] ? Option.DefaultFont : FontCode(1);
    SetFont(font_code);
    PromptFont = font_code;
}

void cmd_load()
{
    static constexpr Subcommand kForms[] = {{"CONTEXT", LoadContext}, {"DATA", LoadData}};
    if (!TrySubcommand(cmdline, kForms) && !LoadPictureForm(cmdline))
        LoadProgram();
}

// LDS2 LOAD file$ [, R]
void cmd_loadLDS2()
{
    const Arguments args(cmdline, 2);
    const bool run = args.items() == 3 && common::ToUpper(*args[1]) == 'R';
    if (!run && args.items() != 1)
        SyntaxError();
    if (!run && CurrentLinePtr)
        StandardError(Err::InvalidInProgram);
    if (FileLoadLDS2Program(args.FileName(0), true))
        AfterLoad(run);
}

void cmd_save()
{
    static constexpr Subcommand kForms[] = {
        {"PERSISTENT", SavePersistent}, {"CONTEXT", SaveContextForm}, {"DATA", SaveData}};
    if (!TrySubcommand(cmdline, kForms) && !SavePictureForm(cmdline))
        SaveProgram();
}

} // namespace fw
