#include "host/shell/files/program_file.h"

#include "common/text/byte_count.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/bridge/engine/engine.h"
#include "host/bridge/frontend.h"
#include "host/devices/models/frontend.h"
#include "host/devices/windows/device_window.h"
#include "host/editor/code_editor.h"
#include "host/editor/debugger/break_on.h"
#include "host/editor/debugger/breakpoint_file.h"
#include "host/editor/debugger/breakpoints.h"
#include "host/editor/editor_text.h"
#include "host/editor/frontend.h"
#include "host/editor/markers.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/run/deferred.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/engine.h"
#include "host/interpreter/hardware/device_reset.h"
#include "host/interpreter/storage/drive_paths.h"
#include "host/interpreter/text/module_usage.h"
#include "host/interpreter/text/program_document.h"
#include "host/shell/command_history.h"
#include "host/shell/files/recent_files.h"
#include "host/toolkit/dialogs.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/menus.h"
#include "platform/files.h"

#include <utility>

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTitle = "Quillon";
constexpr std::string_view kPatterns = "Kestrel programs (*.bas)|*.bas|All files (*.*)|*.*";
// A board keeps at most some 200 KB of program, a few hundred kilobytes of text; a program file larger than this is
// no program for any of them, nor one that the editor could be used on.
constexpr uintmax_t kLargestProgramFile = 8 << 20;

