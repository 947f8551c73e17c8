#include "host/bridge/core/core_library.h"
#include "host/bridge/core/core_table.h"
#include "host/bridge/run/core_run.h"
#include "host/devices/models/board.h"
#include "host/devices/models/core_link.h"
#include "host/devices/models/display/display.h"
#include "host/devices/models/modules.h"
#include "host/devices/models/pins.h"
#include "host/devices/models/program_folders.h"
#include "host/devices/windows/device_window.h"
#include "host/devices/windows/frontend.h"
#include "host/editor/markers.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/engine.h"
#include "host/toolkit/main_gadgets.h"
#include "tests/app/support/app_test.h"

#include <chrono>
#include <filesystem>
#include <optional>

#include <ranges>

namespace {

using testing::HasSubstr;
using testing::Not;

class CoreRun : public test::AppTest {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_EDITION("rp2350");
        ChooseBoardAtStart("CorvalisRP2350");
        Start();
    }

    // What the program printed, without the host's own notes.
    std::string Printed(const std::string& console) const
    {
        std::string printed;
        for (const std::string_view row : std::views::split(console, '\n') | std::views::transform([](auto row) {
                                               return std::string_view(row.begin(), row.end());
                                           })) {
            if (!row.empty() && !row.starts_with("[Quillon]"))
                printed += std::string(row) + '\n';
        }
        return printed;
    }
};

TEST_F(CoreRun, ShowsTheOutputAndMarksTheFailingLine)
{
    EXPECT_EQ(Printed(RunOnCore("FOR i = 1 TO 3 : PRINT i; : NEXT\nPRINT\nPRINT \"Errors found: 0\"\n")),
              " 1 2 3\nErrors found: 0\n");
    EXPECT_EQ(Status(), "Program finished   (firmware core)");
    EXPECT_TRUE(dialogs.empty());

    RunOnCore("PRINT \"one\"\nPRINT \"two\"\nx = 1 / 0\nPRINT \"never\"\n");
    EXPECT_THAT(Status(), testing::MatchesRegex("Error in Line 3: Divide by zero   \\(firmware core\\)"));
    EXPECT_TRUE(host::HasErrorMarker(3));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_THAT(dialogs.back().text, HasSubstr("x = 1 / 0"));
}

// The Console is the core's terminal while its program runs: what is typed there, Esc and Enter among it, reaches the
// program's INKEY$ as it is, and Esc breaks nothing.
TEST_F(CoreRun, KeysTypedInTheConsoleReachTheProgramsInkey)
{
    StartOnCore("PRINT \"ready\"\nDO\n  k$ = INKEY$\n  IF k$ <> \"\" THEN PRINT \"key\"; ASC(k$)\nLOOP\n");
    ASSERT_TRUE(RunUntilConsoleShows("ready"));
    Type(ui::kConsoleInput, "a");
    ASSERT_TRUE(RunUntilConsoleShows("key 97"));
    Press(ui::kConsoleWindow, ui::Key::Escape);
    ASSERT_TRUE(RunUntilConsoleShows("key 27"));
    Type(ui::kConsoleInput, "\n");
    ASSERT_TRUE(RunUntilConsoleShows("key 13"));
    EXPECT_TRUE(host::CurrentRun().IsActive());
    EXPECT_FALSE(host::CurrentRun().IsPaused());
    Press(ui::kMainWindow, Shift(ui::Key::F5));
    EXPECT_TRUE(RunUntilStopped());
}

// A program that replaces itself leaves another program in the core's memory, which the next run must not take for
// the editor's.
TEST_F(CoreRun, SendsTheProgramAgainAfterItHasChainedAnother)
{
    test::PutFile(DriveA() / "other.bas", "PRINT \"other\"\n");
    constexpr char kChaining[] = "PRINT \"main\"\nCHAIN \"other.bas\"\n";
    EXPECT_EQ(Printed(RunOnCore(kChaining)), "main\nother\n");
    EXPECT_EQ(Printed(RunOnCore(kChaining)), "main\nother\n");
    EXPECT_EQ(Printed(RunOnCore("PRINT \"third\"\n")), "third\n");
}

