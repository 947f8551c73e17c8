/*
 * Keeps a usable PC folder behind each drive in g_DriveFolders. ChooseDriveFolder goes through
 * UseDriveFolder, which stores the folder, resets the current directory and lets the Ensure
 * function of that drive replace a folder it does not accept. The resulting folder is therefore
 * read back from the state afterwards, not taken from the argument.
 */
#include "host/devices/models/drive_folders.h"

#include "host/devices/models/program_folders.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace host {
namespace {

std::string FolderName(Drive drive)
{
    return drive == kDriveA ? "Drive A/" : "Drive B/";
}

// A program that could KILL the files of such a folder could damage Quillon itself.
bool IsQuillonsOwnFolder(const std::string& folder)
{
    // The folder must already end in a slash, for the comparison as well as for appending
    // "commands".
    return folder == WithClosingSlash(platform::ProgramFolder()) || platform::IsFolder(folder + "commands");
}

std::string MakeDefaultFolder(Drive drive)
{
    std::string folder = DefaultDriveFolder(drive);
    if (!platform::EnsureFolder(folder)) {
        folder = WithClosingSlash(platform::DocumentsFolder()) + "Quillon " + FolderName(drive);
        platform::EnsureFolder(folder);
    }
    return folder;
}

} // namespace

std::string DefaultDriveFolder(Drive drive)
{
    return WithClosingSlash(platform::ProgramFolder()) + FolderName(drive);
}

void EnsureDriveAFolder()
{
    std::string& folder = g_DriveFolders[kDriveA].folder;
    folder = WithClosingSlash(folder);
    if (folder.empty() || IsQuillonsOwnFolder(folder))
        folder = MakeDefaultFolder(kDriveA);
    else
        platform::EnsureFolder(folder);
}

void EnsureDriveBFolder()
{
    std::string& folder = g_DriveFolders[kDriveB].folder;
    folder = WithClosingSlash(folder);
    if (folder.empty() || !platform::EnsureFolder(folder))
        folder = MakeDefaultFolder(kDriveB);
}

void UseDriveFolder(Drive drive, const std::string& folder)
{
    g_DriveFolders[drive].folder = folder;
    g_DriveFolders[drive].current_directory = "/";
    if (drive == kDriveA)
        EnsureDriveAFolder();
    else
        EnsureDriveBFolder();
}

void ChooseDriveFolder(Drive drive, const std::string& folder)
{
    std::string wanted = WithClosingSlash(folder);
    // Picking the program's own folder for drive A: gives its "Drive A/" subfolder instead of a
    // refusal.
    if (!wanted.empty() && IsQuillonsOwnFolder(wanted))
        wanted += FolderName(drive);
    UseDriveFolder(drive, wanted);

    DriveFolder& state = g_DriveFolders[drive];
    // The default is recorded as an empty choice, and does not enter the recent list.
    state.chosen = state.folder == DefaultDriveFolder(drive) ? "" : state.folder;
    if (state.chosen.empty())
        return;
    // Removing an equal entry first moves a folder chosen again to the front without listing it
    // twice. One insertion a call means that one pop_back is enough to keep the limit.
    std::erase(state.recent, state.chosen);
    state.recent.insert(state.recent.begin(), state.chosen);
    if (state.recent.size() > kMaxRecentDriveFolders)
        state.recent.pop_back();
}

} // namespace host
