/*
 * Keeps one project open at a time, held as a path in g_ProjectFile, from which the project's
 * folder is worked out whenever it is needed. The New and Open commands and the start-up hook lead
 * to OpenProjectFolder, which stores the old project's main program, then switches the path, drive
 * A: and the menus. The main program is recorded in the project file relative to its folder, and
 * SaveProjectMainFile refreshes that record when a project is opened or closed and when the host
 * stops.
 */
#include "host/shell/files/project.h"

#include "common/text/split.h"
#include "host/bridge/frontend.h"
#include "host/devices/models/drive_folders.h"
#include "host/devices/models/program_folders.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/engine.h"
#include "host/interpreter/text/program_document.h"
#include "host/shell/files/program_file.h"
#include "host/toolkit/dialogs.h"
#include "host/toolkit/events.h"
#include "host/toolkit/feature.h"
#include "platform/files.h"

#include <utility>

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kGroup = "Project";
constexpr std::string_view kDefaultDriveA = "Drive A";
constexpr std::string_view kNewProjectTitle = "Quillon - New Project";

// Shows the reader's refusal itself, so callers need only test whether they got a value.
std::optional<ui::IniFile> ReadProjectFile(const std::string& path)
{
    std::string refusal;
    std::optional<ui::IniFile> project = ui::IniFile::Read(path, refusal);
    if (!refusal.empty())
        ShowMessageDialog("Quillon - Project", refusal);
    return project;
}

// A project may have been made on a PC whose paths have backslashes.
std::string ReadPath(const ui::IniFile& project, std::string_view key)
{
    // A missing key reads the same as an empty one, and "sub\main.bas" becomes "sub/main.bas".
    return common::ReplaceAll(project.Find(kGroup, key).value_or(""), "\\", "/");
}

std::string InProjectFolder(std::string_view path)
{
    // An absolute path replaces the folder in this join, so a drive kept elsewhere stays where it
    // is. An empty path gives the folder itself.
    return (fs::path(GetProjectFolder()) / path).lexically_normal();
}

// Empty for a path outside the project's folder.
std::string GetProjectRelativePath(const std::string& path)
{
    const std::string folder = GetProjectFolder();
    // Compares text only. The folder's closing slash keeps "/p/game2/a.bas" from matching
    // "/p/game/", while "/p/game/sub/a.bas" gives "sub/a.bas".
    return !folder.empty() && path.starts_with(folder) ? path.substr(folder.size()) : "";
}

void CreateProject(const std::string& path, const std::string& name)
{
    ui::IniFile project;
    project.Set(kGroup, "Name", name);
    project.Set(kGroup, "Main", "");
    project.Set(kGroup, "DriveA", kDefaultDriveA);
    // The file must be written first, because OpenProjectFolder reads it back; a failed write
    // skips the opening.
    if (!platform::WriteFileAtomically(path, project.Format()) || !OpenProjectFolder(path, false)) {
        ShowMessageDialog(kNewProjectTitle, "Quillon can't write " + path);
        return;
    }
    // An untitled program has an empty path and gets no warning.
    if (!g_ProgramPath.empty() && GetProjectRelativePath(g_ProgramPath).empty())
        ShowMessageDialog(kNewProjectTitle,
                          "Project " + name + " is open, with its own drive A:\n" + g_DriveFolders[kDriveA].folder +
                              "\n\nYour program is outside the project folder. File > Save As into\n" +
                              GetProjectFolder() + "\nmakes it the project's program.");
    // The call inside OpenProjectFolder ran while g_ProjectFile still named the previous project,
    // so the new one, whose Main is still empty, needs its own.
    SaveProjectMainFile();
}

void ChooseProjectFolder()
{
    const std::optional<std::string> chosen =
        ui::AskFolder("New project: choose or make its folder", fs::path(g_ProgramPath).parent_path().string());
    if (!chosen)
        return;
    const std::string folder = WithClosingSlash(*chosen);
    // The closing slash makes parent_path drop nothing but itself: "/home/me/game/" gives "game".
    // The root folder "/" gives an empty name, hence the fallback.
    const std::string folder_name = fs::path(folder).parent_path().filename();
    const std::string name = folder_name.empty() ? "Project" : folder_name;
    const std::string path = folder + name + ".qlnproj";
    if (!platform::IsFile(path))
        CreateProject(path, name);
    else if (ShowMessageDialog(kNewProjectTitle, path + "\nis there already. Open it?", DialogButtons::YesNo) ==
             DialogAnswer::Yes)
        OpenProjectFolder(path, true);
}

