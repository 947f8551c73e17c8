/*
 * Drives the desktop program as a user would, with clicks, keys, drags and menu commands, and
 * checks what its windows, toolbar, message boxes and settings file then show. Most tests run on
 * test::AppTest under an alias. In those, the settings file and the board are prepared before
 * Start, and the answer to a message box is given before the action that raises it. Programs
 * started here tend to loop for ever, so a test pauses, stops or quits by itself. The pane-height
 * arithmetic and the start without a display are tested without the fixture.
 */
#include "host/bridge/run/core_run.h"
#include "host/devices/models/board.h"
#include "host/devices/models/core_link.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/modules.h"
#include "host/devices/windows/board/board_panel.h"
#include "host/devices/windows/frontend.h"
#include "host/editor/debugger/breakpoints.h"
#include "host/interpreter/core/run/debugging.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/engine.h"
#include "host/interpreter/frontend.h"
#include "host/shell/panes/floating_panes.h"
#include "host/shell/panes/headers.h"
#include "host/shell/panes/pane_state.h"
#include "host/toolkit/desktop.h"
#include "tests/app/support/app_test.h"
#include "tests/support/process.h"

namespace {

namespace robot = ui::robot;
using host::g_Panes;
using testing::HasSubstr;
using testing::IsEmpty;
using ui::Command;
using ui::Key;
using ui::kMainWindow;

using MainWindow = test::AppTest;

// Has no end of its own, so a run of it stays active until a test stops it. StartOnHost also
// leaves this text in the editor, which lets a test compare the editor with it to see whether a
// key got through.
constexpr char kEndlessLoop[] = "DO\nn = n + 1\nLOOP\n";

TEST_F(MainWindow, FirstStartShowsTheUsualLayoutWithNothingClipped)
{
    Start();
    EXPECT_THAT(kMainWindow.Title(), testing::StartsWith("Quillon (Ver 1.2a) - untitled  ["));
    EXPECT_EQ(kMainWindow.Bounds().width, 1000);
    EXPECT_EQ(host::kBoardPanel.OwnerWindow(), kMainWindow.id);
    EXPECT_EQ(host::kBoardPanel.Bounds().width, 480);
    EXPECT_FALSE(ui::kConsoleWindow.IsShown());
    EXPECT_TRUE(IsTicked(Command::OpenUsedModules));
    // With no files to list, the first slot holds a placeholder instead of disappearing.
    EXPECT_EQ(robot::FindMenuItem(Command::FirstRecentFile)->text, "(no recent files)");
    EXPECT_THAT(dialogs, IsEmpty());

    // The console starts hidden and the Watch section closed. Both are opened first, so that the
    // clipping check below sees their gadgets laid out too.
    Choose(Command::ViewConsole);
    Choose(Command::WindowWatch);
    for (const ui::Window window : {kMainWindow, ui::kConsoleWindow, ui::kCommandWindow})
        EXPECT_THAT(robot::FindClippedGadgets(window), IsEmpty()) << window.Title();
    EXPECT_GE(ui::kVariablesList.ColumnWidth(2), 120) << "the values get the pane's spare width";
}

TEST_F(MainWindow, ClosingAsksAboutUnsavedChanges)
{
    Start();
    // One typed character is enough to mark the program as changed. That mark is what makes the
    // later attempts to close ask a question.
    Type(ui::kCodeEditor, "x");
    EXPECT_THAT(kMainWindow.Title(), HasSubstr("untitled *"));
    // Closing the Command window ends nothing, so no question may appear even though there are
    // unsaved changes.
    Close(ui::kCommandWindow);
    EXPECT_THAT(dialogs, IsEmpty());

    // Cancel keeps the program open and the text still unsaved. That is why Exit asks again below,
    // where No quits without saving.
    Answer("Cancel");
    Close(kMainWindow);
    EXPECT_FALSE(HasQuit());
    Answer("No");
    Choose(Command::Exit);
    EXPECT_TRUE(HasQuit());
}

TEST_F(MainWindow, OpensOnlyTheFirstDroppedFile)
{
    Start();
    // The & in the name is there on purpose: the title and the menu have to treat it differently.
    test::PutFile(folder / "a&b.bas", "PRINT 1\n");
    test::PutFile(folder / "second.bas", "PRINT 2\n");
    robot::DropFiles(kMainWindow, {folder / "a&b.bas", folder / "second.bas"});
    Settle();
    EXPECT_THAT(kMainWindow.Title(), HasSubstr("a&b.bas"));
    // In a menu text a single & marks the access key, so the file's own & is doubled there, while
    // the title above shows it once.
    EXPECT_THAT(robot::FindMenuItem(Command::FirstRecentFile)->text, testing::EndsWith("a&&b.bas"));
    // The second slot does not exist, so second.bas was neither opened nor remembered as a recent
    // file.
    EXPECT_FALSE(robot::FindMenuItem(Command::FirstRecentFile + 1));
}

TEST_F(MainWindow, ControlsFollowTheRunWithoutMovingTheToolbar)
{
    Start();
    // Taken while idle, because the Break button reads "Continue" during a pause. A button that
    // grew with its caption could push Stop aside under the user's pointer.
    const ui::Rect stop_button = robot::FindToolbarButton(Command::Stop)->bounds;
    // Joins the captions of the enabled buttons in the order of the list, with a space after each.
    // It uses the caption on the button, not the command's name, so Command::Break comes out as
    // "Continue" at a pause.
    const auto enabled = [] {
        std::string captions;
        for (const Command command : {Command::New, Command::Run, Command::Pause, Command::Break, Command::Stop,
                                      Command::Step, Command::StepBack, Command::Trace}) {
            if (const auto button = robot::FindToolbarButton(command); button->enabled)
                captions += button->text + ' ';
        }
        return captions;
    };
    EXPECT_EQ(enabled(), "New Run Step Trace ");

    StartOnHost(kEndlessLoop);
    EXPECT_EQ(enabled(), "Pause Break Stop Trace ");
    // A key typed during a run has to be lost: the text must stay equal to what was started.
    Type(ui::kCodeEditor, "'");
    EXPECT_EQ(host::GetEditorText(), kEndlessLoop);

    // This pauses the host interpreter directly. Settle then lets the windows catch up before the
    // buttons are read.
    host::PauseHostRun();
    Settle();
    // New stays disabled at a pause, since the run still exists, and Step Back becomes available
    // only here among the three states tested.
    EXPECT_EQ(enabled(), "Run Continue Stop Step Back Trace ");
    EXPECT_EQ(robot::FindMenuItem(Command::Break)->text, "&Continue\tEsc");
    EXPECT_EQ(robot::FindToolbarButton(Command::Stop)->bounds, stop_button);
    // At a pause on the host the editor accepts text again. A pause on the core differs: there the
    // editor stays read-only, as a later test checks.
    Type(ui::kCodeEditor, "'");
    EXPECT_NE(host::GetEditorText(), kEndlessLoop);

    Press(kMainWindow, Shift(Key::F5));
    EXPECT_EQ(Status(), "Stopped");
    EXPECT_EQ(enabled(), "New Run Step Trace ");
}

TEST_F(MainWindow, EachWindowHasItsOwnShortcuts)
{
    Start();
    Choose(Command::ViewConsole);
    // The commands below add themselves to this list when they fire, so it records both which
    // shortcuts worked and in what order.
    std::vector<Command> seen;
    for (const Command command :
         {Command::Break, Command::ConsoleEscape, Command::ConsoleSubmit, Command::New, Command::WatchReturn})
        ui::OnCommand(command, [&seen, command] { seen.push_back(command); });

    Press(kMainWindow, Key::Escape);
    Press(ui::kConsoleWindow, Key::Escape);
    Press(ui::kConsoleWindow, Key::Return);
    // Ctrl+N in the console, Escape in the Command window and Return in the editor must add
    // nothing to the list: they are shortcuts of other windows only.
    Press(ui::kConsoleWindow, ui::Ctrl('N'));
    Press(ui::kCommandWindow, Key::Escape);
    Type(ui::kCodeEditor, "\n");
    Choose(Command::WindowWatch);
    Type(ui::kWatchExpression, "\n");
    // The flag is set and the menu bar rebuilt before the choice, so that the menu has an item for
    // the terminal.
    host::g_ModuleShown[host::Module::SerialTerminal] = true;
    host::BuildMenuBar();
    Choose(Command::ViewSerialTerminal);
    const ui::Window terminal{ui::HostWindowId::SerialTerminal};
    ASSERT_TRUE(terminal.IsShown());
    Press(terminal, ui::Ctrl('N'));
    // ElementsAre wants exactly these four in this order, so a shortcut that leaks into another
    // window fails the test as surely as one that is missing.
    EXPECT_THAT(seen, testing::ElementsAre(Command::Break, Command::ConsoleEscape, Command::ConsoleSubmit,
                                           Command::WatchReturn));
}

TEST_F(MainWindow, HoldingEscapeOrCtrlBreakStopsARun)
{
    Start();
    Choose(Command::ViewConsole);
    StartOnHost(kEndlessLoop);
    // The key goes down and is not released while the program runs, since it is the holding that
    // stops the run. It is let go only after the stop, so that the second run does not begin with
    // Escape still held.
    robot::KeyDown(ui::kConsoleWindow, Key::Escape);
    ASSERT_TRUE(RunUntilStopped());
    EXPECT_EQ(Status(), "Stopped (Esc held down, or Ctrl+Break)");
    robot::KeyUp(ui::kConsoleWindow, Key::Escape);

    StartOnHost(kEndlessLoop);
    // Without this check a run that never began would pass the last expectation.
    ASSERT_TRUE(host::IsRunActive());
    Press(kMainWindow, Ctrl(Key::Pause));
    EXPECT_FALSE(host::IsRunActive());
}

TEST_F(MainWindow, SectionsOpenAndCloseFromTheirHeaders)
{
    Start();
    const int width = host::kVariablesHeader.Bounds().width;
    // A click 20 from the right end of the header clears keep_open, whereas one near the left end,
    // as on the Watch header below, opens the section.
    Click(host::kVariablesHeader, {width - 20, 10});
    EXPECT_FALSE(g_Panes.variables.keep_open);
    // Opening Watch closes Variables, which has just lost keep_open, and leaves Pins open, whose
    // flag was not touched.
    Click(host::kWatchHeader, {10, 10});
    EXPECT_TRUE(ui::kWatchExpression.IsShown());
    EXPECT_FALSE(ui::kVariablesList.IsShown());
    EXPECT_TRUE(g_Panes.pins.open);

    Click(host::kBoardHeader, {60, 10});
    // The board starts docked, so this choice moves its panel out of the main window into one of
    // its own. The check on the owner window shows that the panel itself has moved.
    Choose(Command::DockZedu);
    EXPECT_TRUE(host::kZeduWindow.IsShown());
    EXPECT_EQ(host::kBoardPanel.OwnerWindow(), host::kZeduWindow.id);
    EXPECT_THAT(robot::FindClippedGadgets(host::kZeduWindow), IsEmpty());

    // Hiding the right pane gives its width to the editor. The board canvas stays visible because
    // it now sits in the other window.
    Click(host::kRightPaneHeader, {width - 10, 10});
    EXPECT_FALSE(IsTicked(Command::ViewRightPane));
    EXPECT_GT(ui::kCodeEditor.Bounds().width, 900);
    EXPECT_TRUE(host::kBoardCanvas.IsShown());
}

TEST_F(MainWindow, WatchShowsRowsWithEverySectionOpen)
{
    Start();
    // Enlarged so that the board and three open lists have room together. The assertion below then
    // makes sure that the height is measured with all of the lists open.
    ui::kMainWindow.Resize({1400, 900});
    Click(host::kWatchHeader, {10, 10});
    Settle();
    ASSERT_TRUE(g_Panes.variables.open && g_Panes.pins.open && g_Panes.watch.open);
    EXPECT_GE(ui::kWatchList.Bounds().height, 60);
}

TEST(RightPane, SharesItsHeight)
{
    using host::PaneState;
    using host::SectionHeights;
    // A closed section gets 0, yet 130 of the pane's height stays set aside: with the board
    // docked, the four heights at 1000 add up to 870, whichever sections are closed. Undocking the
    // board frees 28 of it, hence 449 + 449 = 898.
    constexpr host::Section kClosed{.open = false};
    // Watch gets this on top of its share as a list. With Pins closed and Watch open, 870 - 440 -
    // 60 leaves 370, so both lists get 185 and Watch ends at 245.
    constexpr int kControls = 60;
    // Heights that the user has set are only wishes. A board of 900 is cut to 440. A board of 100
    // with Variables at 5000 leaves 870 - 100 - 40 for Pins - 100 for Watch, so Variables gets
    // 630.
    const std::pair<PaneState, SectionHeights> cases[] = {
        {{}, {440, 215, 215, 0}},
        {{.pins = kClosed}, {440, 430, 0, 0}},
        {{.pins = kClosed, .watch = {}}, {440, 185, 0, 185 + kControls}},
        {{.board = {.height = 900}}, {440, 215, 215, 0}},
        {{.board = {.height = 100}, .variables = {.height = 5000}, .watch = {}}, {100, 630, 40, 40 + kControls}},
        {{.board = kClosed, .variables = kClosed}, {0, 0, 870, 0}},
        {{.board_docked = false}, {0, 449, 449, 0}},
    };
    for (const auto& [panes, heights] : cases)
        EXPECT_EQ(host::ShareRightPaneHeight(panes, 1000, 440, kControls), heights);
    // Of 562, 432 is left to share. The board gives way before the lists run short: it drops from
    // 440 to 300, and the lists get 66 each.
    EXPECT_EQ(host::ShareRightPaneHeight({}, 562, 440, kControls), (SectionHeights{300, 66, 66, 0}));
    // Here the pane is lower than the 130 set aside, so nothing is left to share. The lists go to
    // 0, none goes negative, and the board keeps 40.
    EXPECT_EQ(host::ShareRightPaneHeight({}, 100, 440, kControls), (SectionHeights{40, 0, 0, 0}));
    // A pane as low as the smallest window's: the lists keep a row each, the board takes the rest.
    EXPECT_EQ(host::ShareRightPaneHeight({}, 384, 440, kControls), (SectionHeights{174, 40, 40, 0}));
    // Every section open in a pane of an ordinary window: Watch keeps its controls and still shows rows.
    EXPECT_EQ(host::ShareRightPaneHeight({.watch = {}}, 770, 440, kControls),
              (SectionHeights{382, 66, 66, 66 + kControls}));
}

// The smallest main window still shows most of the board and a row of each list, and the first screen leaves the
// lists that a newcomer watches in sight beside the Command window.
TEST_F(MainWindow, TheSmallestWindowShowsMostOfTheBoardAndTheFirstLeavesTheListsInSight)
{
    Start();
    const ui::Rect command = ui::kCommandWindow.Bounds();
    EXPECT_TRUE(ui::kCommandWindow.IsShown());
    // The top of the Command window must lie at or below the bottom edge of the main window, so
    // the two may touch but not overlap.
    EXPECT_GE(command.y, kMainWindow.Bounds().Bottom()) << "the Command window covers the main window's panes";
    EXPECT_GE(ui::kVariablesList.Bounds().height, 60);
    EXPECT_GE(ui::kPinsList.Bounds().height, 60);

    // Uses GP7 so that the board and the pins list have a pin in use to show, then loops so that
    // the run lasts through the resize.
    StartOnHost("SETPIN GP7, DOUT\nDO : PAUSE 10 : LOOP\n");
    kMainWindow.Resize({760, 480});
    Settle();
    EXPECT_GE(host::kBoardPanel.Bounds().height, 170);
    EXPECT_GE(ui::kVariablesList.Bounds().height, 40);
    EXPECT_GE(ui::kPinsList.Bounds().height, 40);
    // GP7, halfway down the board's left side, is in sight without scrolling.
    const ui::Rect gp7 = host::GetPinIndicatorBounds(7);
    // Checked first, because an empty rectangle could satisfy the comparison of its bottom edge
    // without the pin being in sight.
    EXPECT_GT(gp7.width, 0);
    EXPECT_LE(gp7.Bottom(), host::kBoardPanel.Bounds().height);
    Press(kMainWindow, Shift(Key::F5));
}

// Too narrow for the captions, the toolbar shows every button by its icon, rather than folding the last ones away.
TEST_F(MainWindow, AtItsNarrowestTheToolbarKeepsEveryButtonInSightByItsIcon)
{
    Start();
    // A button fails if it has no width, as when it is folded away, or if its right edge passes
    // the inside width of the window.
    const auto all_in_sight = [] {
        for (const Command command : {Command::New, Command::Open, Command::Save, Command::CheckProgram,
                                      Command::Deploy, Command::Run, Command::Pause, Command::Break, Command::Stop,
                                      Command::Step, Command::StepOver, Command::StepBack, Command::Trace}) {
            const ui::Rect bounds = robot::FindToolbarButton(command)->bounds;
            if (bounds.width <= 0 || bounds.Right() > kMainWindow.ContentSize().width)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(all_in_sight());
    // Measured with its caption. The width must fall below half of this at 760, then return to
    // exactly this value at 1000.
    const int captioned = robot::FindToolbarButton(Command::StepOver)->bounds.width;
    kMainWindow.Resize({760, 480});
    Settle();
    EXPECT_TRUE(all_in_sight());
    EXPECT_LT(robot::FindToolbarButton(Command::StepOver)->bounds.width, captioned / 2) << "the icon alone";
    kMainWindow.Resize({1000, 660});
    Settle();
    EXPECT_EQ(robot::FindToolbarButton(Command::StepOver)->bounds.width, captioned);
}

TEST_F(MainWindow, MessagesGiveTheChosenButtonAndFitTheirTextBesideAnIcon)
{
    using enum host::DialogAnswer;
    using host::DialogButtons;
    using ui::MessageIcon;
    Start();
    // Escape gives the mildest answer on offer: Cancel where there is one, otherwise No, and Ok in
    // a box with nothing else. Return takes Yes, and a button can also be named by its caption.
    const std::tuple<DialogButtons, const char*, host::DialogAnswer> cases[] = {
        {DialogButtons::YesNo, "Escape", No},        {DialogButtons::YesNoCancel, "Escape", Cancel},
        {DialogButtons::YesNoCancel, "Return", Yes}, {DialogButtons::YesNoCancel, "No", No},
        {DialogButtons::Ok, "Escape", Ok},
    };
    for (const auto& [buttons, action, answer] : cases) {
        // The answer has to be in place before the call, which returns only once the box has been
        // answered. By then dialogs.back() describes the box just shown.
        Answer(action);
        EXPECT_EQ(host::ShowMessageDialog("Quillon", "Well?", buttons), answer) << action;
        EXPECT_TRUE(dialogs.back().has_icon) << action;
        EXPECT_EQ(dialogs.back().icon, buttons == DialogButtons::Ok ? MessageIcon::Information : MessageIcon::Question);
    }
    // A message that tells of an error warns, whatever its title says; one that tells anything else does not.
    Answer("Return");
    host::ShowMessageDialog("Quillon - Error", "Nothing went wrong");
    EXPECT_EQ(dialogs.back().icon, MessageIcon::Information);
    // Division by zero raises a box with the same title as the harmless one above. The different
    // icons therefore prove that the title does not decide.
    StartOnHost("x = 0\nPRINT 1 / x\n");
    ASSERT_TRUE(RunUntilStopped());
    ASSERT_EQ(dialogs.back().title, "Quillon - Error");
    EXPECT_EQ(dialogs.back().icon, MessageIcon::Warning);
    // Two hundred line breaks would need a very tall box, so the height must stop at 520 + 66 =
    // 586.
    host::ShowMessageDialog("Quillon", std::string(200, '\n'));
    EXPECT_EQ(dialogs.back().size.height, 520 + 66);
    // A single word of 2000 letters offers no place to break at a space. The text is still held to
    // 760, which makes the box 10 + 32 + 10 + 760 + 10 = 822 wide.
    host::ShowMessageDialog("Quillon", std::string(2000, 'x'));
    EXPECT_EQ(dialogs.back().size.width, 10 + 32 + 10 + 760 + 10);
}

} // namespace

namespace {

using MainWindowLayout = test::AppTest;

TEST_F(MainWindowLayout, IsSavedOnQuit)
{
    Start();
    Click(host::kBoardHeader, {60, 10});
    Choose(Command::DockZedu);
    Click(host::kVariablesHeader, {10, 10});
    // The gadget with this number is the bar between the editor and the right pane. Its bounds are
    // read only to grab it at half its height.
    const ui::Rect bar = ui::Canvas{ui::HostWindowId::Main, 549}.Bounds();
    // Goes from x = 2 to x = -98, which is 100 to the left, so the pane grows from its usual 480
    // to about 580.
    Drag(ui::Canvas{ui::HostWindowId::Main, 549}, {2, bar.height / 2}, {-98, bar.height / 2});
    Choose(Command::ViewConsole);
    ui::kConsoleWindow.Move({40, 50});
    Settle();

    const std::string settings = Quit();
    EXPECT_THAT(settings, HasSubstr("ZeduDocked = 0\r\n"));
    EXPECT_THAT(settings, HasSubstr("ShowVars = 0\r\n"));
    // Accepts 570 to 589, so the test does not hang on the exact pixel at which the drag ends.
    EXPECT_THAT(settings, testing::ContainsRegex("RightPaneWidth = 5[78][0-9]\r\n"));
    EXPECT_THAT(settings, HasSubstr("[Console]\r\nVisible = 1\r\n"));
    // The part [^[]* cannot cross an opening bracket, so X and Y must belong to the [Console]
    // section and not to a later one.
    EXPECT_THAT(settings, testing::ContainsRegex("\\[Console\\][^[]*X = 40\r\nY = 50\r\n"));
}

TEST_F(MainWindowLayout, ADamagedSettingsFileGivesTheDefaults)
{
    // Mixes words, negative numbers, an overflowing number, missing values and broken section
    // lines. None of them may reach the layout.
    static constexpr char kDamaged[] = "\xFF\xFE\0[Main\r\nWidth = banana\nHeight=-5\n[[[]\nX=99999999999999999999\n"
                                       "[Main]\nCodeSplit=\x80\x80\nRightPaneWidth=-7\n[Console]\nWidth\nHeight==\n";
    // The text has a zero byte inside, so its length is passed explicitly; a plain C string would
    // end there. The 1 taken off is the terminating zero.
    WriteSettings(std::string_view(kDamaged, sizeof kDamaged - 1));
    Start();
    EXPECT_EQ(kMainWindow.Bounds().width, 1000);
    EXPECT_EQ(kMainWindow.Bounds().height, 660);
    EXPECT_EQ(host::kBoardPanel.Bounds().width, 480);
    EXPECT_THAT(robot::FindClippedGadgets(kMainWindow), IsEmpty());
}

TEST_F(MainWindowLayout, ComesBackOnScreenAndCanBeReset)
{
    // A position of 9000 stands for a monitor that is no longer there. The other values are valid
    // and must survive the correction of the position.
    WriteSettings("[Main]\nX=9000\nY=9000\nZeduDocked=0\nShowVars=0\nRightPaneWidth=580\n"
                  "[Console]\nVisible=1\nX=40\nY=50\n");
    Start();
    const ui::Rect main = kMainWindow.Bounds();
    // Testing the centre lets the window hang over an edge a little, as long as its middle is on
    // the first monitor.
    EXPECT_TRUE(ui::Monitors().front().Contains(main.Centre())) << main.x << "," << main.y;
    EXPECT_EQ(host::kBoardPanel.OwnerWindow(), host::kZeduWindow.id);
    EXPECT_FALSE(g_Panes.variables.open);
    EXPECT_EQ(host::kRightPaneHeader.Bounds().width, 580);
    EXPECT_TRUE(ui::kConsoleWindow.IsShown());
    EXPECT_EQ(ui::kConsoleWindow.Bounds().x, 40);
    EXPECT_EQ(ui::kConsoleWindow.Bounds().y, 50);

    // Undoes what the settings file brought in: the board is docked again, Variables is open and
    // the pane is back at 480.
    Choose(Command::ResetWindowLayout);
    EXPECT_EQ(host::kBoardPanel.OwnerWindow(), kMainWindow.id);
    EXPECT_TRUE(g_Panes.variables.open);
    EXPECT_EQ(host::kBoardPanel.Bounds().width, 480);
}

} // namespace

namespace {

TEST_F(MainWindow, AtABreakpointOnTheCoreTheEditorStaysReadOnly)
{
    // Comes first, so that the test is skipped before it chooses a board whose core is not
    // available.
    SKIP_WITHOUT_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    constexpr char kProgram[] = "n = 1\nn = 2\nPRINT n\n";
    SetProgram(kProgram);
    // Set after the program, as a breakpoint belongs to the text that is in the editor.
    host::ToggleBreakpoint(2);
    // Goes through the ordinary Run command instead of StartOnHost. The assertion below confirms
    // that the run really is on the core.
    ui::RunCommand(Command::Run);
    ASSERT_TRUE(host::g_CoreRunActive);
    ASSERT_TRUE(RunUntil([] { return host::CurrentRun().IsPaused(); }));
    EXPECT_EQ(robot::FindToolbarButton(Command::Break)->text, "Continue");
    Type(ui::kCodeEditor, "'");
    EXPECT_EQ(host::GetEditorText(), kProgram);
    Press(kMainWindow, Shift(Key::F5));
    ASSERT_TRUE(RunUntilStopped());
}

using HardwareMenu = test::AppTest;

TEST_F(HardwareMenu, ListsEveryBoardAndChoosesOne)
{
    Start();
    std::vector<std::string> boards;
    // Counts up from the first board's command until a number has no menu item, so the boards need
    // consecutive numbers.
    for (int i = 0; const auto item = robot::FindMenuItem(Command(int(Command::FirstBoard) + i)); ++i)
        boards.push_back(item->text);
    // An assertion and not an expectation, because the entries 15 and 16, the last two of 17, are
    // used as indices below.
    ASSERT_EQ(boards.size(), 17u);
    EXPECT_EQ(boards.front(), "CorvalisRP2040");
    EXPECT_EQ(boards.back(), "CorvalisHDMIUSB");

    // Only the RP2350 drives HDMI, though the names leave the chip out.
    for (const int hdmi : {15, 16}) {
        Choose(Command(int(Command::FirstBoard) + hdmi));
        EXPECT_TRUE(host::g_Board.rp2350 && host::g_Board.hdmi) << boards[hdmi];
    }
    Choose(Command(int(Command::FirstBoard) + 2));
    EXPECT_THAT(kMainWindow.Title(), testing::EndsWith("[CorvalisRP2350B (Tidewell)]"));
    EXPECT_TRUE(robot::FindMenuItem(Command(int(Command::FirstBoard) + 2))->ticked);
    EXPECT_THAT(Quit(), HasSubstr("Hardware = CorvalisRP2350B (Tidewell)\r\n"));
}

// A board chosen while a program runs would pull the hardware out from under it.
TEST_F(HardwareMenu, IsGreyedWhileAProgramRunsAndSaysWhyWhenReached)
{
    Start();
    const Command second_board = Command(int(Command::FirstBoard) + 1);
    StartOnHost(kEndlessLoop);
    EXPECT_FALSE(IsEnabled(second_board));
    // Runs the command directly, past the greyed menu item. The handler must therefore refuse by
    // itself and say why, and the tick must stay on the first board.
    ui::RunCommand(second_board);
    Settle();
    EXPECT_EQ(Status(), "Stop the program to change the board");
    EXPECT_TRUE(robot::FindMenuItem(Command::FirstBoard)->ticked);

    Press(kMainWindow, Shift(Key::F5));
    ASSERT_TRUE(RunUntilStopped());
    EXPECT_TRUE(IsEnabled(second_board));
    Choose(second_board);
    EXPECT_TRUE(robot::FindMenuItem(second_board)->ticked);
}

} // namespace

namespace {

TEST(StartUp, WithoutADisplaySaysWhyAndFails)
{
    if (!test::IsHostBuilt())
        GTEST_SKIP() << "The desktop program is not built";
    test::TemporaryFolder settings;
    // The environment is set before the process starts, since a child receives it at that moment.
    // The temporary folder keeps the user's own settings out of the test.
    setenv("XDG_CONFIG_HOME", settings.Path().c_str(), 1);
    // Makes Qt use its X11 platform. With DISPLAY removed below, that one has nothing to connect
    // to.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    test::Process quillon({(test::BuiltProgramFolder() / "quillon").string()});
    EXPECT_EQ(quillon.Wait(), 1);
    EXPECT_THAT(quillon.Errors(), HasSubstr("Quillon cannot open its main window: could not connect to display"));
}

} // namespace

namespace {

// With every device window ticked on a board that has them all, each item of the menu bar and each toolbar button
// reaches a handler: nothing a user can choose is left without an effect.
TEST_F(MainWindow, EveryMenuItemAndToolbarButtonHasAHandler)
{
    WriteSettings("[Main]\nHardware = NetwrenRP2350\n[Options]\nModulesTicked = 11111111111111111\n");
    Start();
    int found = 0;
    for (int id = 1; id < int(Command::FirstProgramKey); ++id) {
        const auto command = Command(id);
        const auto item = robot::FindMenuItem(command);
        const auto button = robot::FindToolbarButton(command);
        // A menu item counts only while it is enabled, but a toolbar button counts even when it is
        // greyed.
        if ((!item || !item->enabled) && !button)
            continue; // a disabled item is a caption, such as the folder that a drive stands for
        ++found;
        EXPECT_TRUE(ui::HasCommandHandler(command)) << id << " " << (item ? item->text : button->text);
    }
    // Guards against an empty pass: if the menus had not been built, the loop would find nothing
    // to check and nothing would fail.
    EXPECT_GT(found, 100);
}

} // namespace
