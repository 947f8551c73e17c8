// Starts the desktop program offscreen on the given settings file, opens a project if one is named, lets it settle and
// quits as File > Exit does:
//   start_app [--settings FILE] [--project FILE.qlnproj] [--written FILE]
// Every dialog is cancelled. --written keeps the settings file that the program writes as it quits.
#include "host/shell/files/project.h"
#include "host/shell/host_main.h"
#include "host/shell/main_loop.h"
#include "host/toolkit/robot.h"
#include "platform/folders.h"
#include "tests/support/build_info.h"
#include "tests/support/temporary_folder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

void PrepareFolder(const test::TemporaryFolder& folder, const std::string& settings_file)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_LOGGING_RULES", "default.warning=false", 0);
    setenv("XDG_CONFIG_HOME", (folder / "settings").c_str(), 1);
    fs::create_directory_symlink(test::SourceFolder() / "commands", folder / "commands");
    fs::create_directory(folder / "x64");
    fs::create_directories(folder / "settings/Quillon");
    if (!settings_file.empty())
        fs::copy_file(settings_file, folder / "settings/Quillon/Quillon.ini");
    platform::SetProgramFolder(folder.Path());
    ui::robot::AnswerDialogsWith([](const ui::robot::Dialog& dialog) -> std::optional<std::string> {
        std::printf("dialog: %s\n", dialog.title.c_str());
        return std::nullopt;
    });
}

// Turns the main loop for a while, as a user who only watches.
void Settle()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < end)
        host::RunMainLoopTurn(ui::WaitEvent(10));
}

} // namespace

int main(int argc, char** argv)
{
    std::string settings, project, written;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        (option == "--settings" ? settings : option == "--project" ? project : written) = argv[i + 1];
    }
    test::TemporaryFolder folder;
    PrepareFolder(folder, settings);
    host::StartHost("");
    Settle();
    if (!project.empty()) {
        std::printf("project %s\n", host::OpenProjectFolder(project, true) ? "opened" : "not read");
        Settle();
    }
    host::ShutdownRuntime();
    if (!written.empty())
        fs::copy_file(folder / "settings/Quillon/Quillon.ini", written, fs::copy_options::overwrite_existing);
    std::printf("closed\n");
    return EXIT_SUCCESS;
}
