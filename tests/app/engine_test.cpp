// Which engine runs a program, as every place that names it says, and what a run finds in the panes.
#include "host/bridge/core/core_console.h"
#include "host/bridge/engine/engine.h"
#include "host/bridge/run/core_run.h"
#include "host/devices/models/core_link.h"
#include "host/devices/models/pins.h"
#include "host/editor/debugger/watches.h"
#include "host/editor/markers.h"
#include "host/interpreter/check/checker.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/frontend.h"
#include "host/toolkit/main_gadgets.h"
#include "host/toolkit/menus.h"
#include "host/toolkit/robot.h"
#include "tests/app/support/app_test.h"

#include <filesystem>
#include <fstream>

namespace {

using testing::HasSubstr;
using testing::Not;
using ui::Command;

class Engines : public test::AppTest {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_EDITION("rp2350");
        ChooseBoardAtStart("CorvalisRP2350");
        Start();
    }

    static std::string Rows(ui::List list)
    {
        std::string text;
        for (const ui::ListRow& row : list.Rows()) {
            for (const std::string& cell : row)
                text += cell + " ";
            text += "\n";
        }
        return text;
    }

    static bool BadgeIsGreen() { return PixelAt(kBadge, {2, 2}) == kGreen; }

    static constexpr ui::Canvas kBadge{ui::kMainWindow, 544};
    static constexpr ui::Colour kGreen{200, 236, 200};
};

std::string ReadExample(const char* name)
{
    std::ifstream file(test::SourceFolder() / "examples" / name);
    return {std::istreambuf_iterator<char>(file), {}};
}

// The menu's tick, the badge, the Console's title and the run's first line, before the run and while it goes.
TEST_F(Engines, EveryLabelNamesTheEngineThatRunsTheProgramAndWhy)
{
    struct Case {
        std::string program;
        bool on_core;
        std::string why;
    };
    const Case cases[] = {
        {"PRINT \"hello\"\n", true, "CorvalisRP2350"},
        {ReadExample("clock.bas"), false,
         "uses RTC: for the core, type OPTION SYSTEM I2C and its pins in the Command box"},
        {ReadExample("camera.bas"), false,
         "uses CAMERA: for the core, type OPTION SYSTEM I2C and its pins in the Command box"},
        {"CIRCLE 10, 10, 5\n", false, "uses CIRCLE"},
        // Neither needs a display: CLS is no drawing word, and FRAME's BOX draws in character cells.
        {"CLS : PRINT \"hello\"\n", true, "CorvalisRP2350"},
        {"PRINT : FRAME BOX 0, 0, 10, 4 : BOX 0, 0, 5, 5\n", false, "uses BOX"},
        {"FRAME CREATE : FRAME BOX 0, 0, 10, 4 : FRAME WRITE\n", true, "CorvalisRP2350"},
    };
    for (const Case& c : cases) {
        const std::string engine = (c.on_core ? "Kestrel firmware core (" : "Quillon interpreter (") + c.why + ")";
        const auto shows = [&] {
            const auto item = ui::robot::FindMenuItem(Command::EngineInterpreter);
            return item && item->ticked && item->text.starts_with("Automatic: " + engine) &&
                   BadgeIsGreen() == c.on_core && ui::kConsoleWindow.Title().ends_with("Engine: " + engine);
        };
        SetProgram(c.program);
        EXPECT_TRUE(RunUntil(shows)) << engine << " before the run, the menu reads "
                                     << ui::robot::FindMenuItem(Command::EngineInterpreter)->text;

        Press(ui::kMainWindow, ui::Key::F5);
        ASSERT_TRUE(RunUntil([] { return ui::kConsoleOutput.RowCount() > 0; }));
        EXPECT_EQ(ui::kConsoleOutput.Row(0), "[Quillon] Engine: " + engine);
        EXPECT_TRUE(shows()) << engine << " while it runs";
        EXPECT_EQ(host::g_CoreRunActive, c.on_core) << engine;
        Press(ui::kMainWindow, Shift(ui::Key::F5));
        ASSERT_TRUE(RunUntilStopped());
        EXPECT_TRUE(shows()) << engine << " after the run";
    }
}

