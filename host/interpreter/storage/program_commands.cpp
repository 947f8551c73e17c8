// The board's program commands, with the code window as program memory: NEW, LIST, SAVE, LOAD, RUN, CHAIN, EDIT,
// AUTOSAVE, UPDATE FIRMWARE and CPU. Nothing here starts a program: that is queued for the main loop.
#include "host/interpreter/storage/program_commands.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/devices/models/boot_mode.h"
#include "host/devices/models/frontend.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/memory/memory_access.h"
#include "host/interpreter/core/run/deferred.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/core/statements/dispatcher.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/core/variables/structures.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/functions/function_table.h"
#include "host/interpreter/graphics/statements.h"
#include "host/interpreter/hardware/device_reset.h"
#include "host/interpreter/hardware/pins/pin_listing.h"
#include "host/interpreter/storage/drive_paths.h"
#include "host/interpreter/storage/open_files.h"
#include "host/interpreter/storage/saved_variables.h"
#include "host/interpreter/storage/slots.h"
#include "host/interpreter/text/directives.h"
#include "host/interpreter/text/program_document.h"
#include "host/interpreter/text/wrapping.h"
#include "host/interpreter/hardware/buses/i2c_statements.h"
#include "platform/files.h"

namespace host {
namespace {

// Parses the arguments of a program statement with the shared scanner, checks that the statement
// ends there, and only then acts on the editor text, a file or the run state. Failures are not
// thrown: Require and the scanner leave a pending error, so steps test ErrorPending or a false
// result and return early. LIST, SAVE and LOAD first try a table of keywords and fall back to the
// form that takes a file name. LOAD, RUN and CHAIN share ReadProgramFile and hand the text to
// LoadNewProgram, differing in the run and keep-variables flags they pass.
struct ProgramFile {
    std::string name; // as the program wrote it, with ".bas" when it had no extension
    // Emptied by LOAD with ,C, so that the crunched text is loaded without a file behind it.
    std::string path;
    std::string text;
};

// Resolves and reads a program file, raising "File not found: " and the name when it cannot be read.
std::optional<ProgramFile> ReadProgramFile(std::string_view written)
{
    ProgramFile file{DefaultBasExtension(written)};
    file.path = ResolveBasicPath(file.name);
    // A path that does not resolve has already raised its own error, so return before the read can
    // raise "File not found" as well.
    if (ErrorPending())
        return std::nullopt;
    std::optional<std::string> text = ReadTextFile(file.path);
    if (!Require(text.has_value(), "File not found: " + file.name))
        return std::nullopt;
    file.text = std::move(*text);
    return file;
}

// Counts the text as it would be with two-character line ends, whatever the editor holds: two
// one-letter lines, each ended, give 2 + 2 * 2 = 6 bytes.
std::string ByteCount(std::string_view text)
{
    return std::to_string(common::WithLineEnds(text, "\r\n").size()) + " bytes";
}

// ---- NEW and LIST

void PrintWordList(std::span<const std::string_view> words)
{
    if (!ExpectStatementEnd())
        return;
    // Text still waiting for the console goes out first, so that the list appears after it.
    FlushPendingConsoleText();
    PrintMultiLine(0, WrapWordList(words));
}

void ListCommands()
{
    PrintWordList(HostCommandList());
}

void ListFunctions()
{
    PrintWordList(HostFunctionList());
}

// LIST [ALL] [#n [,]] [file$]: the code window's program, or a file's, which may be named without ".bas"
void ListProgram()
{
    // The result is dropped on purpose: ALL is accepted but makes no difference to what is listed.
    AcceptKeyword("ALL");
    int channel = 0;
    if (PeekChar() == '#') {
        channel = ParseOpenFileNumber();
        // Channel 0 is the console when no "#n" was given, but as a parse result it means there is
        // no usable file number, so nothing is listed.
        if (channel == 0)
            return;
        AcceptText(",");
    }
    const std::string written = AtStatementEnd() ? "" : EvalUtf8String();
    if (!ExpectStatementEnd())
        return;
    // The editor's text is the default and is replaced below only when a file was named. An
    // expression that gives an empty string therefore lists the editor too.
    std::string text = GetEditorText();
    if (!written.empty()) {
        std::string path = ResolveBasicPath(written);
        if (ErrorPending())
            return;
        // The name is tried exactly as written before ".bas" is added, unlike in LOAD and RUN,
        // which add it at once. LIST "a" shows a file called "a" if there is one, else "a.bas".
        // The error below quotes the name as written.
        if (!platform::IsFile(path))
            path = ResolveBasicPath(written + ".bas");
        const std::optional<std::string> read = ReadTextFile(path);
        if (!Require(read.has_value(), "File not found: " + written))
            return;
        text = *read;
    }
    PrintMultiLine(channel, text);
}

void ListSystemI2c()
{
    if (ExpectKeyword("I2C", "Use LIST SYSTEM I2C") && ExpectStatementEnd())
        PrintI2cScan();
}

// ---- SAVE and LOAD

void SavePersistent()
{
    const double value = EvalNumber();
    if (!ExpectStatementEnd())
        return;
    // The value is kept as a whole number, with halves going away from zero: 2.5 is stored as 3
    // and -2.5 as -3.
    g_PersistentValue = RoundHalfAway(value);
    AddSimulationLogLine("SAVE PERSISTENT " + std::to_string(g_PersistentValue) +
                         " (KX.PERSISTENT keeps it until Quillon closes)");
}

void SaveNotSimulated()
{
    SetInterpreterError("That SAVE is not simulated yet (SAVE file$, SAVE IMAGE, DATA, CONTEXT and PERSISTENT are)");
}

bool IsProgramsOwnFile(const std::string& path)
{
    // The error code overload makes a failed comparison, such as one with a file that does not
    // exist, count as "not the same file" instead of throwing. Comparing the files rather than the
    // strings lets two spellings of one path match.
    std::error_code ignored;
    return std::filesystem::equivalent(path, std::string(g_ProgramPath), ignored);
}

// SAVE file$: an untitled program takes the file as its own, and saving into its own file is a save of it
void SaveProgram()
{
    const std::string name = DefaultBasExtension(EvalUtf8String());
    if (!ExpectStatementEnd())
        return;
    const std::string path = ResolveBasicPath(name);
    if (ErrorPending())
        return;
    const std::string text = GetEditorText();
    if (!Require(WriteTextFile(path, text), "Cannot write " + name))
        return;
    // This follows the write, so a failed save never changes which file the program belongs to. A
    // titled program saved under another name only leaves a copy there and keeps its own path.
    if (g_ProgramPath.empty() || IsProgramsOwnFile(path))
        AdoptProgramFile(path);
    AddSimulationLogLine("SAVE " + name + " (" + ByteCount(text) + ")");
}

void LoadNotSimulated()
{
    SetInterpreterError("That LOAD is not simulated yet (LOAD file$, LOAD BMP / JPG / PNG, DATA and CONTEXT are)");
}

// LOAD file$ [, R] [, C]
void LoadProgram()
{
    const std::string written = EvalUtf8String();
    bool run = false;
    bool crunch = false;
    // Options may come in either order and may repeat, as in LOAD "a", C, R. An unknown one raises
    // an error, which ends the loop.
    while (!ErrorPending() && AcceptText(",")) {
        if (AcceptKeyword("R"))
            run = true;
        else if (AcceptKeyword("C"))
            crunch = true;
        else
            SetInterpreterError("Expected ,R or ,C");
    }
    // Inside a program LOAD is accepted only with ,R. This is tested before the file is read, so a
    // refused LOAD touches nothing.
    if (!ExpectStatementEnd() ||
        !Require(g_AtCommandPrompt || run, "Invalid in a program: use LOAD file$, R or RUN file$"))
        return;
    std::optional<ProgramFile> file = ReadProgramFile(written);
    if (!file)
        return;
    if (crunch) {
        file->text = CrunchProgramText(file->text);
        // The crunched text no longer matches the file it came from. With no path it does not
        // count as that file's program, so a later save is not taken as a save of the original.
        file->path.clear();
    }
    if (LoadNewProgram(file->text, file->path, run, false, {}))
        AddSimulationLogLine("LOAD " + file->name + " (" + ByteCount(file->text) + ")");
}

// ---- RUN, CHAIN and EDIT

// CPU RESTART | CPU SLEEP seconds
void CpuRestart()
{
    if (!ExpectStatementEnd())
        return;
    EndRunIfActive("CPU RESTART");
    // The reason is set before the start is queued, because an empty reason stands for a power-on.
    g_PendingRestartReason = "Restart";
    QueueDeferredAction(DeferredAction::Autorun);
}

void CpuSleep()
{
    const double seconds = EvalNumber();
    if (ExpectStatementEnd() && Require(!g_AtCommandPrompt, "CPU SLEEP can't be used in the command box") &&
        Require(seconds >= 0, kOutOfBounds))
        SleepRun(RoundHalfAway(std::min(seconds * 1000, 0x1p62)));
}

} // namespace

// Only the part after the last slash of either kind is searched for a dot, so "v1.2/game" becomes
// "v1.2/game.bas" while "notes.txt" stays as it is. Without a slash, rfind gives npos, and npos +
// 1 wraps to 0, which takes the whole name. The slashes are changed only in the copy that is
// searched, not in the result.
std::string DefaultBasExtension(std::string_view name)
{
    const std::string text = common::ReplaceAll(name, "/", "\\");
    const std::string last = text.substr(text.rfind('\\') + 1);
    return last.find('.') == last.npos ? std::string(name) + ".bas" : std::string(name);
}

void StmtList()
{
    static constexpr Subcommand kForms[] = {
        {"COMMANDS", ListCommands},
        {"FUNCTIONS", ListFunctions},
        {"VARIABLES", ListVariables},
        {"PINS",
         [] {
             if (ExpectStatementEnd())
                 PrintPinUsage();
         }},
        {"SYSTEM", ListSystemI2c},
        {"TYPE", ListStructureTypes},
    };
    // No keyword matched, so what follows belongs to the program form: LIST alone, ALL, a channel
    // or a file name.
    if (!TrySubcommand(kForms))
        ListProgram();
}

void StmtSave()
{
    // COMPRESSED and PNG are listed only to be refused with a clear message; otherwise SaveProgram
    // would try to evaluate them as a file name.
    static constexpr Subcommand kForms[] = {
        {"IMAGE", SaveImageBmp},        {"DATA", StmtSaveData},           {"CONTEXT", [] { StmtContext(true); }},
        {"PERSISTENT", SavePersistent}, {"COMPRESSED", SaveNotSimulated}, {"PNG", SaveNotSimulated},
    };
    if (!TrySubcommand(kForms))
        SaveProgram();
}

void StmtLoad()
{
    static constexpr Subcommand kForms[] = {
        {"IMAGE", [] { LoadImageFile("bmp"); }},
        {"BMP", [] { LoadImageFile("bmp"); }},
        {"JPG", [] { LoadImageFile("jpg"); }},
        {"PNG", [] { LoadImageFile("png"); }},
        {"DATA", StmtLoadData},
        {"CONTEXT", [] { StmtContext(false); }},
        {"FONT", LoadNotSimulated},
    };
    if (!TrySubcommand(kForms))
        LoadProgram();
}

void StmtCpu()
{
    static constexpr Subcommand kForms[] = {{"RESTART", CpuRestart}, {"SLEEP", CpuSleep}};
    DispatchSubcommand(kForms, "Expected CPU RESTART or CPU SLEEP n");
}

void StmtNew()
{
    if (!ExpectStatementEnd() || !Require(g_AtCommandPrompt, "NEW can only be used at the command prompt"))
        return;
    // The question comes after the syntax and prompt checks, so a NEW that is going to fail does
    // not ask it.
    if (!ConfirmSaveChanges())
        return ConsolePrint("NEW cancelled: the program was kept");
    ClearProgramMemory();
    AddSimulationLogLine("NEW: program memory cleared");
}

// RUN [file$] [, cmdline$]
void StmtRun()
{
    // A comma in first place means that the file name was left out: RUN , "x" runs the current
    // program again with "x" as its command line.
    const std::string written = AtStatementEnd() || PeekChar() == ',' ? "" : EvalUtf8String();
    const std::u16string command_line = AcceptText(",") ? EvalString() : u"";
    if (!ExpectStatementEnd())
        return;
    if (written.empty()) {
        // The active run has to end before the new one is queued. This branch uses the text
        // already in the editor and reads no file.
        EndRunIfActive("Restarting");
        return QueueRun(false, command_line);
    }
    if (const std::optional<ProgramFile> file = ReadProgramFile(written);
        file && LoadNewProgram(file->text, file->path, true, false, command_line))
        AddSimulationLogLine("RUN " + file->name);
}

// CHAIN file$ [, cmdline$]: the variables and the devices stay as they are
void StmtChain()
{
    const std::string written = EvalUtf8String();
    std::u16string command_line;
    // A comma with nothing after it is allowed here and leaves the command line empty.
    if (AcceptText(",") && !AtStatementEnd())
        command_line = EvalString();
    if (!ExpectStatementEnd() ||
        !Require(!g_AtCommandPrompt, "CHAIN is used inside a program (use RUN at the command prompt)"))
        return;
    if (const std::optional<ProgramFile> file = ReadProgramFile(written);
        file && LoadNewProgram(file->text, file->path, true, true, command_line))
        AddSimulationLogLine("CHAIN " + file->name + " (variables kept)");
}

// EDIT [FILE] [file$]: a file that is not there is a new program of that name
void StmtEdit()
{
    if (!Require(g_AtCommandPrompt, "EDIT inside a running program is not simulated yet (use it in the command box)"))
        return;
    AcceptKeyword("FILE");
    const std::string written = AtStatementEnd() ? "" : EvalUtf8String();
    if (!ExpectStatementEnd())
        return;
    if (written.empty())
        return QueueDeferredAction(DeferredAction::FocusEditor);
    // The name is completed only after the empty case has returned, since an empty name would
    // otherwise turn into ".bas".
    const std::string name = DefaultBasExtension(written);
    const std::string path = ResolveBasicPath(name);
    if (ErrorPending())
        return;
    const std::optional<std::string> text = ReadTextFile(path);
    EndRunIfActive("Stopped");
    // The path is passed even when there was no text to read, which is how a new program gets its
    // name. The devices are reset only after this succeeds, so a cancelled EDIT leaves them alone.
    if (!LoadProgramText(text.value_or(""), path))
        return ConsolePrint("EDIT cancelled: the program was kept");
    ResetDeviceSimulations();
    if (!text)
        ConsolePrint(name + " is a new file: File > Save (Ctrl+S) writes it to drive A:");
    AddSimulationLogLine("EDIT " + name);
    QueueDeferredAction(DeferredAction::FocusEditor);
}

// AUTOSAVE [CRUNCH | C | APPEND | N]
void StmtAutosave()
{
    // At most one of the two flags can be set, because APPEND is looked for only when CRUNCH and C
    // are absent. N is accepted and means neither, the same as no option.
    const bool crunch = AcceptKeyword("CRUNCH") || AcceptKeyword("C");
    const bool append = !crunch && AcceptKeyword("APPEND");
    if (!crunch && !append)
        AcceptKeyword("N");
    if (ExpectStatementEnd() && Require(g_AtCommandPrompt, "AUTOSAVE can only be used at the command prompt"))
        OpenAutosaveWindow(crunch, append);
}

// UPDATE FIRMWARE
void StmtUpdate()
{
    if (!ExpectKeyword("FIRMWARE", "Expected UPDATE FIRMWARE") || !ExpectStatementEnd() ||
        !Require(g_AtCommandPrompt, "UPDATE FIRMWARE can only be used at the command prompt"))
        return;
    // The run ends before the mode flag is set, so no program is still active when the board
    // counts as being in BOOTSEL mode.
    EndRunIfActive("Stopped");
    g_BootselMode = true;
    FlushPendingConsoleText();
    ConsolePrint("The Zedu restarts in BOOTSEL mode (firmware update): Kestrel is not running.");
    ConsolePrint("Use Copy UF2 File or Reset in the Zedu Device window.");
    AddSimulationLogLine("UPDATE FIRMWARE: BOOTSEL mode, the RPI-RP2 drive waits for a .uf2 file");
    ShowZeduDeviceWindow();
    SetStatusText("BOOTSEL mode - see the Zedu Device window");
}

} // namespace host