TEST_F(CoreRun, AnIncludedFileBesideTheProgramIsCopiedAndItsLinesNamed)
{
    test::PutFile(folder / "work/lib.inc", "SUB Show\n  PRINT \"in lib\"\n  x = 1 / 0\nEND SUB\n");
    test::PutFile(folder / "work/main.bas", "#INCLUDE \"lib.inc\"\nPRINT \"main\"\nShow\n");
    Answer((folder / "work/main.bas").string());
    Choose(ui::Command::Open);
    ASSERT_THAT(ui::kMainWindow.Title(), HasSubstr("main.bas"));

    ui::RunCommand(ui::Command::Run);
    ASSERT_TRUE(RunUntilStopped());
    EXPECT_THAT(Printed(Console()), testing::StartsWith("main\nin lib\n"));
    EXPECT_TRUE(std::filesystem::exists(DriveA() / "lib.inc"));
    EXPECT_THAT(Status(), HasSubstr("line 3 of lib.inc"));
}

TEST_F(CoreRun, RefusesAnIncludeThatLeavesItsFolder)
{
    test::PutFile(folder / "secret.inc", "PRINT \"secret\"\n");
    test::PutFile(folder / "work/main.bas", "#INCLUDE \"../secret.inc\"\nPRINT \"main\"\n");
    Answer((folder / "work/main.bas").string());
    Choose(ui::Command::Open);
    ui::RunCommand(ui::Command::Run);
    ASSERT_TRUE(RunUntilStopped());
    EXPECT_THAT(Console(), HasSubstr("../secret.inc lies outside the drive or the program's folder"));
    EXPECT_THAT(Console(), Not(HasSubstr("secret\n")));
    EXPECT_THAT(Status(), HasSubstr("Error while LDS2 RUN loaded the program and its #INCLUDE files"));
    EXPECT_FALSE(std::filesystem::exists(DriveA().parent_path() / "secret.inc"));
}

} // namespace

namespace {

TEST_F(CoreRun, ThePinPanelFollowsTheCoresPins)
{
    using host::g_PinState;
    using host::PinMode;
    StartOnCore("SETPIN GP2, DOUT : PIN(GP2) = 1\nSETPIN GP3, DIN\nSETPIN GP0, GP1, COM1\nSETPIN GP4, PWM\n"
                "PWM 2, 50, 7.5\nSETPIN GP26, AIN\nSETPIN GP15, INTL, Fell\nSETPIN GP6, INTB, Fell\nDO : LOOP\n"
                "SUB Fell\nEND SUB\n");
    ASSERT_TRUE(RunUntil([] { return g_PinState[4].is_servo && g_PinState[6].mode == PinMode::DigitalIn; }))
        << Console();
    EXPECT_EQ(g_PinState[15].mode, PinMode::DigitalIn);
    EXPECT_EQ(g_PinState[15].interrupt, host::PinInterrupt::Falling);
    EXPECT_EQ(g_PinState[6].interrupt, host::PinInterrupt::Both);
    EXPECT_EQ(g_PinState[3].interrupt, host::PinInterrupt::None);
    EXPECT_EQ(g_PinState[26].mode, PinMode::AnalogIn);
    EXPECT_EQ(g_PinState[2].mode, PinMode::DigitalOut);
    EXPECT_TRUE(g_PinState[2].level);
    EXPECT_EQ(host::g_BigLedPin, 2);
    EXPECT_EQ(g_PinState[3].mode, PinMode::DigitalIn);
    EXPECT_EQ(g_PinState[0].role, "COM1 TX");
    EXPECT_EQ(g_PinState[1].role, "COM1 RX");
    EXPECT_EQ(g_PinState[4].mode, PinMode::Pwm);
    EXPECT_NEAR(g_PinState[4].servo_position, 50, 0.5);
    EXPECT_NEAR(g_PinState[4].pwm_duty, 7.5, 0.05);
    Press(ui::kMainWindow, Shift(ui::Key::F5));
    ASSERT_TRUE(RunUntilStopped());
}

} // namespace