// FM runs only on the core, and every label says so from its first line on; the Console's first line names the
// edition, as every run on a core does.
TEST_F(Engines, TheFileManagerIsNamedAsTheCoresRun)
{
    Type(ui::kCommandBox, "FM\n");
    ASSERT_TRUE(RunUntil([] { return host::g_CoreRunActive && ui::kConsoleOutput.RowCount() > 0; }));
    EXPECT_EQ(ui::kConsoleOutput.Row(0), "[Quillon] Engine: Kestrel firmware core (CorvalisRP2350)");
    EXPECT_THAT(ui::kConsoleWindow.Title(), testing::EndsWith("Engine: Kestrel firmware core (FM, the file manager)"));
    EXPECT_TRUE(BadgeIsGreen());
    Press(ui::kMainWindow, Shift(ui::Key::F5));
    Press(ui::kMainWindow, Shift(ui::Key::F5));
    ASSERT_TRUE(RunUntilStopped());
}

// Both engines end a run with the same kinds of outcome, an error with the editor's line, and tell the run's
// listeners of its start, its pauses and its end in the order that they happened.
TEST_F(Engines, ARunEndsFinishedWithAnErrorOrStoppedOnEitherEngine)
{
    using host::RunEvent;
    std::vector<RunEvent> events;
    host::CurrentRun().Listen([&](RunEvent event) { events.push_back(event); });
    for (const bool on_core : {false, true}) {
        SCOPED_TRACE(on_core ? "on the core" : "on the host interpreter");
        host::g_ForceHostInterpreter = !on_core;
        const auto outcome = [] { return host::CurrentRun().Outcome(); };

        events.clear();
        SetProgram("PRINT 1\n");
        Press(ui::kMainWindow, ui::Key::F5);
        ASSERT_TRUE(RunUntilStopped());
        EXPECT_EQ(outcome().end, host::RunEnd::Finished);
        EXPECT_EQ(outcome().line, 0);
        EXPECT_EQ(events, (std::vector{RunEvent::Started, RunEvent::Ended}));

        SetProgram("PRINT 1\nx = 1 / 0\n");
        Press(ui::kMainWindow, ui::Key::F5);
        ASSERT_TRUE(RunUntilStopped());
        EXPECT_EQ(outcome().end, host::RunEnd::Error);
        EXPECT_EQ(outcome().line, 2);
        EXPECT_THAT(outcome().text, HasSubstr("Divide by zero"));
        EXPECT_EQ(host::CurrentRun().IsActive(), false);

        events.clear();
        SetProgram("PRINT \"ready\"\nDO\n  PAUSE 10\nLOOP\n");
        Press(ui::kMainWindow, ui::Key::F5);
        ASSERT_TRUE(RunUntilConsoleShows("ready"));
        EXPECT_TRUE(host::CurrentRun().IsActive());
        EXPECT_EQ(outcome().end, host::RunEnd::None);
        EXPECT_EQ(host::CurrentRun().GetEngine().Phase(), host::RunPhase::Running);
        Press(ui::kMainWindow, ui::Key::F6);
        ASSERT_TRUE(RunUntil([] { return host::CurrentRun().IsPaused(); }));
        // The core's pause is its own: the host interpreter's state is only the host interpreter's.
        EXPECT_EQ(host::g_DebugPaused, !on_core);
        Press(ui::kMainWindow, ui::Key::F5);
        ASSERT_TRUE(RunUntil([] { return host::CurrentRun().Phase() == host::RunPhase::Running; }));
        Press(ui::kMainWindow, Shift(ui::Key::F5));
        ASSERT_TRUE(RunUntilStopped());
        EXPECT_EQ(outcome().end, host::RunEnd::Stopped);
        EXPECT_EQ(host::g_CoreRunActive, false);
        EXPECT_EQ(events, (std::vector{RunEvent::Started, RunEvent::Paused, RunEvent::Resumed, RunEvent::Ended}));
    }
}

