// Times the desktop program, offscreen, as a user would see it: time_app [--board NAME] FIGURE
//   rerun    F5 twice on one program; the milliseconds from the second F5 to its first output
//   flood    100,000 printed lines on the core; whether the Console ends with all of the last rows, in order, the
//            seconds it took and the longest turn of the main loop in milliseconds
//   first    F5 on a fresh flash with a panel and a card chosen, as after a change of board or options: the
//            milliseconds to the first output, and where they went (starting the core, the OPTION lines, AUTOSAVE,
//            RUN to the output), with the number of OPTION lines and the longest stretch without a new status text
// Each figure prints "name value" lines.
#include "host/bridge/run/core_run.h"
#include "host/devices/models/core_link.h"
#include "host/interpreter/core/run/deferred.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/engine.h"
#include "host/shell/host_main.h"
#include "host/shell/main_loop.h"
#include "host/toolkit/main_gadgets.h"
#include "host/toolkit/menus.h"
#include "host/toolkit/window.h"
#include "platform/folders.h"
#include "tests/support/build_info.h"
#include "tests/support/temporary_folder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::minutes(5);
constexpr int kFloodLines = 100000;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The board's hardware as the first run must set it up: a panel and a card on the system SPI bus.
constexpr char kFirstRunOptions[] =
    "[WiFiSim]\nLcdPanel = ILI9341\nSysSpiClk = 18\nSysSpiMosi = 19\nSysSpiMiso = 16\nSdCs = 22\n";

void PrepareFolder(const test::TemporaryFolder& folder, const std::string& board, const std::string& settings = "")
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_LOGGING_RULES", "default.warning=false", 0);
    setenv("XDG_CONFIG_HOME", (folder / "settings").c_str(), 1);
    fs::create_directory_symlink(test::SourceFolder() / "commands", folder / "commands");
    fs::create_directory(folder / "x64");
    for (const fs::directory_entry& entry : fs::directory_iterator(test::BuiltProgramFolder() / "x64")) {
        if (entry.path().extension() == ".so")
            fs::create_symlink(entry.path(), folder / "x64" / entry.path().filename());
    }
    test::PutFile(folder / "settings/Quillon/Quillon.ini", "[Main]\nHardware = " + board + "\n" + settings);
    platform::SetProgramFolder(folder.Path());
}

// The longest turn seen while waiting.
double g_longest_turn_ms = 0;

bool RunUntil(const std::function<bool()>& condition)
{
    const Clock::time_point deadline = Clock::now() + kPatience;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        const Clock::time_point turn = Clock::now();
        host::RunMainLoopTurn(ui::WaitEvent(host::ChooseEventWait()));
        g_longest_turn_ms = std::max(g_longest_turn_ms, MillisecondsSince(turn));
    }
    return true;
}

bool ConsoleShows(std::string_view text)
{
    return ui::kConsoleOutput.Text().find(text) != std::string::npos;
}

bool IsStopped()
{
    return !host::CurrentRun().IsActive() && !host::HasDeferredAction();
}

bool PressRun(std::string_view program)
{
    ui::kCodeEditor.SetText(program);
    ui::RunCommand(ui::Command::Run);
    return host::g_CoreRunActive;
}

int MeasureRerun()
{
    constexpr char kProgram[] = "PRINT \"ready\"\n";
    if (!PressRun(kProgram) || !RunUntil(IsStopped))
        return std::fprintf(stderr, "The core did not run the program\n"), EXIT_FAILURE;
    const Clock::time_point start = Clock::now();
    ui::RunCommand(ui::Command::Run);
    if (!RunUntil([] { return ConsoleShows("ready"); }))
        return EXIT_FAILURE;
    std::printf("rerun_ms %.0f\n", MillisecondsSince(start));
    return RunUntil(IsStopped) ? EXIT_SUCCESS : EXIT_FAILURE;
}

