// Options > Drive A: and Options > SD Card (Drive B:).
#include "host/bridge/core/core_library.h"
#include "host/bridge/frontend.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/drive_folders.h"
#include "host/interpreter/storage/drive_paths.h"
#include "host/toolkit/desktop.h"
#include "host/toolkit/dialogs.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/menus.h"
#include "platform/files.h"

namespace host {
namespace {

using ui::Command;

// What differs between the two drives, so that one set of handlers serves both.
struct DriveCommands {
    Drive drive;
    void (*ensure_folder)();
    std::string_view status_lead;
    std::string_view chooser_title;
    Command show;
    Command choose;
    Command use_default;
    // The first of kMaxRecentDriveFolders commands; their handler gets the position in the recent
    // list as its index.
    Command first_recent;
};

constexpr DriveCommands kDrives[] = {
    {kDriveA, EnsureDriveAFolder, "Drive A: is ", "Folder for the Zedu's drive A: (Make New Folder makes a new one)",
     Command::ShowDriveA, Command::ChooseDriveAFolder, Command::DefaultDriveA, Command::FirstRecentDriveA},
    {kDriveB, EnsureDriveBFolder, "Drive B: (the SD card) is ",
     "Folder for the Zedu's SD card, drive B: (Make New Folder makes a new one)", Command::ShowDriveB,
     Command::ChooseDriveBFolder, Command::DefaultDriveB, Command::FirstRecentDriveB},
};

const std::string& ExistingFolder(const DriveCommands& commands)
{
    commands.ensure_folder();
    return g_DriveFolders[commands.drive].folder;
}

void SetDriveFolder(const DriveCommands& commands, const std::string& folder)
{
    ChooseDriveFolder(commands.drive, folder);
    // The folder is read back because the argument may be empty, which asks for the default and
    // names no folder.
    SetStatusText(std::string(commands.status_lead) + g_DriveFolders[commands.drive].folder);
    BuildMenuBar();
}

// The handlers keep a reference to commands after this returns, so it must be an element of
// kDrives, which lasts as long as the program; a local copy would dangle.
void RegisterDriveCommands(const DriveCommands& commands)
{
    ui::OnCommand(commands.show, [&] { ui::OpenFolder(ExistingFolder(commands)); });
    ui::OnCommand(commands.use_default, [&] { SetDriveFolder(commands, ""); });
    ui::OnCommand(commands.choose, [&] {
        if (const std::optional<std::string> folder = ui::AskFolder(commands.chooser_title, ExistingFolder(commands)))
            SetDriveFolder(commands, *folder);
    });
    ui::OnCommands(commands.first_recent, kMaxRecentDriveFolders, [&](int index) {
        // A copy, because SetDriveFolder takes the folder by reference and the live list may
        // change while the choice is stored.
        const std::vector<std::string> recent = g_DriveFolders[commands.drive].recent;
        // With three recent folders, indexes 0 to 2 can act and index 3 does nothing; a folder
        // that is no longer there is passed over too.
        if (index < std::ssize(recent) && platform::IsFolder(recent[index]))
            SetDriveFolder(commands, recent[index]);
    });
}

void OnCardMoved()
{
    const bool inserted = g_BoardOptions.sd_inserted;
    SendSdCardToCore();
    // Drive B: does not stay current without its card. Putting the card back does not return to B:
    // by itself.
    if (!inserted)
        g_CurrentDrive = kDriveA;
    SetStatusText(inserted ? "SD card in" : "SD card out: drive B: gives 'SD card not found'");
}

void Start()
{
    for (const DriveCommands& commands : kDrives)
        RegisterDriveCommands(commands);
    ui::OnToggle(Command::CardInserted, g_BoardOptions.sd_inserted, OnCardMoved);
}

const ui::Feature kFeature({.start = Start});

} // namespace
} // namespace host