// The run tells its listeners of each change at the moment that its engine makes it, on either engine, so that what
// the run, the run marker and the toolbar say then is already the new state; a statement typed in the Command box,
// which ends within the same turn on the host interpreter, is a run of its own.
TEST_F(Engines, ARunTellsOfEachChangeAtOnceOnEitherEngine)
{
    using host::RunEnd;
    using host::RunEvent;
    struct Heard {
        RunEvent event;
        bool active = false;
        bool paused = false;
        RunEnd end = RunEnd::None;
        bool typed = false;
        bool marked = false;   // the run marker is on a line
        bool pausable = false; // the toolbar's Pause
        bool operator==(const Heard&) const = default;
    };
    std::vector<Heard> heard;
    host::CurrentRun().Listen([&](RunEvent event) {
        const host::Run& run = host::CurrentRun();
        heard.push_back({event, run.IsActive(), run.IsPaused(), run.Outcome().end, run.IsTypedStatement(),
                         host::g_HighlightedLine != 0, ui::robot::FindToolbarButton(Command::Pause)->enabled});
    });
    for (const bool on_core : {false, true}) {
        SCOPED_TRACE(on_core ? "on the core" : "on the host interpreter");
        host::g_ForceHostInterpreter = !on_core;

        heard.clear();
        SetProgram("PRINT \"ready\"\nDO\n  PAUSE 10\nLOOP\n");
        Press(ui::kMainWindow, ui::Key::F5);
        ASSERT_TRUE(RunUntilConsoleShows("ready"));
        Press(ui::kMainWindow, ui::Key::F6);
        ASSERT_TRUE(RunUntil([] { return host::CurrentRun().IsPaused(); }));
        Press(ui::kMainWindow, Shift(ui::Key::F5));
        ASSERT_TRUE(RunUntilStopped());
        const auto events = [&] {
            std::vector<RunEvent> events;
            for (const Heard& h : heard)
                events.push_back(h.event);
            return events;
        };
        // Stop lets go of a paused run before it ends it.
        ASSERT_EQ(events(), (std::vector{RunEvent::Started, RunEvent::Paused, RunEvent::Resumed, RunEvent::Ended}));
        EXPECT_EQ(heard[0], (Heard{.event = RunEvent::Started, .active = true, .pausable = true}));
        EXPECT_EQ(heard[1], (Heard{.event = RunEvent::Paused, .active = true, .paused = true, .marked = true}));
        EXPECT_EQ(heard[3], (Heard{.event = RunEvent::Ended, .end = RunEnd::Stopped}));

        heard.clear();
        SetProgram("PRINT 1\nx = 1 / 0\n");
        Press(ui::kMainWindow, ui::Key::F5);
        ASSERT_TRUE(RunUntilStopped());
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[0].event, RunEvent::Started);
        EXPECT_EQ(heard[1], (Heard{.event = RunEvent::Ended, .end = RunEnd::Error, .marked = true}));
        ASSERT_FALSE(dialogs.empty());
        dialogs.clear();

        // The badge names the engine of the next Run, which takes the Command box's lines too.
        ASSERT_TRUE(RunUntil([&] {
            return (host::GetEngineBadge().colour == host::EngineBadge::Colour::Green) == on_core &&
                   (!on_core || host::g_CoreConsole.IsAtPrompt());
        }));
        heard.clear();
        Type(ui::kCommandBox, "PRINT 6 * 7\n");
        // On the host interpreter it has begun and ended before the main loop takes another turn.
        if (!on_core) {
            EXPECT_EQ(events(), (std::vector{RunEvent::Started, RunEvent::Ended}));
        }
        ASSERT_TRUE(RunUntil([] { return !host::CurrentRun().IsActive(); }));
        EXPECT_TRUE(RunUntilConsoleShows("42"));
        ASSERT_EQ(events(), (std::vector{RunEvent::Started, RunEvent::Ended}));
        EXPECT_TRUE(heard[0].typed && heard[0].active);
        EXPECT_TRUE(heard[1].typed && !heard[1].active);
        EXPECT_EQ(heard[1].end, on_core ? RunEnd::Finished : RunEnd::None);
    }
}

