/*
 * Drives the whole desktop program inside the test's process, with a temporary folder in place of
 * its program folder, settings and drives. The constructor prepares the environment and the dialog
 * responder, Start brings the program up, and Quit or the destructor shuts it down. The user
 * actions hand their input to the robot and then call Settle, which turns the main loop until the
 * input has been dealt with. Programs go through PressRun, which picks the engine, and the Run
 * functions wait for the end with RunUntil. Nothing happens in the program between these calls,
 * since only they turn its loop.
 */
#include "tests/app/support/app_test.h"

#include "host/bridge/run/core_run.h"
#include "host/devices/models/core_link.h"
#include "host/devices/models/drive_folders.h"
#include "host/interpreter/core/run/deferred.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/engine.h"
#include "host/shell/host_main.h"
#include "host/shell/main_loop.h"
#include "platform/folders.h"
#include "tests/support/wait.h"

#include <cstdlib>

namespace test {
namespace {

namespace fs = std::filesystem;
namespace robot = ui::robot;

// The main window is 1000 by 660, and Qt's own offscreen monitor is smaller.
constexpr char kMonitor[] = R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": 1920, "height": 1080,
                                             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";

// Links the built core libraries into the folder that stands for the program's own, so that it
// finds them there without a copy.
void LinkCoreLibraries(const fs::path& core_folder)
{
    fs::create_directory(core_folder);
    // With an error code the iterator does not throw when the directory is missing but starts at
    // its end, so a build without cores just gets an empty folder.
    std::error_code none_built;
    for (const fs::directory_entry& entry : fs::directory_iterator(BuiltProgramFolder() / "x64", none_built)) {
        const fs::path& file = entry.path();
        if (file.extension() == ".so")
            fs::create_symlink(file, core_folder / file.filename());
    }
}

} // namespace

// All of this has to be in place before Start: Qt reads its platform and logging variables as it
// comes up, and the program looks in the folders set here.
AppTest::AppTest()
{
    PutFile(folder / "monitor.json", kMonitor);
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + (folder / "monitor.json").string()).c_str(), 1);
    // The last argument is 0, unlike its neighbours', so logging rules that are already set in the
    // environment win.
    setenv("QT_LOGGING_RULES", "default.warning=false", 0);
    // SettingsPath relies on this folder; the two must agree.
    setenv("XDG_CONFIG_HOME", (folder / "settings").c_str(), 1);
    fs::create_directory_symlink(SourceFolder() / "commands", folder / "commands");
    LinkCoreLibraries(folder / "x64");
    platform::SetProgramFolder(folder.Path());

    // The dialog is recorded first, then the look callback runs, and only then is an answer taken,
    // so the callback may itself call Answer for the dialog that is open. Answers are used in the
    // order they were queued.
    robot::AnswerDialogsWith([this](const robot::Dialog& dialog) -> std::optional<std::string> {
        dialogs.push_back(dialog);
        if (look_at_dialog_)
            look_at_dialog_();
        if (answers_.empty())
            return std::nullopt;
        std::string answer = std::move(answers_.front());
        answers_.pop_front();
        return answer;
    });
}

// A test that has called Quit must not shut the program down twice, which is_started_ prevents.
// The temporary folder is a member and so outlives this body, in which the settings are still
// written and read back.
AppTest::~AppTest()
{
    if (is_started_)
        Quit();
}

void AppTest::WriteSettings(std::string_view ini_text) const
{
    PutFile(SettingsPath(), ini_text);
}

void AppTest::ChooseBoardAtStart(std::string_view board) const
{
    WriteSettings("[Main]\nHardware = " + std::string(board) + "\n");
}

void AppTest::Start(const std::string& program_path)
{
    host::StartHost(program_path);
    is_started_ = true;
    Settle();
}

// The file is read after the shutdown, which writes it.
std::string AppTest::Quit()
{
    is_started_ = false;
    host::ShutdownRuntime();
    return GetFile(SettingsPath());
}

void AppTest::Turn(const ui::Event& event)
{
    // A turn gives false once the program wants to end; the |= keeps that for HasQuit even if
    // later turns give true.
    has_quit_ |= !host::RunMainLoopTurn(event);
}

void AppTest::Settle()
{
    // Timers never stop coming, so it is the other events that must have run out.
    for (int quiet_turns = 0; quiet_turns < 3;) {
        // Waits for nothing: an empty event means that the queue is drained. Three turns in a row
        // with no event or only a timer end the loop, and anything else starts the count again:
        // key, timer, none, timer counts 0, 1, 2, 3. The turn is made even without an event.
        const ui::Event event = ui::WaitEvent(0);
        quiet_turns = event && event.kind != ui::EventKind::Timer ? 0 : quiet_turns + 1;
        Turn(event);
    }
}

bool AppTest::RunUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // The condition comes before the deadline, so one that already holds needs no turn, and one
    // that comes true in the last turn still counts.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        Turn(ui::WaitEvent(host::ChooseEventWait()));
    }
    return true;
}

bool AppTest::RunUntilConsoleShows(std::string_view text)
{
    // Searches the raw text, including the line that names the engine, which Console leaves out.
    return RunUntil([&] { return ui::kConsoleOutput.Text().find(text) != std::string::npos; });
}

