/*
 * Creates, reopens, closes and uses projects, and checks what each step records. A project file
 * names the main program and the folder that serves as drive A, while Quillon's settings remember
 * which project was open. The tests compare both files with the globals g_ProjectFile and
 * g_DriveFolders.
 */
#include "host/devices/models/drive_folders.h"
#include "host/interpreter/frontend.h"
#include "host/shell/files/project.h"
#include "tests/app/support/app_test.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using ui::Command;

using Projects = test::AppTest;

// As the editor holds it, with LF; on disk the line ends in CR LF.
constexpr char kProgram[] = "PRINT \"Caf\xC3\xA9\"\n";

TEST_F(Projects, ANewProjectHasItsOwnDriveAndRecordsItsProgram)
{
    // Save As below writes into src, so that folder has to exist by then.
    fs::create_directories(folder / "Robot/src");
    Start();
    Answer((folder / "Robot").string());
    Choose(Command::NewProject);
    const fs::path project = folder / "Robot/Robot.qlnproj";
    EXPECT_EQ(host::g_ProjectFile, project.string());
    // Main stays empty until the program has a file; Save As then fills it in, relative to the
    // project's folder.
    EXPECT_THAT(test::GetFile(project), HasSubstr("[Project]\r\nName = Robot\r\nMain = \r\nDriveA = Drive A\r\n"));
    EXPECT_EQ(fs::path(host::g_DriveFolders[host::kDriveA].folder), folder / "Robot/Drive A/");
    EXPECT_TRUE(fs::is_directory(folder / "Robot/Drive A"));

    SetProgram(kProgram);
    Answer((folder / "Robot/src/main.bas").string());
    Choose(Command::SaveAs);
    const std::string settings = Quit();
    EXPECT_THAT(settings, HasSubstr("Project = " + project.string() + "\r\n"));
    EXPECT_THAT(test::GetFile(project), HasSubstr("Main = src/main.bas\r\n"));
    EXPECT_EQ(test::GetFile(folder / "Robot/src/main.bas"), "PRINT \"Caf\xC3\xA9\"\r\n");
}

TEST_F(Projects, AreOpenedAgainAtStart)
{
    const fs::path project = folder / "Robot/Robot.qlnproj";
    // Main is written with a backslash and the file starts with a byte order mark; both must still
    // lead to src/main.bas.
    test::PutFile(project, "\xEF\xBB\xBF[Project]\r\nName = Robot\r\nMain = src\\main.bas\r\nDriveA = Drive A\r\n");
    test::PutFile(folder / "Robot/src/main.bas", "PRINT \"Caf\xC3\xA9\"\r\n");
    WriteSettings("[Main]\nLastFile = " + (folder / "Robot/src/main.bas").string() + "\n[Options]\nProject = " +
                  project.string() + "\n");
    Start();
    EXPECT_EQ(host::g_ProjectFile, project.string());
    EXPECT_EQ(fs::path(host::g_DriveFolders[host::kDriveA].folder), folder / "Robot/Drive A/");
    EXPECT_EQ(host::GetEditorText(), kProgram);

    Choose(Command::CloseProject);
    EXPECT_TRUE(host::g_ProjectFile.empty());
    EXPECT_THAT(Status(), testing::StartsWith("Project closed: drive A: is "));
    EXPECT_NE(fs::path(host::g_DriveFolders[host::kDriveA].folder), folder / "Robot/Drive A/");
}

TEST_F(Projects, FilesShowTheProjectsDrive)
{
    const fs::path project = folder / "Robot/Robot.qlnproj";
    // Here the drive is a full path instead of a name inside the project. The 4 listed below is
    // the size of "1234".
    test::PutFile(project, "[Project]\r\nName = Robot\r\nMain = \r\nDriveA = " +
                               (folder / "Robot/Parts").string() + "\r\n");
    test::PutFile(folder / "Robot/Parts/motor.bas", "1234");
    Start();
    ASSERT_TRUE(host::OpenProjectFolder(project.string(), false));
    EXPECT_THAT(RunOnHost("FILES\n"), HasSubstr("A:/\n         4  motor.bas\n0 directories, 1 file\n"));
}

} // namespace