// A program that runs on the core is as much a run as one on the host interpreter, to all that waits for none, while
// the host interpreter's own run state stays its own.
TEST_F(Engines, WhatWaitsForTheRunWaitsForItOnEitherEngine)
{
    for (const bool on_core : {false, true}) {
        SCOPED_TRACE(on_core ? "on the core" : "on the host interpreter");
        host::g_ForceHostInterpreter = !on_core;
        SetProgram("PRINT \"ready\"\nDO\n  PAUSE 10\nLOOP\n");
        Press(ui::kMainWindow, ui::Key::F5);
        ASSERT_TRUE(RunUntilConsoleShows("ready"));
        EXPECT_TRUE(host::IsProgramRunning());
        EXPECT_EQ(host::IsRunActive(), !on_core);
        // The badge's words, colour and tip, as the shell draws them.
        const host::EngineBadge badge = host::GetEngineBadge();
        EXPECT_EQ(badge.colour, on_core ? host::EngineBadge::Colour::Green : host::EngineBadge::Colour::Amber);
        EXPECT_EQ(badge.text, on_core ? "Engine : Kestrel Core" : "Engine : Quillon Interpreter");
        EXPECT_EQ(badge.tip, on_core
                                 ? "Kestrel firmware ran this program"
                                 : "The Quillon interpreter ran this program (Run on Quillon Interpreter is ticked)");

        host::CheckProgramCommand();
        EXPECT_EQ(Status(), "Stop the program before checking it");
        host::SetEngine(host::EngineChoice::CoreConsole);
        EXPECT_EQ(Status(), "Stop the program before changing the engine");
        EXPECT_FALSE(host::IsConsoleMode());
        // A statement typed meanwhile runs beside the program, and is no statement typed at an idle prompt.
        Type(ui::kCommandBox, "FM\n");
        EXPECT_TRUE(RunUntilConsoleShows("Error: Invalid in a program"));
        EXPECT_EQ(host::IsRunActive(), !on_core);
        EXPECT_TRUE(host::CurrentRun().IsActive());

        // The editor says why it takes no edits.
        const std::string text = host::GetEditorText();
        Type(ui::kCodeEditor, "x");
        EXPECT_EQ(host::GetEditorText(), text);
        EXPECT_EQ(Status(), on_core ? "The firmware core runs its own copy of the program: stop it (Shift+F5) to "
                                      "change the code"
                                    : "Pause or stop the program first");
        Press(ui::kMainWindow, ui::Key::F6);
        ASSERT_TRUE(RunUntil([] { return host::CurrentRun().IsPaused(); }));
        // Only the host interpreter runs the editor's own text, and so takes in edits and Skip Line while paused.
        EXPECT_EQ(host::CurrentRun().TakesEdits(), !on_core);
        EXPECT_EQ(ui::robot::FindMenuItem(Command::SkipLine)->enabled, !on_core);

        Press(ui::kMainWindow, Shift(ui::Key::F5));
        ASSERT_TRUE(RunUntilStopped());
        EXPECT_FALSE(host::IsProgramRunning());
        EXPECT_TRUE(host::CurrentRun().TakesEdits());
    }
}

// Each run starts from clean panes, on either engine: nothing of the program before it is shown as its own.
TEST_F(Engines, ARunShowsNothingOfTheRunBefore)
{
    const auto shows = [](ui::List list, std::string_view text) { return Rows(list).find(text) != std::string::npos; };
    const auto pause_where = [&](std::string_view variable) {
        Press(ui::kMainWindow, ui::Key::F6);
        return RunUntil([&] {
            return host::CurrentRun().IsPaused() && host::g_HighlightedLine != 0 && shows(ui::kVariablesList, variable);
        });
    };
    host::AddWatch("apple");
    for (const bool on_core : {false, true}) {
        SCOPED_TRACE(on_core ? "on the core" : "on the host interpreter");
        host::g_ForceHostInterpreter = !on_core;
        SetProgram("apple = 7\nSETPIN GP5, DOUT\nPIN(GP5) = 1\nPRINT \"ready\"\nDO\n  PAUSE 10\nLOOP\n");
        Press(ui::kMainWindow, ui::Key::F5);
        ASSERT_TRUE(RunUntilConsoleShows("ready"));
        ASSERT_TRUE(pause_where("apple")) << Rows(ui::kVariablesList);
        ASSERT_TRUE(RunUntil([&] { return shows(ui::kWatchList, " 7 ") && shows(ui::kPinsList, "GP5"); }));
        Press(ui::kMainWindow, Shift(ui::Key::F5));
        ASSERT_TRUE(RunUntilStopped());

        SetProgram("banana = 1\nPRINT \"ready\"\nDO\n  PAUSE 10\nLOOP\n");
        Press(ui::kMainWindow, ui::Key::F5);
        const auto nothing_before = [&] {
            EXPECT_FALSE(shows(ui::kVariablesList, "apple")) << Rows(ui::kVariablesList);
            EXPECT_FALSE(shows(ui::kWatchList, " 7 ")) << Rows(ui::kWatchList);
        };
        nothing_before();
        EXPECT_EQ(host::g_HighlightedLine, 0);
        EXPECT_TRUE(RunUntil([&] { return !shows(ui::kPinsList, "GP5"); }));
        ASSERT_TRUE(RunUntilConsoleShows("ready"));
        ASSERT_TRUE(pause_where("banana")) << Rows(ui::kVariablesList);
        nothing_before();
        EXPECT_FALSE(shows(ui::kPinsList, "GP5"));
        Press(ui::kMainWindow, Shift(ui::Key::F5));
        ASSERT_TRUE(RunUntilStopped());
    }
}