// Tells one state of a file from the next.
struct FileStamp {
    fs::file_time_type time;
    uintmax_t size;

    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> g_stamp; // of the program's file when it was last read or written
bool g_saving_converts = false;   // the file was not UTF-8 with CR LF line ends when it was read
std::string g_last_file;
bool g_backups = false;
bool g_save_on_run = false;

std::optional<FileStamp> GetFileStamp(const std::string& path)
{
    std::error_code ignored;
    if (!platform::IsFile(path))
        return std::nullopt;
    return FileStamp{fs::last_write_time(path, ignored), fs::file_size(path, ignored)};
}

// The editor's text is now that of this file.
void AdoptFile(const std::string& path)
{
    g_ProgramPath = path;
    g_stamp = GetFileStamp(path);
    MarkEditorTextSaved();
    UpdateMainTitle();
}

void ReplaceProgram(std::string_view text, const std::string& path)
{
    ProtectEditorText(false);
    SetEditorText(text);
    AdoptFile(path);
    ClearBreakpointMarkers();
    DetectUsedModules();
    ForgetLastRunsEngine();
}

// Why the bytes cannot be a program, or nothing when they may be one. A program is text: a NUL never stands in it,
// the control characters other than tab, the line ends, form feed, Ctrl-Z and Escape are rare, and a file that is
// not UTF-8 is mostly ASCII even in a language with accents. A picture or an archive is none of these.
std::optional<std::string> WhyNotProgramText(std::string_view bytes, std::string_view text)
{
    if (text.find('\0') != std::string_view::npos)
        return "it holds NUL bytes";
    const auto is_control = [](char c) {
        return static_cast<unsigned char>(c) < 32 &&
               std::string_view("\t\n\r\f\x1A\x1B").find(c) == std::string_view::npos;
    };
    const auto is_high = [](char c) { return static_cast<unsigned char>(c) >= 128; };
    const size_t controls = std::ranges::count_if(text, is_control);
    const size_t high = common::IsValidUtf8(bytes) ? 0 : std::ranges::count_if(bytes, is_high);
    if (controls * 20 > text.size() || high * 10 > bytes.size() * 3)
        return "most of its bytes are not text";
    return std::nullopt;
}

// Opening such a file by mistake must not lead to saving it as text, so it opens read-only. False when the user
// would rather not open it at all.
bool AgreeToOpenNonProgram(const std::string& path, const std::string& reason)
{
    const std::string name = FileNameOf(path);
    return ShowMessageDialog(kTitle,
                             name + " does not look like a Kestrel program: " + reason +
                                 ".\n\nIt opens read-only, so that nothing here can change the file. Open it?",
                             DialogButtons::YesNo) == DialogAnswer::Yes;
}

// Why the file is too large to be opened, or nothing. Read whole, one of many gigabytes would hold the program up
// for minutes and take as much memory again, so its size is asked first.
std::optional<std::string> WhyTooLarge(const std::string& path)
{
    std::error_code failure;
    const uintmax_t size = fs::file_size(path, failure);
    if (failure || size <= kLargestProgramFile)
        return std::nullopt;
    return path + " is " + common::FormatFileSize(size) + ", more than a Kestrel program ever holds (" +
           common::FormatFileSize(kLargestProgramFile) + "), so it was not opened.";
}

// The editor keeps its text when the file cannot be read, or when it is no program and the user keeps it out.
bool LoadProgramIntoEditor(const std::string& path)
{
    if (const std::optional<std::string> refusal = WhyTooLarge(path)) {
        ShowMessageDialog(kTitle, *refusal);
        return false;
    }
    const std::optional<std::string> bytes = platform::ReadFile(path);
    if (!bytes) {
        ShowMessageDialog(kTitle, "Cannot open " + path);
        return false;
    }
    const std::string text = common::DecodeTextFile(*bytes);
    const std::optional<std::string> not_a_program = WhyNotProgramText(*bytes, text);
    if (not_a_program && !AgreeToOpenNonProgram(path, *not_a_program))
        return false;
    ReplaceProgram(text, path);
    ProtectEditorText(not_a_program.has_value());
    g_saving_converts = *bytes != common::WithLineEnds(text, "\r\n");
    DeleteSavedVars();
    ClearCommandHistory();
    return true;
}

bool ReloadAtSameLine()
{
    const int line = CaretLine();
    if (!LoadProgramIntoEditor(std::string(g_ProgramPath)))
        return false;
    RescanProgram();
    GoToLine(line);
    return true;
}

// A program that is itself named .bak has no other name to be kept under.
bool WriteBackup(const std::string& path)
{
    const fs::path backup = fs::path(path).replace_extension(".bak");
    const std::optional<std::string> old_bytes = g_backups && backup != path ? platform::ReadFile(path) : std::nullopt;
    return !old_bytes || platform::WriteFileAtomically(backup, *old_bytes);
}

bool SaveProgramFile(const std::string& path)
{
    // Rewriting a file whose text nobody changed could only change its bytes: its line ends, its encoding, or all
    // of them in a file that was never a program.
    if (!g_ProgramModified && path == g_ProgramPath && GetFileStamp(path) == g_stamp && g_stamp) {
        SetStatusText("No changes to save in " + FileNameOf(path));
        return true;
    }
    const bool has_backup = WriteBackup(path);
    if (!platform::WriteFileAtomically(path, common::WithLineEnds(GetEditorChars(), "\r\n"))) {
        ShowMessageDialog(kTitle, "Cannot write " + path);
        return false;
    }
    AdoptFile(path);
    // Every program is written as UTF-8 with CR LF line ends; a file that had others is told so once.
    const std::string converted = std::exchange(g_saving_converts, false) ? " as UTF-8 with CR LF line ends" : "";
    SetStatusText("Saved " + FileNameOf(path) + converted +
                  (has_backup ? "" : " (but its backup could not be written)"));
    return true;
}

bool SaveProgramAs()
{
    std::optional<std::string> path = ui::AskSaveFile("Save Kestrel program", g_ProgramPath, kPatterns);
    if (!path)
        return false;
    if (!fs::path(*path).has_extension()) {
        // The dialog has not asked about a file of this name.
        *path += ".bas";
        if (platform::IsFile(*path) && ShowMessageDialog(kTitle, *path + "\nis there already. Replace it?",
                                                         DialogButtons::YesNo) != DialogAnswer::Yes)
            return false;
    }
    if (!SaveProgramFile(*path))
        return false;
    AddRecentFile(*path);
    return true;
}

void ShowOpenDialog()
{
    if (CurrentRun().IsActive())
        return;
    if (const std::optional<std::string> path = ui::AskOpenFile("Open Kestrel program", g_ProgramPath, kPatterns))
        OpenProgramFile(*path);
}

void ResetConsoleAndTools()
{
    using enum ui::HostWindowId;
    ClearConsole();
    for (const ui::HostWindowId window : {SerialTerminal, I2cDevices, Servos, Ws2812, Keypad, PulseDistance, Sensors,
                                          IrRemote, WifiSim, WebBrowser, NetworkMessages, Display})
        ShowDeviceWindow(window, false);
    ResetBreakOnRows();
}

void StartUntitledProgram()
{
    ForgetEditorProgram();
    ResetConsoleAndTools();
    RescanProgram();
}

void CloseProgramFile()
{
    if (CurrentRun().IsActive())
        return SetStatusText("Stop the program before closing the file");
    if (!ConfirmSaveChanges())
        return;
    const std::string status = g_ProgramPath.empty() ? "Closed" : "Closed " + FileNameOf(g_ProgramPath);
    StartUntitledProgram();
    SetStatusText(status);
}

void ReloadFromDisk()
{
    const std::string name = FileNameOf(g_ProgramPath);
    if (g_ProgramPath.empty())
        return SetStatusText("Nothing to reload: open or save a file first");
    if (CurrentRun().IsActive())
        return SetStatusText("Stop the program first");
    if (!platform::IsFile(g_ProgramPath)) {
        ShowMessageDialog(kTitle, "Cannot find " + g_ProgramPath);
        return;
    }
    if (g_ProgramModified &&
        ShowMessageDialog(kTitle, "Throw away your changes and load " + name + " again from the disk?",
                          DialogButtons::YesNo) != DialogAnswer::Yes)
        return;
    if (ReloadAtSameLine())
        SetStatusText("Reloaded " + name + " from the disk");
}

void ReportFileGone(const std::string& name)
{
    // The editor now holds the only copy, so leaving must ask.
    MarkEditorTextUnsaved();
    SetStatusText(name + " is no longer on the disk - Save will create it again");
    ShowMessageDialog(
        kTitle,
        name + " has been deleted or moved outside Quillon.\nThe code is still here: use Save to write it back.");
}

void OfferReload(const std::string& name)
{
    const std::string warning = g_ProgramModified ? "\n\nWarning: your unsaved changes in Quillon will be lost." : "";
    const std::vector<int> breakpoints = GetBreakpointLines();
    if (ShowMessageDialog("Quillon - File changed", name + " has been changed outside Quillon.\n\nReload it?" + warning,
                          DialogButtons::YesNo) != DialogAnswer::Yes ||
        !ReloadAtSameLine()) {
        MarkEditorTextUnsaved();
        return SetStatusText(name + " was changed outside Quillon - not reloaded");
    }
    for (const int line : breakpoints)
        SetBreakpointMarker(line, true);
    SetStatusText("Reloaded " + name);
}

// The stamp is taken before anything is asked, so the activations that the dialog causes find nothing new.
void CheckProgramFileChanged()
{
    if (!g_stamp || CurrentRun().IsActive() || CurrentRun().IsInsideStatement() ||
        GetFileStamp(g_ProgramPath) == g_stamp)
        return;
    g_stamp = GetFileStamp(g_ProgramPath);
    if (g_stamp)
        OfferReload(FileNameOf(g_ProgramPath));
    else
        ReportFileGone(FileNameOf(g_ProgramPath));
}

void BindSettings(ui::Settings& settings)
{
    if (!settings.IsReading())
        g_last_file = g_ProgramPath;
    settings.Group("Main").Bind("LastFile", g_last_file);
    settings.Group("Options").Bind("SaveOnRun", g_save_on_run).Bind("Backups", g_backups);
}

void Start()
{
    using ui::Command;
    ui::OnCommand(Command::New, NewProgram);
    ui::OnCommand(Command::Open, ShowOpenDialog);
    ui::OnCommand(Command::Save, SaveCodeWindowProgram);
    ui::OnCommand(Command::SaveAs, SaveProgramAs);
    ui::OnCommand(Command::CloseFile, CloseProgramFile);
    ui::OnCommand(Command::ReloadFromDisk, ReloadFromDisk);
    ui::OnToggle(Command::SaveOnRun, g_save_on_run);
    ui::OnToggle(Command::CreateBackups, g_backups);
    ui::ObserveWindows(ui::EventKind::Activated, CheckProgramFileChanged);
    ui::kMainWindow.On(ui::EventKind::FilesDropped, [](const ui::Event& drop) {
        if (!drop.files.empty())
            OpenProgramFile(drop.files.front());
    });
}

const ui::Feature kFeature({.settings = BindSettings, .start = Start});

} // namespace

