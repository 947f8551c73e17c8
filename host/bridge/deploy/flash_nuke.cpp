// Flash_Nuke: the simulated Zedu made blank on both engines, as the flash_nuke.uf2 utility blanks a real one. Gone are
// the flash images of every core edition with what the host knows of them, the interpreter's flash slots, library
// and saved variables, every OPTION and pin setting, and, when the user asks for it, the files of drives A: and B:.
// The program in the code window stays.
#include "common/text/split.h"
#include "host/bridge/core/core_library.h"
#include "host/bridge/engine/engine.h"
#include "host/bridge/frontend.h"
#include "host/bridge/link/monitor.h"
#include "host/interpreter/hardware/option_pins.h"
#include "host/bridge/setup/option_memo.h"
#include "host/devices/models/drive_folders.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/program_folders.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/storage/drive_paths.h"
#include "host/interpreter/storage/program_commands.h"
#include "host/interpreter/storage/slots.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/menus.h"

#include <filesystem>

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTitle = "Quillon - Flash_Nuke";
constexpr size_t kFailuresInStatus = 3;

// Deletes, and keeps the names of what would not go.
class Eraser {
public:
    // A file, or a link itself. What is not there is no failure.
    void Remove(const fs::path& path)
    {
        std::error_code error;
        if (fs::symlink_status(path, error).type() == fs::file_type::not_found)
            return;
        if (!fs::remove(path, error))
            failures_.push_back(path.string());
    }

    // Everything in the folder, which stays. A link is removed itself: what it points at is no part of the drive.
    void EmptyFolder(const fs::path& folder)
    {
        for (const fs::path& entry : Entries(folder)) {
            std::error_code error;
            if (fs::symlink_status(entry, error).type() == fs::file_type::directory) {
                EmptyFolder(entry);
                if (!fs::is_empty(entry, error))
                    continue; // what is inside it has been named
            }
            Remove(entry);
        }
    }

    // The flash images of every edition, beside the core libraries.
    void RemoveFlashImages()
    {
        for (const fs::path& entry : Entries(GetAppFolder())) {
            const std::string name = entry.filename().string();
            std::error_code error;
            if (name.starts_with("flash_") && name.ends_with(".bin") &&
                fs::symlink_status(entry, error).type() != fs::file_type::directory)
                Remove(entry);
        }
    }

    const std::vector<std::string>& Failures() const { return failures_; }

private:
    std::vector<fs::path> Entries(const fs::path& folder)
    {
        std::vector<fs::path> entries;
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            entries.push_back(it->path());
        if (error && fs::exists(folder))
            failures_.push_back(folder.string());
        return entries;
    }

    std::vector<std::string> failures_;
};

std::string Question()
{
    std::string text = "Erase the simulated Zedu completely, like flash_nuke.uf2?\n\n";
    text += "Gone: the saved program, flash slots 1-";
    text += std::to_string(kFlashSlots);
    text += ", the library, saved variables, every pin setting and every OPTION\n"
            "(AUTORUN, LCDPANEL, GPS, AUDIO, SYSTEM I2C / SPI, SDCARD, WIFI, PSRAM ...), on the interpreter and the "
            "firmware core.\n\n"
            "Kept: drive A: and drive B: (the Drive A and Drive B folders), and the program in the code window, unless "
            "the box below is ticked. This can't be undone.";
    return text;
}

// Nothing is erased unless every question was answered Yes.
bool Confirm(bool& erase_drives)
{
    erase_drives = false;
    if (ShowMessageDialog(kTitle, Question(), DialogButtons::YesNo,
                          "Erase drive A: and drive B: as well (every file on them will be lost)",
                          erase_drives) != DialogAnswer::Yes)
        return false;
    return !erase_drives ||
           ShowMessageDialog(kTitle,
                             "Every file and folder in these will be deleted:\n\n  " + g_DriveFolders[kDriveA].folder +
                                 "\n  " + g_DriveFolders[kDriveB].folder + "\n\nAll will be lost. Erase the drives?",
                             DialogButtons::YesNo) == DialogAnswer::Yes;
}

void Erase(bool erase_drives)
{
    if (IsMonitoringCore())
        StopConsoleMonitor("flash erased");
    StopCore();

    Eraser eraser;
    eraser.RemoveFlashImages();
    g_CoreLcdPanelMemo.clear();
    g_CoreOptionMemo.clear();
    ForgetProgramInCore();
    for (int slot = 1; slot <= kFlashSlots; ++slot)
        eraser.Remove(GetFlashSlotPath(slot));
    g_LibraryText.clear();
    eraser.Remove(GetLibraryPath());
    eraser.Remove(GetSavedVarsPath());
    if (erase_drives) {
        eraser.EmptyFolder(g_DriveFolders[kDriveA].folder);
        eraser.EmptyFolder(g_DriveFolders[kDriveB].folder);
    }
    ResetBoardOptions();
    g_PersistentValue = 0;

    AddSimulationLogLine(erase_drives
                             ? "Flash_Nuke: flash, library, saved variables, pins, options and drives A: and B: erased"
                             : "Flash_Nuke: flash, library, saved variables, pins and options erased (drives A: and "
                               "B: kept)");
    for (const std::string& path : eraser.Failures())
        AddSimulationLogLine("Flash_Nuke: could not delete " + path);
    if (IsConsoleMode())
        OpenCoreConsole(); // the core starts again on fresh, empty flash

    const std::vector<std::string>& failures = eraser.Failures();
    if (failures.empty())
        return SetStatusText("Flash_Nuke: the simulated Zedu is blank, as after flash_nuke.uf2");
    std::vector<std::string> named(failures.begin(), failures.begin() + std::min(failures.size(), kFailuresInStatus));
    SetStatusText("Flash_Nuke: could not delete " + common::Join(named, ", ") +
                  (failures.size() > named.size() ? " and " + std::to_string(failures.size() - named.size()) + " more"
                                                  : "") +
                  " (see the simulation log); the rest is erased");
}

void EraseSimulatedBoard()
{
    if (CurrentRun().IsActive())
        return (void)ShowMessageDialog(kTitle, "Stop the program first.");
    EnsureDriveAFolder();
    EnsureDriveBFolder();
    bool erase_drives = false;
    if (Confirm(erase_drives))
        Erase(erase_drives);
}

const ui::Feature kFeature({.start = [] { ui::OnCommand(ui::Command::FlashNuke, EraseSimulatedBoard); }});

} // namespace
} // namespace host
