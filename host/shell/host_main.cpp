/*
 * Takes the desktop program from start-up through main-loop turns to shutdown. Features join in at
 * three stages: start, once the main and console windows exist; ready, once the window places are
 * restored and the board catalogue is loaded; and stop, after the settings are saved. The first
 * program is opened after the ready hooks, so a saved project has already been reopened by then.
 */
#include "host/shell/host_main.h"

#include "host/bridge/board_choice.h"
#include "host/bridge/frontend.h"
#include "host/devices/models/drive_folders.h"
#include "host/interpreter/storage/slots.h"
#include "host/shell/commands/icons.h"
#include "host/shell/console/console_window.h"
#include "host/shell/files/program_file.h"
#include "host/shell/main_loop.h"
#include "host/shell/main_window.h"
#include "host/shell/panes/floating_panes.h"
#include "host/shell/settings_file.h"
#include "host/shell/window_places.h"
#include "host/toolkit/application.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/main_gadgets.h"
#include "platform/files.h"
#include "platform/folders.h"

#include <cstdio>
#include <cstdlib>

namespace host {
namespace {

void RunFeatureHooks(void (*ui::FeatureHooks::*stage)())
{
    for (const ui::FeatureHooks& feature : ui::Features()) {
        // A feature leaves a stage null when it has nothing to do there, as the Recent list does
        // with ready and stop.
        if (feature.*stage)
            (feature.*stage)();
    }
}

[[noreturn]] void GiveUp(const std::string& reason)
{
    // There is no main window to show a message in, so the reason goes to stderr. _Exit ends the
    // process without running static destructors or exit handlers.
    std::fprintf(stderr, "Quillon cannot open its main window: %s\n", reason.c_str());
    std::_Exit(EXIT_FAILURE);
}

void ReportMissingDriveFolder()
{
    const std::string missing = TakeMissingDriveAFolder();
    if (missing.empty())
        return;
    ShowMessageDialog("Quillon - Drive A:",
                      "The Drive A: folder\n" + missing + "\ncan't be found, so Quillon is using\n" +
                          g_DriveFolders[kDriveA].folder + "\n\nOptions > Drive A: chooses another.");
}

void ReportRefusedSettings()
{
    if (const std::string refusal = TakeSettingsRefusal(); !refusal.empty())
        ShowMessageDialog("Quillon - Settings", refusal);
}

// A save that was killed halfway leaves its hidden temporary file beside the old one, which it never replaced: the
// desktop program's own, and a core's SAVE. A path on a board's drive has at most 127 characters, so no folder of it
// lies deeper than this.
void RemoveLeftoverTemporaryFiles()
{
    // Each folder in a path takes at least two characters, a name and a slash, so 127 characters
    // hold at most 63 folders.
    constexpr int kFolderLevels = 64;
    for (const DriveFolder& drive : g_DriveFolders)
        platform::RemoveLeftoverTemporaryFiles(drive.folder, kFolderLevels);
    platform::RemoveLeftoverTemporaryFiles(platform::SettingsFolder(), kFolderLevels);
}

} // namespace

void StartHost(const std::string& program_path)
{
    ui::StartToolkit(GiveUp);
    ui::SetApplicationIcon(DrawApplicationIcon);
    LoadSettings();
    EnsureDriveAFolder();
    LoadLibraryFile();

    CreateMainWindow();
    CreateConsoleWindow();
    RunFeatureHooks(&ui::FeatureHooks::start);
    StartMainTimers();

    RestoreWindowPlaces();
    ui::kMainWindow.Show();
    RestoreFloatingPanes();
    SetStatusText("Drive A: is " + g_DriveFolders[kDriveA].folder + "   (Options > Drive A:)");
    // The drive folder was settled before any window existed; the report waits until the main
    // window is shown.
    ReportMissingDriveFolder();
    ReportRefusedSettings();

    LoadBoardCatalogue();
    RunFeatureHooks(&ui::FeatureHooks::ready);
    // Follows the ready hooks because reopening a project may move drive A:, and the folder in use
    // is the one searched.
    RemoveLeftoverTemporaryFiles();
    BuildMenuBar();
    UpdateMainTitle();

    SetStatusText("Type a program or open a .bas file (File > Open, drag and drop, or command line).");
    OpenFirstProgram(program_path);
    RestoreConsoleWindow();
    FocusCodeEditor();
}

void ShutdownRuntime()
{
    // Settings are written before the stop hooks run, so a value changed by a hook is not part of
    // this save.
    SaveSettings();
    RunFeatureHooks(&ui::FeatureHooks::stop);
    ui::StopToolkit();
}

int RunHostMain(const std::string& program_path)
{
    StartHost(program_path);
    // The body is empty because the condition does the whole turn.
    while (RunMainLoopTurn()) {
    }
    ShutdownRuntime();
    return EXIT_SUCCESS;
}

} // namespace host