namespace {

using CorePanel = test::AppTest;

TEST_F(CorePanel, TheFirstRunSetsThePanelUpAndShowsItsPicture)
{
    SKIP_WITHOUT_EDITION("rp2350");
    WriteSettings("[Main]\nHardware = CorvalisRP2350\n[WiFiSim]\nLcdPanel = ILI9341\n");
    Start();
    host::g_ModuleShown[host::Module::Display] = true;
    host::BuildMenuBar();
    Choose(ui::Command::ViewDisplay);
    constexpr char kProgram[] = "CLS RGB(255, 0, 0)\nBOX 10, 10, 40, 40, 1, RGB(0, 255, 0), RGB(0, 255, 0)\n"
                                "PRINT \"drawn\"\nDO : LOOP\n";
    StartOnCore(kProgram);
    ASSERT_TRUE(RunUntilConsoleShows("drawn"));
    EXPECT_THAT(Console(), HasSubstr("[Quillon] Core set up: OPTION SYSTEM SPI"));
    EXPECT_THAT(Console(), HasSubstr("OPTION LCDPANEL ILI9341"));
    ASSERT_TRUE(RunUntil([] {
        const host::Picture& screen = host::PictureOf(host::Surface::Display);
        return screen.Width() == 320 && screen.At(20, 20) == 0x00FF00 && screen.At(5, 5) == 0xFF0000;
    }));
    Press(ui::kMainWindow, Shift(ui::Key::F5));
    ASSERT_TRUE(RunUntilStopped());
}

// The PC's mouse over the Display window is the board's PS/2 mouse, which drags the program's cursor along.
TEST_F(CorePanel, ThePcMouseOverTheDisplayMovesALinkedCursor)
{
    SKIP_WITHOUT_EDITION("rp2350");
    WriteSettings("[Main]\nHardware = CorvalisRP2350\n[WiFiSim]\nLcdPanel = ILI9341\n");
    Start();
    host::g_ModuleShown[host::Module::Display] = true;
    host::BuildMenuBar();
    Choose(ui::Command::ViewDisplay);
    StartOnCore("CLS RGB(0, 0, 255)\nMOUSE OPEN 2, GP4, GP5\nGUI CURSOR ON 1\nGUI CURSOR LINK MOUSE\n"
                "PRINT \"ready\"\nDO : LOOP\n");
    ASSERT_TRUE(RunUntilConsoleShows("ready"));
    const auto shows = [](int x, int y, uint32_t colour) {
        const host::Picture& screen = host::PictureOf(host::Surface::Display);
        return screen.Width() == 320 && screen.At(x, y) == colour;
    };
    ASSERT_TRUE(RunUntil([&] { return shows(160, 120, 0xFFFFFF); }));
    // The core is told of the mouse at its polls, so each position is held until one has seen it. The picture is
    // shown twice its size: 100 pixels of the window are 50 of the display.
    for (const int x : {200, 300}) {
        ui::robot::Mouse(ui::Image{ui::HostWindowId::Display, 292}, ui::EventType::MouseMove, {x, 200});
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        (void)RunUntil([&] { return std::chrono::steady_clock::now() > until; });
    }
    ASSERT_TRUE(RunUntil([&] { return shows(210, 120, 0xFFFFFF) && shows(160, 120, 0x0000FF); }));
    Press(ui::kMainWindow, Shift(ui::Key::F5));
    ASSERT_TRUE(RunUntilStopped());
}

// The panel set-up calibrates the core's touch controller to the picture, so a drag across it is a swipe.
TEST_F(CorePanel, ADragOverTheDisplayIsOneSwipe)
{
    SKIP_WITHOUT_EDITION("rp2350");
    WriteSettings("[Main]\nHardware = CorvalisRP2350\n[WiFiSim]\nLcdPanel = ILI9341\n");
    Start();
    host::g_ModuleShown[host::Module::Display] = true;
    host::BuildMenuBar();
    Choose(ui::Command::ViewDisplay);
    StartOnCore("PRINT \"ready\"\nDO\n  IF TOUCH(SWR) THEN n = n + 1 : PRINT \"swipe\"; n\nLOOP\n");
    ASSERT_TRUE(RunUntilConsoleShows("ready"));
    const auto hold = [this](int milliseconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        (void)RunUntil([&] { return std::chrono::steady_clock::now() > until; });
    };
    constexpr ui::Image kPicture{ui::HostWindowId::Display, 292};
    ui::robot::Mouse(kPicture, ui::EventType::LeftDown, {200, 240});
    for (const int x : {260, 330, 400, 460}) {
        hold(50);
        ui::robot::Mouse(kPicture, ui::EventType::MouseMove, {x, 240});
    }
    hold(50);
    ui::robot::Mouse(kPicture, ui::EventType::LeftUp, {460, 240});
    ASSERT_TRUE(RunUntilConsoleShows("swipe 1"));
    hold(300);
    EXPECT_THAT(Console(), testing::Not(HasSubstr("swipe 2")));
    Press(ui::kMainWindow, Shift(ui::Key::F5));
    ASSERT_TRUE(RunUntilStopped());
}

TEST_F(CorePanel, OptionsThatTheFlashHoldsAreNotSentAgain)
{
    SKIP_WITHOUT_EDITION("rp2350");
    WriteSettings("[Main]\nHardware = CorvalisRP2350\n[WiFiSim]\nSysI2cSda = 4\nSysI2cScl = 5\n");
    Start();
    EXPECT_THAT(RunOnCore("PRINT \"first\"\n"), HasSubstr("OPTION SYSTEM I2C GP4,GP5\nfirst\n"));
    EXPECT_EQ(RunOnCore("PRINT \"second\"\n"), "second\n");
    EXPECT_EQ(Status(), "Program finished   (firmware core)");
}

} // namespace