void OpenProgramFile(const std::string& given_path)
{
    std::error_code ignored;
    const std::string path = fs::absolute(given_path, ignored).lexically_normal();
    if (CurrentRun().IsActive() || !ConfirmSaveChanges() || !LoadProgramIntoEditor(path))
        return;
    ResetDeviceSimulations();
    AddRecentFile(path);
    ClearConsole();
    OpenModulesForProgram();
    RescanProgram();
    SetStatusText(IsEditorTextProtected() ? "Opened " + FileNameOf(path) + " read-only: it is not a Kestrel program"
                                          : "Loaded " + FileNameOf(path) + " - press Run (F5)");
    OfferSavedBreakpoints();
}

void NewProgram()
{
    if (CurrentRun().IsActive() || !ConfirmSaveChanges())
        return;
    StartUntitledProgram();
    SetStatusText("New program");
}

bool ConfirmEditingProtectedText()
{
    if (CurrentRun().IsActive())
        return false;
    const std::string name = FileNameOf(g_ProgramPath);
    if (ShowMessageDialog(kTitle,
                          name + " is not a Kestrel program, so it was opened read-only.\n\nSaving it after an edit "
                                 "writes it as text and changes its bytes beyond your edit. Edit it anyway?",
                          DialogButtons::YesNo) != DialogAnswer::Yes)
        return false;
    ProtectEditorText(false);
    SetStatusText("You can edit " + name + " now");
    return true;
}

