// RAM: five programs kept in memory on RP2350 boards with PSRAM, until Quillon closes.
#include "host/devices/models/board.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/frontend.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/storage/drive_paths.h"
#include "host/interpreter/storage/program_commands.h"
#include "host/interpreter/storage/slots.h"

namespace host {
namespace {

// Keeps program texts in g_RamSlots and moves them between the editor, files and program memory.
// StmtRam checks the board and its PSRAM option, then dispatches to one handler per keyword. The
// handlers get their slot from ScanRamSlot and use it directly as an index, which is why entry 0
// is spare. An empty string is the only mark of a free slot, so storing an empty program leaves
// the slot available.
constexpr std::string_view kSyntax = "Syntax";

// `lowest` to 5, or -1 after an error.
int ScanRamSlot(int lowest)
{
    // The value is used only when no error is pending. Callers test for a negative slot before
    // they index the array.
    const int64_t slot = EvalIntInRange(lowest, kRamSlots);
    return ErrorPending() ? -1 : static_cast<int>(slot);
}

void EraseAll()
{
    if (ExpectStatementEnd())
        std::ranges::fill(g_RamSlots, std::string());
}

void Erase()
{
    // ALL has to be looked for first, since what follows is otherwise evaluated as a slot number.
    if (AcceptKeyword("ALL"))
        return EraseAll();
    const int slot = ScanRamSlot(1);
    if (slot >= 0 && ExpectStatementEnd())
        g_RamSlots[slot].clear();
}

void SaveInto(bool overwrite)
{
    const int slot = ScanRamSlot(1);
    // All checks come before the assignment, so a refused save leaves the slot's program in place.
    if (slot < 0 || !ExpectStatementEnd() || !Require(overwrite || g_RamSlots[slot].empty(), "Already programmed"))
        return;
    g_RamSlots[slot] = GetEditorText();
}

void Save()
{
    SaveInto(false);
}

void Overwrite()
{
    SaveInto(true);
}

// RAM LIST [slot [, ALL]]
void List()
{
    if (AtStatementEnd()) {
        FlushPendingConsoleText();
        for (int slot = 1; slot <= kRamSlots; ++slot) {
            const std::string& text = g_RamSlots[slot];
            const std::string number = " RAM Slot " + std::to_string(slot);
            // Only the first line of the program is shown, as a reminder of what it is. When there
            // is no line feed, find gives npos and substr takes the whole text.
            PrintToChannel(0, text.empty() ? number + " available"
                                           : number + " in use: \"" + text.substr(0, text.find('\n')) + "\"");
        }
        return;
    }
    const int slot = ScanRamSlot(1);
    // ALL may follow the slot number but changes nothing. An empty slot then prints nothing and
    // raises no error.
    if (slot < 0 || (AcceptText(",") && !Require(AcceptKeyword("ALL"), kSyntax)) || !ExpectStatementEnd())
        return;
    if (!g_RamSlots[slot].empty())
        PrintMultiLine(0, g_RamSlots[slot]);
}

// RAM FILE LOAD slot, file$ [, O | OVERWRITE]
void FileLoad()
{
    if (!Require(AcceptKeyword("LOAD"), kSyntax))
        return;
    const int slot = ScanRamSlot(1);
    if (slot < 0 || !Require(AcceptText(","), kSyntax))
        return;
    const std::string name = DefaultBasExtension(EvalUtf8String());
    bool overwrite = false;
    if (!ErrorPending() && AcceptText(","))
        overwrite = Require(AcceptKeyword("OVERWRITE") || AcceptKeyword("O"), kSyntax);
    // An occupied slot is refused before the path is resolved or the file is read.
    if (!ExpectStatementEnd() || !Require(overwrite || g_RamSlots[slot].empty(), "Already programmed"))
        return;
    const std::string path = ResolveBasicPath(name);
    if (ErrorPending())
        return;
    const std::optional<std::string> text = ReadTextFile(path);
    // The slot is replaced only after a successful read, so even with OVERWRITE a missing file
    // leaves the old program there.
    if (Require(text.has_value(), "File not found"))
        g_RamSlots[slot] = *text;
}

void LoadSlot(std::string_view command, bool run, bool keep_variables)
{
    // RUN and CHAIN let 0 through the range check, and it then ends in "RAM slot empty" below; for
    // LOAD, 0 is already out of range.
    const int slot = ScanRamSlot(run ? 0 : 1);
    if (slot < 0 || !ExpectStatementEnd() || !Require(run || g_AtCommandPrompt, "Invalid in a program") ||
        !Require(!keep_variables || !g_AtCommandPrompt, "Invalid at command prompt") ||
        !Require(slot > 0 && !g_RamSlots[slot].empty(), "RAM slot empty"))
        return;
    // The empty path loads the text as a program without a file.
    if (LoadNewProgram(g_RamSlots[slot], "", run, keep_variables, {}))
        AddSimulationLogLine("RAM " + std::string(command) + " " + std::to_string(slot));
}

void Load()
{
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

} // namespace

void StmtRam()
{
    // The board is tested first, so one that is not an RP2350 reports an unknown command whatever
    // its PSRAM setting. A negative pin means that no PSRAM is configured.
    if (!Require(g_Board.rp2350, "Unknown command") || !Require(g_BoardOptions.psram_pin >= 0, "PSRAM not enabled"))
        return;
    static constexpr Subcommand kForms[] = {
        {"ERASE", Erase},   {"OVERWRITE", Overwrite}, {"SAVE", Save}, {"LIST", List},
        {"FILE", FileLoad}, {"LOAD", Load},           {"RUN", Run},   {"CHAIN", Chain},
    };
    DispatchSubcommand(kForms, kSyntax);
}

} // namespace host