bool AppTest::RunUntilStopped()
{
    // A run can be over while an action put off until its end still waits, so both must be done.
    return RunUntil([] { return !host::CurrentRun().IsActive() && !host::HasDeferredAction(); });
}

void AppTest::Choose(ui::Command command)
{
    // EXPECT lets the test go on after a refused action, so one cause can show up as several
    // failures.
    EXPECT_TRUE(robot::ChooseMenuItem(command)) << "menu item " << int(command);
    Settle();
}

void AppTest::ClickToolbar(ui::Command command)
{
    EXPECT_TRUE(robot::ClickToolbarButton(command)) << "toolbar button " << int(command);
    Settle();
}

void AppTest::Click(ui::Gadget button_or_check_box)
{
    EXPECT_TRUE(robot::Click(button_or_check_box)) << "gadget " << button_or_check_box.id;
    Settle();
}

void AppTest::Click(ui::Gadget canvas, ui::Point position)
{
    EXPECT_TRUE(robot::Mouse(canvas, ui::EventType::Click, position)) << "gadget " << canvas.id;
    Settle();
}

void AppTest::Drag(ui::Gadget canvas, ui::Point from, ui::Point to)
{
    // Only the press is checked; the move and the release follow it without a Settle between, as
    // one gesture.
    EXPECT_TRUE(robot::Mouse(canvas, ui::EventType::LeftDown, from)) << "gadget " << canvas.id;
    robot::Mouse(canvas, ui::EventType::MouseMove, to);
    robot::Mouse(canvas, ui::EventType::LeftUp, to);
    Settle();
}

void AppTest::Select(ui::Gadget combo_list_or_tabs, int index)
{
    EXPECT_TRUE(robot::Choose(combo_list_or_tabs, index)) << "gadget " << combo_list_or_tabs.id;
    Settle();
}

void AppTest::Slide(ui::RangeGadget gadget, int value)
{
    EXPECT_TRUE(robot::Slide(gadget, value)) << "gadget " << gadget.id;
    Settle();
}

void AppTest::Type(ui::Gadget gadget, std::string_view text)
{
    EXPECT_TRUE(robot::Type(gadget, text)) << "gadget " << gadget.id;
    Settle();
}

void AppTest::Press(ui::Window window, ui::KeyCombination keys)
{
    robot::KeyDown(window, keys);
    robot::KeyUp(window, keys);
    Settle();
}

void AppTest::Close(ui::Window window)
{
    robot::ClickCloseBox(window);
    Settle();
}

void AppTest::SetProgram(std::string_view text)
{
    ui::kCodeEditor.SetText(text);
    Settle();
}

// Leaves out the Settle that the other actions end with: StartOnCore has to look at the run before
// a further turn could finish a short program.
void AppTest::PressRun(std::string_view program, bool on_host)
{
    SetProgram(program);
    // Set on each run, so that an earlier run's choice of engine does not carry over.
    host::g_ForceHostInterpreter = on_host;
    ui::RunCommand(ui::Command::Run);
}

void AppTest::StartOnHost(std::string_view program)
{
    PressRun(program, true);
    Settle();
}

void AppTest::StartOnCore(std::string_view program)
{
    PressRun(program, false);
    // Tells that the core took the program rather than the host interpreter; the console text says
    // why if not.
    EXPECT_TRUE(host::g_CoreRunActive) << ui::kConsoleOutput.Text();
    Settle();
}

std::string AppTest::RunOnHost(std::string_view program)
{
    StartOnHost(program);
    EXPECT_TRUE(RunUntilStopped());
    return Console();
}

std::string AppTest::RunOnCore(std::string_view program)
{
    StartOnCore(program);
    EXPECT_TRUE(RunUntilStopped());
    return Console();
}

std::string AppTest::Console() const
{
    std::string text;
    for (int index = 0; index < ui::kConsoleOutput.RowCount(); ++index) {
        if (const std::string row = ui::kConsoleOutput.Row(index); !row.starts_with("[Quillon] Engine: "))
            text += row + '\n';
    }
    return text;
}

bool AppTest::IsEnabled(ui::Command menu_item) const
{
    // value() throws when there is no such menu item, which fails the test instead of passing it
    // off as a disabled one.
    return robot::FindMenuItem(menu_item).value().enabled;
}

bool AppTest::IsTicked(ui::Command menu_item) const
{
    return robot::FindMenuItem(menu_item).value().ticked;
}

ui::Colour AppTest::PixelAt(ui::Gadget gadget, ui::Point position)
{
    const ui::Picture picture = robot::Capture(gadget);
    // Pixels lie row after row: in a picture 100 wide, (3, 2) is at 2 * 100 + 3 = 203. The x must
    // be below the width, because at() checks only the index as a whole.
    return ui::Colour::FromRgb(picture.pixels.at(position.y * picture.size.width + position.x));
}

void AppTest::SaveScreenshot(ui::Window window, const fs::path& png_path)
{
    PutFile(png_path, ui::EncodePicture(robot::Capture(window), "PNG"));
}

fs::path AppTest::DriveA() const
{
    return host::g_DriveFolders[host::kDriveA].folder;
}

fs::path AppTest::SettingsPath() const
{
    return folder / "settings/Quillon/Quillon.ini";
}

} // namespace test