namespace {

using BrokenCore = test::AppTest;

// Each case puts something else in the core's place, which F5 tries to load afresh.
TEST_F(BrokenCore, IsReportedAndTheHostRunsTheProgram)
{
    SKIP_WITHOUT_EDITION("rp2350");
    namespace fs = std::filesystem;
    const fs::path core = folder / "x64/corvalis_rp2350_x64.so";
    const std::string real = test::GetFile(fs::canonical(core));
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "(no x64/ folder, or no corvalis_rp2350_x64.so in it)"},
        {real.substr(0, 4096), "(the firmware core didn't start: Could not load " + core.string() +
                                   " (the file is incomplete))"},
        {test::GetFile("/lib/x86_64-linux-gnu/libz.so.1"),
         "(the firmware core didn't start: " + core.string() + " is an older firmware core"},
    };
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    for (const auto& [contents, reason] : cases) {
        fs::remove(core);
        if (contents)
            test::PutFile(core, *contents);
        SetProgram("PRINT \"on the host\"\n");
        host::g_ForceHostInterpreter = false;
        ui::RunCommand(ui::Command::Run);
        EXPECT_FALSE(host::g_CoreRunActive);
        ASSERT_TRUE(RunUntilStopped());
        EXPECT_EQ(Console(), "on the host\n");
        EXPECT_THAT(ui::kConsoleOutput.Row(0), HasSubstr("[Quillon] Engine: Quillon interpreter " + reason));
    }
}

} // namespace

