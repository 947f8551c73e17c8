// FLASH: the three flash slots, kept as files in the simulated flash folder.
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/devices/models/board.h"
#include "host/devices/models/frontend.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/graphics/statements.h"
#include "host/interpreter/storage/drive_paths.h"
#include "host/interpreter/storage/open_files.h"
#include "host/interpreter/storage/program_commands.h"
#include "host/interpreter/storage/slots.h"
#include "platform/files.h"

namespace host {
namespace {

std::string Number(int64_t n)
{
    return std::to_string(n);
}

// The text in memory decides, not a file: slot 3 belongs to the library while that text is not
// empty, and is an ordinary slot otherwise.
bool HoldsLibrary(int slot)
{
    return slot == kLibrarySlot && !g_LibraryText.empty();
}

// 1 to 3, or 0 after an error.
int ScanSlot()
{
    const int64_t slot = EvalInteger();
    return !ErrorPending() && Require(slot >= 1 && slot <= kFlashSlots, "Flash slot must be 1 to 3")
               ? static_cast<int>(slot)
               : 0;
}

// For the forms that end with the slot number. Further text after the number gives 0 as well, so
// callers have one value to test for.
int ScanSlotToEnd()
{
    const int slot = ScanSlot();
    return slot != 0 && ExpectStatementEnd() ? slot : 0;
}

// True means refused, with the message raised as an error, so callers return on true. Require
// itself answers the other way round.
bool RefuseLibrarySlot(int slot, std::string_view message = "Slot 3 holds the library (LIBRARY DELETE frees it)")
{
    return !Require(!HoldsLibrary(slot), message);
}

std::string FirstLine(std::string_view text)
{
    // Without a line end, find gives npos and substr then takes the whole text.
    return std::string(text.substr(0, text.find('\n')));
}

std::string SlotSummary(int slot)
{
    // Tested before the file, because the library is kept in a file of its own and slot 3 may have
    // none.
    if (HoldsLibrary(slot))
        return "Slot 3 in use: the library";
    const std::optional<std::string> text = ReadTextFile(GetFlashSlotPath(slot));
    return text ? "Slot " + Number(slot) + " in use: \"" + FirstLine(*text) + "\""
                : "Slot " + Number(slot) + " available";
}

// FLASH LIST [#n [,]] [slot [, ALL]]
void List()
{
    int channel = 0;
    if (PeekChar() == '#') {
        // No open number is 0, so 0 means here that an error is already raised. The channel 0 used
        // further down stands for a LIST without #n.
        if ((channel = ParseOpenFileNumber()) == 0)
            return;
        AcceptText(",");
    }
    if (AtStatementEnd()) {
        FlushPendingConsoleText();
        for (int slot = 1; slot <= kFlashSlots && !ErrorPending(); ++slot)
            PrintToChannel(channel, SlotSummary(slot));
        return;
    }
    const int slot = ScanSlot();
    // The comma is valid only with ALL after it, and ALL changes nothing: FLASH LIST 2 and FLASH
    // LIST 2, ALL print the same text.
    if (slot == 0 || (AcceptText(",") && !ExpectKeyword("ALL", SyntaxErrorHere())) || !ExpectStatementEnd() ||
        RefuseLibrarySlot(slot, "Slot 3 holds the library (use LIBRARY LIST)"))
        return;
    const std::optional<std::string> text = ReadTextFile(GetFlashSlotPath(slot));
    if (Require(text.has_value(), "Flash slot " + Number(slot) + " is empty"))
        PrintMultiLine(channel, *text);
}

void EraseFile(int slot)
{
    std::error_code ignored; // an empty slot is erased already
    std::filesystem::remove(GetFlashSlotPath(slot), ignored);
}

// FLASH ERASE ALL | FLASH ERASE slot
void Erase()
{
    if (AcceptKeyword("ALL")) {
        if (ExpectStatementEnd())
            EraseAllFlashSlots();
        return;
    }
    const int slot = ScanSlotToEnd();
    if (slot == 0 || RefuseLibrarySlot(slot))
        return;
    EraseFile(slot);
    AddSimulationLogLine("FLASH ERASE " + Number(slot));
    RefreshDrivePane();
}

void SaveInto(bool overwrite)
{
    const int slot = ScanSlotToEnd();
    if (slot == 0 || RefuseLibrarySlot(slot))
        return;
    const std::string path = GetFlashSlotPath(slot);
    const std::string text = GetEditorText();
    // The tests stop at the first failure and the write comes last, so a refused save leaves the
    // slot as it was. A program of nothing but spaces and line ends counts as none, for OVERWRITE
    // too.
    if (!Require(overwrite || !platform::IsFile(path), "Flash slot " + Number(slot) +
                                                           " is already in use (FLASH OVERWRITE " + Number(slot) +
                                                           " or FLASH ERASE " + Number(slot) + " first)") ||
        !Require(text.find_first_not_of(" \n") != text.npos, "There is no program to save") ||
        !Require(WriteTextFile(path, text), "Cannot write flash slot " + Number(slot)))
        return;
    // The logged size counts a line end as two characters: "A\nB" has 3 characters in `text` and
    // is logged as 4 bytes.
    AddSimulationLogLine(std::string(overwrite ? "FLASH OVERWRITE " : "FLASH SAVE ") + Number(slot) + " (" +
                         Number(common::WithLineEnds(text, "\r\n").size()) + " bytes)");
    RefreshDrivePane();
}

// LOAD passes false for both flags, RUN sets `run`, and CHAIN sets `keep_variables` as well. A
// load that does not run is allowed at the command prompt alone.
void LoadSlot(std::string_view command, bool run, bool keep_variables)
{
    const int slot = ScanSlotToEnd();
    if (slot == 0 || !Require(run || g_AtCommandPrompt, "Invalid in a program: use FLASH RUN or FLASH CHAIN") ||
        RefuseLibrarySlot(slot, "Slot 3 holds the library"))
        return;
    const std::optional<std::string> text = ReadTextFile(GetFlashSlotPath(slot));
    if (!Require(text.has_value(), "Flash slot " + Number(slot) + " is empty"))
        return;
    LoadNewProgram(*text, "", run, keep_variables, {});
    RefreshDrivePane();
    // LoadNewProgram can raise an error of its own, and then the log must not claim that the slot
    // was loaded.
    if (!ErrorPending())
        AddSimulationLogLine("FLASH " + std::string(command) + " " + Number(slot));
}

// FLASH DISK LOAD slot, file$ [, O | OVERWRITE]: the file's bytes as they are
void DiskLoad()
{
    if (!ExpectKeyword("LOAD", "Expected FLASH DISK LOAD n, file$"))
        return;
    const int slot = ScanSlot();
    if (slot == 0 || !ExpectText(",", "Expected , and the file name"))
        return;
    const std::string name = EvalUtf8String();
    bool overwrite = false;
    if (!ErrorPending() && AcceptText(","))
        overwrite = Require(AcceptKeyword("OVERWRITE") || AcceptKeyword("O"), "Expected O or OVERWRITE");
    if (!ExpectStatementEnd())
        return;
    const std::string path = ResolveBasicPath(name);
    // The library test does not look at `overwrite`, so O can replace the file of a slot but not
    // the library in slot 3.
    if (ErrorPending() || !Require(platform::IsFile(path), "File not found: " + name) ||
        !Require(overwrite || !IsFlashSlotInUse(slot),
                 "Flash slot " + Number(slot) + " is already in use (add ,O to overwrite it)") ||
        RefuseLibrarySlot(slot))
        return;
    const std::optional<std::string> bytes = platform::ReadFile(path);
    if (!Require(bytes && platform::WriteFileAtomically(GetFlashSlotPath(slot), *bytes),
                 "Cannot write flash slot " + Number(slot)))
        return;
    AddSimulationLogLine("FLASH DISK LOAD " + Number(slot) + ", " + name);
    RefreshDrivePane();
}

// FLASH UF2 file$: a board with USB would look for a board in boot mode, which the simulation never has
void Uf2()
{
    // The name is evaluated though nothing uses it, so that a mistake in the argument is reported
    // instead of the message below.
    EvalString();
    if (!ErrorPending())
        SetInterpreterError("No Zedu in boot mode on USB");
}

void Save()
{
    SaveInto(false);
}

void Overwrite()
{
    SaveInto(true);
}

void Load()
{
    // Tried before LoadSlot, which would take the word for the start of a slot number.
    if (AcceptKeyword("IMAGE"))
        return StmtFlashLoadImage();
    LoadSlot("LOAD", false, false);
}

void Run()
{
    LoadSlot("RUN", true, false);
}

void Chain()
{
    LoadSlot("CHAIN", true, true);
}

constexpr std::string_view kUsage = "Expected FLASH LIST, SAVE, OVERWRITE, LOAD, RUN, CHAIN, ERASE or DISK LOAD";

} // namespace

bool IsFlashSlotInUse(int slot)
{
    // Slot 3 is in use while the library exists, even with no slot file there.
    return HoldsLibrary(slot) || platform::IsFile(GetFlashSlotPath(slot));
}

// Removes the file of slot 3 too, but not the library: neither its text in memory nor its own file
// is touched here.
void EraseAllFlashSlots()
{
    for (int slot = 1; slot <= kFlashSlots; ++slot)
        EraseFile(slot);
    AddSimulationLogLine("FLASH ERASE ALL");
    RefreshDrivePane();
}

void StmtFlash()
{
    static constexpr Subcommand kForms[] = {
        {"LIST", List}, {"ERASE", Erase}, {"SAVE", Save},   {"OVERWRITE", Overwrite},
        {"LOAD", Load}, {"RUN", Run},     {"CHAIN", Chain}, {"DISK", DiskLoad},
    };
    if (TrySubcommand(kForms))
        return;
    // UF2 stays out of the table because it depends on the board, which needs both USB and the
    // RP2350. On other boards the word ends in the usage error.
    const bool has_uf2 = g_Board.usb && g_Board.rp2350;
    if (has_uf2 && AcceptKeyword("UF2"))
        return Uf2();
    SetInterpreterError(kUsage);
}

} // namespace host