bool SaveCodeWindowProgram()
{
    return g_ProgramPath.empty() ? SaveProgramAs() : SaveProgramFile(std::string(g_ProgramPath));
}

bool SaveProgramBeforeRun()
{
    return !g_save_on_run || !g_ProgramModified || SaveCodeWindowProgram();
}

bool ConfirmSaveChanges()
{
    if (g_ProgramModified) {
        const DialogAnswer answer =
            ShowMessageDialog(kTitle, "Save changes to the program first?", DialogButtons::YesNoCancel);
        if (answer == DialogAnswer::Cancel || (answer == DialogAnswer::Yes && !SaveCodeWindowProgram()))
            return false;
    }
    SaveBreakpointFile();
    return true;
}

void ForgetEditorProgram()
{
    ReplaceProgram("", "");
    ResetDeviceSimulations();
}

void AdoptProgramFile(const std::string& path)
{
    AdoptFile(path);
}

bool LoadProgramText(std::string_view text, const std::string& path)
{
    if (!ConfirmSaveChanges())
        return false;
    ReplaceProgram(text, path);
    DeleteSavedVars();
    return true;
}

bool LoadNewProgram(std::string_view text, const std::string& path, bool run_after, bool keep_state,
                    std::u16string_view command_line)
{
    EndRunIfActive("Loading a new program");
    if (!LoadProgramText(text, path)) {
        SetInterpreterError("Cancelled: the program in the code window was kept");
        return false;
    }
    if (!keep_state)
        ResetDeviceSimulations();
    if (run_after)
        QueueRun(keep_state, command_line);
    else if (CurrentRun().ExecutesCommandLine())
        QueueDeferredAction(DeferredAction::Rescan);
    else
        RescanProgram();
    return true;
}

void OpenFirstProgram(const std::string& command_line_path)
{
    if (!command_line_path.empty())
        OpenProgramFile(command_line_path);
    else if (platform::IsFile(g_last_file))
        OpenProgramFile(g_last_file);
}

std::string FileNameOf(const std::string& path)
{
    return fs::path(path).filename();
}

} // namespace host