namespace {

using ConsoleMode = test::AppTest;

TEST_F(ConsoleMode, TheConsoleIsATerminalOnTheCoreAndF5TypesTheProgram)
{
    SKIP_WITHOUT_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    Choose(ui::Command::EngineCore);
    EXPECT_EQ(Status(), "Engine: the firmware core (Kestrel). F5 runs the program on it.");
    EXPECT_EQ(ui::kConsoleWindow.Title(), "Quillon - Console  (the firmware core: Kestrel)");
    ASSERT_TRUE(RunUntilConsoleShows("> "));

    SetProgram("PRINT \"typed in\" ; 6 * 7\n");
    Press(ui::kMainWindow, ui::Key::F5);
    ASSERT_TRUE(RunUntilConsoleShows("typed in 42"));
    EXPECT_EQ(Status(), "Running on the firmware core (Kestrel). Esc, or Ctrl+C in the console, breaks.");

    // The Console reads the core's output as a terminal does.
    SetProgram("PRINT \"a\" + CHR$(9) + \"b\"\nPRINT \"gone\" + CHR$(13) + \"kept\"\nPRINT \"xy\" + CHR$(8) + \"z\"\n"
               "PRINT \"last\"\n");
    Press(ui::kMainWindow, ui::Key::F5);
    ASSERT_TRUE(RunUntilConsoleShows("last"));
    EXPECT_THAT(Console(), HasSubstr("\na       b\nkept\nxz\nlast\n"));
    SetProgram("PRINT CHR$(27) + \"[2J\";\nPRINT \"after\"\n");
    Press(ui::kMainWindow, ui::Key::F5);
    ASSERT_TRUE(RunUntilConsoleShows("after"));
    EXPECT_THAT(Console(), Not(HasSubstr("last")));

    // A line typed in the Console's box goes to the core's prompt.
    Type(ui::kConsoleInput, "PRINT 6 * 7 + 1\n");
    EXPECT_TRUE(RunUntilConsoleShows(" 43"));

    // Back to the host interpreter's mode, which hands this program to the core: the status names the core, and the
    // title names the engine that the next Run will use.
    Choose(ui::Command::EngineInterpreter);
    EXPECT_EQ(Status(), "Engine: the firmware core (Kestrel)");
    EXPECT_EQ(ui::kConsoleWindow.Title(), "Quillon - Console  - Engine: Kestrel firmware core (CorvalisRP2350)");

    // With a program that only the host interpreter runs, the mode's own name.
    SetProgram("CIRCLE 10, 10, 5\n");
    Choose(ui::Command::EngineCore);
    ASSERT_TRUE(RunUntilConsoleShows("> "));
    Choose(ui::Command::EngineInterpreter);
    EXPECT_EQ(Status(), "Engine: the Quillon interpreter");
}

} // namespace

namespace {

// Under OPTION AUTORUN a program that restarts the board boots it some seventy times a second; Stop reaches the
// prompt all the same, every time, and the board stays there.
TEST_F(CoreRun, StopBringsThePromptBackFromAnAutorunProgramThatRestartsTheBoard)
{
    const auto boots = [] { return host::g_CoreApi.qln_boot_count(); };
    for (const char* program : {"OPTION AUTORUN ON\nCPU RESTART\n", "OPTION AUTORUN ON\nPRINT \"round\"\nCPU RESTART\n",
                                "OPTION AUTORUN ON\nON ERROR RESTART\nx = 1 / 0\n"}) {
        for (int attempt = 1; attempt <= 3; ++attempt) {
            StartOnCore(program);
            const int restarts = boots();
            ASSERT_TRUE(RunUntil([&] { return boots() > restarts + 5; })) << program;
            Press(ui::kMainWindow, Shift(ui::Key::F5));
            ASSERT_TRUE(RunUntilStopped());
            EXPECT_EQ(Status(), "Stopped   (firmware core)") << program << attempt;
            const int stopped = boots();
            Settle();
            EXPECT_TRUE(host::g_CoreApi.qln_at_prompt()) << program << attempt;
            EXPECT_EQ(boots(), stopped) << program << attempt;
        }
        RunOnCore("OPTION AUTORUN OFF\n");
    }
}

TEST_F(CoreRun, TheChosenDriveFolderIsTheCoresDriveA)
{
    namespace fs = std::filesystem;
    fs::create_directory(folder / "my drive");
    Answer((folder / "my drive").string());
    Choose(ui::Command::ChooseDriveAFolder);
    EXPECT_EQ(Status(), "Drive A: is " + (folder / "my drive/").string());
    RunOnCore("OPEN \"made.txt\" FOR OUTPUT AS #1 : PRINT #1, \"on A:\" : CLOSE #1\n");
    EXPECT_EQ(test::GetFile(folder / "my drive/made.txt"), "on A:\r\n");

    Choose(ui::Command::DefaultDriveA);
    EXPECT_EQ(ui::robot::FindMenuItem(ui::Command::FirstRecentDriveA)->text, "&1  " + (folder / "my drive").string());
}

} // namespace

