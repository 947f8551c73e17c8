// LIBRARY: a crunched program in front of every program, kept in "library.bas" of the simulated flash. It takes
// the place of flash slot 3. The text in memory changes only once its file has been written.
#include "host/devices/models/frontend.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/run/deferred.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/storage/drive_paths.h"
#include "host/interpreter/storage/open_files.h"
#include "host/interpreter/storage/program_commands.h"
#include "host/interpreter/storage/slots.h"
#include "host/interpreter/text/directives.h"
#include "platform/files.h"

namespace host {
namespace {

std::string Lines(std::string_view text)
{
    return std::to_string(CountTextLines(text));
}

// The library may only come into being while slot 3 is free.
bool CheckSlot3()
{
    // A library that already has text passes at once, so the slot file matters just for the step
    // from no library to one.
    return Require(!g_LibraryText.empty() || !platform::IsFile(GetFlashSlotPath(kLibrarySlot)),
                   "The library needs flash slot 3, which is in use (FLASH ERASE 3 first)");
}

// WriteLibraryFile writes what g_LibraryText holds, so the new text has to go in first. The swap
// leaves the old text in `text`, and the second swap puts it back when the write fails. An empty
// text removes the library.
bool Install(std::string text)
{
    std::swap(g_LibraryText, text);
    if (WriteLibraryFile())
        return true;
    std::swap(g_LibraryText, text);
    return false;
}

// LIBRARY SAVE: the program joins the library and leaves the code window
void Save()
{
    if (!ExpectStatementEnd() || !Require(g_AtCommandPrompt, "LIBRARY SAVE can only be used at the command prompt"))
        return;
    const std::string added = CrunchProgramText(GetEditorText());
    if (!Require(!added.empty(), "There is no program to add to the library") || !CheckSlot3())
        return;
    // Asked after the checks, so that nobody is asked about unsaved changes for a command that
    // would fail anyway.
    if (!ConfirmSaveChanges())
        return ConsolePrint("LIBRARY SAVE cancelled");
    // Adds to the end of the library, where LIBRARY LOAD replaces it. The program is cleared only
    // after the write succeeded, so a failed write loses neither the program nor the old library.
    if (!Install(g_LibraryText + added))
        return;
    ClearProgramMemory();
    ConsolePrint("Library: " + Lines(g_LibraryText) + " lines");
    AddSimulationLogLine("LIBRARY SAVE (" + Lines(added) + " lines added)");
    RefreshDrivePane();
}

void Delete()
{
    // Deleting an empty library succeeds as well, since a file that is not there is no error to
    // WriteLibraryFile.
    if (!ExpectStatementEnd() || !Install(""))
        return;
    AddSimulationLogLine("LIBRARY DELETE");
    RefreshDrivePane();
}

// LIBRARY LIST [ALL] [#n]
void List()
{
    AcceptKeyword("ALL");
    const int channel = PeekChar() == '#' ? ParseOpenFileNumber() : 0;
    // A failed #n also gives channel 0, the same as no #n, so the pending error is what tells the
    // two apart.
    if (ErrorPending() || !ExpectStatementEnd())
        return;
    if (!g_LibraryText.empty())
        return PrintMultiLine(channel, g_LibraryText);
    FlushPendingConsoleText();
    PrintToChannel(channel, "The library is empty");
}

// A missing file is named as the program wrote it, without the extension that the search added.
std::optional<std::string> ReadCrunched(const std::string& name, const std::string& written)
{
    const std::string path = ResolveBasicPath(name);
    if (ErrorPending())
        return std::nullopt;
    const std::optional<std::string> text = ReadTextFile(path);
    if (!Require(text.has_value(), "File not found: " + written))
        return std::nullopt;
    return CrunchProgramText(*text);
}

// LIBRARY LOAD item [, item ...], each a file or the words O or RAM. Inside a run the program starts again.
void Load()
{
    // The items are gathered here first, so a missing file in the middle of the list leaves the
    // installed library unchanged.
    std::string collected;
    do {
        if (AcceptKeyword("O") || AcceptKeyword("RAM"))
            continue;
        const std::string written = EvalUtf8String();
        if (ErrorPending())
            return;
        const std::optional<std::string> text = ReadCrunched(DefaultBasExtension(written), written);
        if (!text)
            return;
        collected += *text;
    } while (AcceptText(","));
    // The comparison is what ends the restart below. The first run of a program with LIBRARY LOAD
    // installs the text and starts again; the second run collects the same text, returns here and
    // goes on with the next statement. Without it the program would restart for ever.
    if (!ExpectStatementEnd() || collected == g_LibraryText || !CheckSlot3() || !Install(collected))
        return;
    AddSimulationLogLine("LIBRARY LOAD (" + Lines(g_LibraryText) + " lines)");
    if (!g_AtCommandPrompt && IsProgramRunning()) {
        FlushPendingConsoleText();
        ConsolePrint("Library installed: the program starts again");
        // Copied before the run ends, so that the new run gets the same command line whatever
        // EndRun does to the global.
        const std::u16string command_line = g_RunCommandLine;
        EndRun(RunEnd::Finished, "Library installed");
        QueueRun(false, command_line);
    }
    RefreshDrivePane();
}

void DiskSave()
{
    const std::string name = EvalUtf8String();
    // The name is evaluated before the library is tested, so an error in the name is reported
    // first.
    if (!ExpectStatementEnd() || !Require(!g_LibraryText.empty(), "The library is empty"))
        return;
    const std::string path = ResolveBasicPath(name);
    if (ErrorPending() || !Require(WriteTextFile(path, g_LibraryText), "Cannot write " + name))
        return;
    AddSimulationLogLine("LIBRARY DISK SAVE " + name);
    RefreshDrivePane();
}

void DiskLoad()
{
    const std::string name = EvalUtf8String();
    if (!ExpectStatementEnd() || !CheckSlot3())
        return;
    // The name is passed twice because no extension is added here, unlike in LIBRARY LOAD.
    const std::optional<std::string> text = ReadCrunched(name, name);
    if (!text || !Install(*text))
        return;
    AddSimulationLogLine("LIBRARY DISK LOAD " + name);
    RefreshDrivePane();
}

void Disk()
{
    static constexpr Subcommand kForms[] = {{"SAVE", DiskSave}, {"LOAD", DiskLoad}};
    DispatchSubcommand(kForms, "Expected LIBRARY DISK SAVE or LIBRARY DISK LOAD");
}

} // namespace

void LoadLibraryFile()
{
    // A file that cannot be read means no library, and is no error.
    g_LibraryText = ReadTextFile(GetLibraryPath()).value_or("");
}

// An empty library is kept as no file at all. Removing a file that does not exist leaves `error`
// clear, so that case succeeds.
bool WriteLibraryFile()
{
    const std::string path = GetLibraryPath();
    if (!g_LibraryText.empty())
        return Require(WriteTextFile(path, g_LibraryText), "Cannot write the library");
    std::error_code error;
    std::filesystem::remove(path, error);
    return Require(!error, "Cannot write the library");
}

void StmtLibrary()
{
    static constexpr Subcommand kForms[] = {
        {"SAVE", Save}, {"DELETE", Delete}, {"LIST", List}, {"DISK", Disk}, {"LOAD", Load},
    };
    DispatchSubcommand(kForms, "Expected LIBRARY SAVE, DELETE, LIST, LOAD or DISK SAVE / LOAD");
}

} // namespace host