// A reset of the core leaves its pins off, and Pins In Use says so.
// The check before a run warns of what the engine that runs the program lacks, and names each such word once.
TEST_F(Engines, AWordOnlyTheHostLacksIsNamedOnceAndOnlyForTheHost)
{
    constexpr std::string_view kProgram =
        "GUI SWITCH #2, \"Off|On\", 120, 10, 100, 40\nCTRLVAL(#2) = 1\nPRINT CTRLVAL(#2)\nPRINT CTRLVAL(#2) + 1\n";
    const auto warnings = [this] {
        int count = 0;
        for (const ui::robot::Dialog& dialog : dialogs) {
            for (size_t at = dialog.text.find("does not simulate"); at != std::string::npos;
                 at = dialog.text.find("does not simulate", at + 1))
                ++count;
        }
        return count;
    };
    // The core draws GUI controls on a touch panel, as the example's header sets one up.
    for (const char* line : {"OPTION SYSTEM SPI GP18, GP19, GP16\n", "OPTION LCDPANEL ILI9341, LANDSCAPE, GP15, GP14, GP13\n",
                             "OPTION TOUCH GP12, GP11\n", "OPTION GUI CONTROLS 20\n"})
        Type(ui::kCommandBox, line);
    StartOnCore(kProgram);
    ASSERT_TRUE(RunUntilStopped());
    EXPECT_EQ(warnings(), 0);

    Answer("No"); // Run anyway?
    StartOnHost(kProgram);
    EXPECT_EQ(warnings(), 1);
    ASSERT_FALSE(dialogs.empty());
    EXPECT_THAT(dialogs.back().text, HasSubstr("CTRLVAL is a CorvalisRP2350 function that Quillon does not simulate"));
}

TEST_F(Engines, AResetCoreShowsNoPins)
{
    SetProgram("SETPIN GP5, DOUT\nPIN(GP5) = 1\n");
    Press(ui::kMainWindow, ui::Key::F5);
    ASSERT_TRUE(RunUntilStopped());
    ASSERT_TRUE(RunUntil([] { return Rows(ui::kPinsList).find("GP5") != std::string::npos; }));
    Choose(Command::ResetCore);
    EXPECT_TRUE(RunUntil([] { return Rows(ui::kPinsList).empty(); })) << Rows(ui::kPinsList);
}

} // namespace

namespace {

using SendingErrors = test::AppTest;

// The core refuses a line that is too long for it without naming it; the host finds it.
TEST_F(SendingErrors, ALineTheCoreRefusesIsNamedAndMarked)
{
    SKIP_WITHOUT_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    SetProgram("PRINT 1\nPRINT \"" + std::string(300, 'x') + "\"\nPRINT 3\n");
    Press(ui::kMainWindow, ui::Key::F5);
    ASSERT_TRUE(RunUntilStopped());
    EXPECT_EQ(Status(), "Error in Line 2: Line is too long: the core takes 255 characters a line, this one has 308   "
                        "(firmware core)");
    EXPECT_TRUE(host::HasErrorMarker(2));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_THAT(dialogs[0].text, testing::StartsWith("Line 2:\n    PRINT \"xxx"));
    EXPECT_THAT(Console(), Not(HasSubstr("\n1\n")));
}

} // namespace