int MeasureFlood()
{
    const Clock::time_point start = Clock::now();
    if (!PressRun("FOR i = 1 TO " + std::to_string(kFloodLines) + " : PRINT i : NEXT\n") || !RunUntil(IsStopped))
        return EXIT_FAILURE;
    const double seconds = MillisecondsSince(start) / 1000;

    // The Console keeps its newest rows: they must be the last lines, every one of them and in order.
    constexpr int kCheckedRows = 1900;
    int expected = kFloodLines;
    int checked = 0;
    bool complete = true;
    for (int row = ui::kConsoleOutput.RowCount() - 1; row >= 0 && checked < kCheckedRows; --row) {
        const std::string text = ui::kConsoleOutput.Row(row);
        if (text.find_first_of("0123456789") == std::string::npos || text.find_first_not_of(" 0123456789") != text.npos)
            continue;
        complete &= std::atoi(text.c_str()) == expected--;
        ++checked;
    }
    complete &= checked == kCheckedRows;
    std::printf("flood_complete %d\nflood_seconds %.1f\nlongest_turn_ms %.0f\n", complete ? 1 : 0, seconds,
                g_longest_turn_ms);
    return EXIT_SUCCESS;
}

int MeasureFirstRun()
{
    constexpr char kProgram[] = "PRINT \"ready\"\n";
    using host::CoreRunState;
    double state_ms[4] = {};
    int setup_lines = 0;
    double longest_silence_ms = 0;
    std::string status;
    Clock::time_point status_since = Clock::now();
    Clock::time_point state_since = Clock::now();
    CoreRunState state = CoreRunState::Idle;
    // Follows the run's steps at every turn, and how long the status bar stays the same.
    const auto watch = [&] {
        const Clock::time_point now = Clock::now();
        if (const CoreRunState next = host::GetCoreRunState(); next != state) {
            state_ms[static_cast<int>(state)] += MillisecondsSince(state_since);
            state_since = now;
            state = next;
        }
        if (const std::string text = ui::kMainWindow.StatusText(0); text != status) {
            constexpr std::string_view kLineNumber = "(set-up line ";
            if (const size_t at = text.find(kLineNumber); at != std::string::npos)
                setup_lines = std::max(setup_lines, std::atoi(text.c_str() + at + kLineNumber.size()));
            longest_silence_ms = std::max(longest_silence_ms, MillisecondsSince(status_since));
            status = text;
            status_since = now;
        }
        return ConsoleShows("ready");
    };

    const Clock::time_point start = Clock::now();
    if (!PressRun(kProgram))
        return std::fprintf(stderr, "The core did not start\n"), EXIT_FAILURE;
    const double start_ms = MillisecondsSince(start);
    state = host::GetCoreRunState();
    state_since = status_since = Clock::now();
    if (!RunUntil(watch))
        return std::fprintf(stderr, "The program printed nothing\n"), EXIT_FAILURE;
    watch();
    state_ms[static_cast<int>(state)] += MillisecondsSince(state_since);
    std::printf("first_ms %.0f\nstart_ms %.0f\nsetup_ms %.0f\nsetup_lines %d\nautosave_ms %.0f\nrun_ms %.0f\n"
                "silence_ms %.0f\n",
                MillisecondsSince(start), start_ms, state_ms[static_cast<int>(CoreRunState::SettingUp)], setup_lines,
                state_ms[static_cast<int>(CoreRunState::Loading)], state_ms[static_cast<int>(CoreRunState::Running)],
                longest_silence_ms);
    return RunUntil(IsStopped) ? EXIT_SUCCESS : EXIT_FAILURE;
}

} // namespace

int main(int argc, char** argv)
{
    std::string board = "CorvalisRP2350";
    std::string figure;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--board" && i + 1 < argc)
            board = argv[++i];
        else
            figure = argv[i];
    }
    if (figure != "rerun" && figure != "flood" && figure != "first") {
        std::fprintf(stderr, "usage: time_app [--board NAME] rerun|flood|first\n");
        return EXIT_FAILURE;
    }
    test::TemporaryFolder folder;
    PrepareFolder(folder, board, figure == "first" ? kFirstRunOptions : "");
    host::StartHost("");
    const int result = figure == "rerun" ? MeasureRerun() : figure == "flood" ? MeasureFlood() : MeasureFirstRun();
    host::ShutdownRuntime();
    return result;
}