namespace {

// The firmware refuses OPTION WIFI until it has a network, which lets the refusal be seen too.
TEST_F(CorePanel, TheWifiLineQuotesItsTextsAndNeverShowsThePassword)
{
    SKIP_WITHOUT_EDITION("webrp2350");
    WriteSettings("[Main]\nHardware = NetwrenRP2350\n[WiFiSim]\nCount = 1\nName0 = My \"Net\"\nPassword0 = se\"cret\n"
                  "SSID = My \"Net\"\nWifiPassword = se\"cret\n");
    Start();
    const std::string first = RunOnCore("PRINT \"online\"\n");
    EXPECT_THAT(first, HasSubstr("OPTION WIFI \"My \"+Chr$(34)+\"Net\"+Chr$(34)+\"\", \"********\""));
    EXPECT_THAT(first, Not(HasSubstr("cret")));
    EXPECT_THAT(Status(), Not(HasSubstr("cret")));

    // A refused line is tried again at the next run; one that the core took would not be.
    const std::string second = RunOnCore("PRINT \"again\"\n");
    EXPECT_EQ(first.find("Error : ") != std::string::npos, second.find("OPTION WIFI") != std::string::npos);
    EXPECT_THAT(second, Not(HasSubstr("cret")));
}

} // namespace

namespace {

// The two RP2350 packages share a core library but each has a flash image, with its own options and program.
TEST_F(CorePanel, EachFlashImageKeepsItsOwnOptionsAndProgram)
{
    SKIP_WITHOUT_EDITION("rp2350");
    const auto choose_board = [this](int index) { Choose(ui::Command(int(ui::Command::FirstBoard) + index)); };
    WriteSettings("[Main]\nHardware = CorvalisRP2350\n[WiFiSim]\nSysI2cSda = 4\nSysI2cScl = 5\n");
    Start();
    EXPECT_THAT(RunOnCore("PRINT \"first\"\n"), HasSubstr("OPTION SYSTEM I2C GP4,GP5\nfirst\n"));

    choose_board(2);
    ASSERT_TRUE(host::g_Board.rp2350b);
    EXPECT_THAT(RunOnCore("PRINT \"first\"\n"), HasSubstr("OPTION SYSTEM I2C GP4,GP5\nfirst\n"));
    EXPECT_EQ(RunOnCore("PRINT \"second\"\n"), "second\n");

    choose_board(1);
    ASSERT_FALSE(host::g_Board.rp2350b);
    EXPECT_EQ(RunOnCore("PRINT \"second\"\n"), "second\n");
}

} // namespace

namespace {

// The OPTION lines of a first run restart the board, and a card that the user took out must stay out.
TEST_F(CorePanel, ARemovedCardStaysOutThroughTheFirstRunsRestarts)
{
    SKIP_WITHOUT_EDITION("rp2350");
    WriteSettings("[Main]\nHardware = CorvalisRP2350\n[WiFiSim]\nSdCs = 22\nSdClk = 18\nSdMosi = 19\nSdMiso = 16\n"
                  "SdInserted = 0\n");
    Start();
    const std::string console = RunOnCore("OPEN \"B:/f\" FOR APPEND AS #1 : CLOSE #1\nPRINT \"reached\"\n");
    EXPECT_THAT(console, HasSubstr("OPTION SDCARD GP22,GP18,GP19,GP16"));
    EXPECT_THAT(console, Not(HasSubstr("reached")));
    EXPECT_THAT(Status(), HasSubstr("Error in Line 1"));
}

// A flash image that cannot be written is told where the user looks, not only on the standard error stream, and the
// run goes on.
TEST_F(CoreRun, AFlashImageThatCannotBeWrittenIsToldInTheConsoleAndTheLog)
{
    Choose(ui::Command::WindowZeduDevice); // which holds the simulation log
    host::StopCore();
    const std::filesystem::path image = host::GetAppFolder() + host::GetCoreFlashFileName();
    std::filesystem::remove(image);
    std::filesystem::create_directories(image);
    EXPECT_EQ(Printed(RunOnCore("PRINT \"still runs\"\n")), "still runs\n");
    const std::string told = "[Quillon] The flash image " + image.string() +
                             " cannot be written (Permission denied): "
                             "the board's options, programs and saved variables will not be kept";
    EXPECT_THAT(Console(), HasSubstr(told));
    EXPECT_THAT(host::kActivityLog.Text(), HasSubstr(told.substr(std::string_view("[Quillon] ").size())));
}

} // namespace