void OpenProjectDialog()
{
    const std::optional<std::string> path =
        ui::AskOpenFile("Open Quillon project", GetProjectFolder(), "Quillon projects (*.qlnproj)|*.qlnproj");
    if (path && !OpenProjectFolder(*path, true))
        ShowMessageDialog("Quillon", "Cannot open " + *path);
}

void CloseProject()
{
    if (g_ProjectFile.empty())
        return;
    // Must come before the path is cleared, which it needs both to find the folder and to write
    // the file.
    SaveProjectMainFile();
    g_ProjectFile.clear();
    UseDriveFolder(kDriveA, g_DriveFolders[kDriveA].chosen);
    BuildMenuBar();
    SetStatusText("Project closed: drive A: is " + g_DriveFolders[kDriveA].folder);
}

ui::Handler WhileStopped(void (*command)())
{
    // The test is made when the command is chosen, not when it is bound. During a run, even a
    // paused one, the choice is dropped without a message.
    return [command] {
        if (!CurrentRun().IsActive())
            command();
    };
}

void BindSettings(ui::Settings& settings)
{
    settings.Group("Options").Bind("Project", g_ProjectFile);
}

void Start()
{
    ui::OnCommand(ui::Command::NewProject, WhileStopped(ChooseProjectFolder));
    ui::OnCommand(ui::Command::OpenProject, WhileStopped(OpenProjectDialog));
    ui::OnCommand(ui::Command::CloseProject, WhileStopped(CloseProject));
}

void ReopenSavedProject()
{
    // Settings put the saved path straight into g_ProjectFile, before anything has been opened.
    // Emptying it keeps OpenProjectFolder from treating it as an outgoing project, and leaves no
    // project open if the file can't be read.
    const std::string path = std::exchange(g_ProjectFile, "");
    if (!path.empty() && !OpenProjectFolder(path, false))
        BuildMenuBar();
}

const ui::Feature
    kFeature({.settings = BindSettings, .start = Start, .ready = ReopenSavedProject, .stop = SaveProjectMainFile});

} // namespace

std::string GetProjectFolder()
{
    return WithClosingSlash(fs::path(g_ProjectFile).parent_path());
}

bool OpenProjectFolder(const std::string& project_file, bool open_main)
{
    // Has to run while g_ProjectFile still names the outgoing project. It also precedes the read,
    // so reopening the same project sees its updated Main.
    SaveProjectMainFile();
    const std::optional<ui::IniFile> project = ReadProjectFile(project_file);
    if (!project)
        return false;

    g_ProjectFile = fs::path(project_file).lexically_normal();
    const std::string drive = ReadPath(*project, "DriveA");
    UseDriveFolder(kDriveA, InProjectFolder(drive.empty() ? kDefaultDriveA : drive));
    // With no Main the joined path is the folder itself, which is not a file, so nothing is
    // opened.
    if (const std::string main = InProjectFolder(ReadPath(*project, "Main")); open_main && platform::IsFile(main))
        OpenProgramFile(main);

    BuildMenuBar();
    SetStatusText("Project " + fs::path(g_ProjectFile).stem().string() + ": drive A: is " +
                  g_DriveFolders[kDriveA].folder);
    return true;
}

void SaveProjectMainFile()
{
    // Empty when no project is open, the program is untitled or it lies outside the folder; the
    // project file is then not even read.
    const std::string main = GetProjectRelativePath(g_ProgramPath);
    std::optional<ui::IniFile> project = main.empty() ? std::nullopt : ReadProjectFile(g_ProjectFile);
    // ReadPath evens out the slashes, so a stored "sub\a.bas" equals "sub/a.bas" and causes no
    // rewrite.
    if (!project || ReadPath(*project, "Main") == main)
        return;
    project->Set(kGroup, "Main", main);
    if (!platform::WriteFileAtomically(g_ProjectFile, project->Format()))
        ShowMessageDialog("Quillon", "Cannot write " + g_ProjectFile);
}

} // namespace host
