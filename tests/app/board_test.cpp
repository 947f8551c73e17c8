// The board picture and the small tool windows, driven as the user drives them.
#include "host/devices/models/frontend.h"
#include "host/devices/models/modules.h"
#include "host/devices/models/pins.h"
#include "host/devices/windows/board/board_panel.h"
#include "host/devices/windows/module_table.h"
#include "host/interpreter/storage/open_files.h"
#include "host/toolkit/desktop.h"
#include "host/toolkit/main_gadgets.h"
#include "tests/app/support/app_test.h"

namespace {

namespace robot = ui::robot;
using testing::IsEmpty;
using ui::Command;

using Board = test::AppTest;

ui::Point CentreOf(ui::Rect box)
{
    return {box.x + box.width / 2, box.y + box.height / 2};
}

TEST_F(Board, AClickOnAnInputRaisesItsInterruptAndASliderSetsAVoltage)
{
    Start();
    StartOnHost(R"(LED = 27 : SETPIN LED, DOUT : PIN(LED) = 1
        SETPIN GP2, INTH, Rose : SETPIN GP26, AIN : SETPIN GP0, PWM : PWM 0, 1000, 25
        DO : LOOP UNTIL n = 2
        PRINT "rose"; n; " at"; PIN(GP26)
        SUB Rose : INC n : END SUB)");
    // The picture follows the pins at its own pace.
    ASSERT_TRUE(
        RunUntil([] { return host::GetPinIndicatorBounds(26).width > 0 && host::GetPinIndicatorBounds(2).width > 0; }));

    const ui::Rect slider = host::GetPinIndicatorBounds(26);
    Drag(host::kBoardCanvas, {slider.x, slider.y + slider.height / 2},
         {slider.x + slider.width / 2, slider.y + slider.height / 2});
    for (int click = 0; click < 3; ++click)
        Click(host::kBoardCanvas, CentreOf(host::GetPinIndicatorBounds(2)));
    ASSERT_TRUE(RunUntilConsoleShows("rose"));
    EXPECT_THAT(Console(), testing::HasSubstr("rose 2 at 1.6"));

    std::vector<std::string> rows;
    for (int row = 0; row < ui::kPinsList.RowCount(); ++row)
        rows.push_back(ui::kPinsList.Cell(row, 0) + " " + ui::kPinsList.Cell(row, 2) + " " +
                       ui::kPinsList.Cell(row, 3));
    EXPECT_THAT(rows, testing::Contains("GP0 PWM 25.0% @ 1000Hz"));
    EXPECT_THAT(rows, testing::Contains("GP21 DOUT 1"));
}

TEST_F(Board, TheCharacterMapCopiesTheChosenCharacter)
{
    constexpr ui::Canvas kGrid{ui::HostWindowId::CharacterMap, 470};
    constexpr ui::Combo kFonts{ui::HostWindowId::CharacterMap, 469};
    constexpr ui::Label kDescription{ui::HostWindowId::CharacterMap, 471};
    constexpr ui::Button kCopyChr{ui::HostWindowId::CharacterMap, 474};
    constexpr ui::Window kWindow{ui::HostWindowId::CharacterMap};

    Start();
    Choose(Command::CharacterMap);
    ASSERT_TRUE(kWindow.IsShown());
    EXPECT_THAT(robot::FindClippedGadgets(kWindow), IsEmpty());
    EXPECT_EQ(kDescription.Text(), "Character 65    &H41    Chr$(65)    (font 1, 8 x 12)");

    // Font 1 starts at the blank: B is the 35th glyph, in the third row.
    Click(kGrid, {2 * 32 + 16, 2 * 32 + 16});
    Click(kCopyChr);
    EXPECT_EQ(ui::ClipboardText(), "Chr$(66)");
    EXPECT_EQ(Status(), "Copied Chr$(66)");

    Select(kFonts, 5);
    EXPECT_EQ(kDescription.Text(), "Click a character (font 6: 48 to 58)");
    EXPECT_FALSE(kCopyChr.IsEnabled());
    EXPECT_THAT(robot::FindClippedGadgets(kWindow), IsEmpty());
}

TEST_F(Board, TheColourPickerGivesTheMixedColourInEachForm)
{
    constexpr ui::Window kWindow{ui::HostWindowId::ColourPicker};
    Start();
    Choose(Command::ColourPicker);
    ASSERT_TRUE(kWindow.IsShown());
    EXPECT_THAT(robot::FindClippedGadgets(kWindow), IsEmpty());

    Answer("#12AB00");
    Click(ui::Button{ui::HostWindowId::ColourPicker, 461});
    Slide(ui::Slider{ui::HostWindowId::ColourPicker, 456}, 255);
    EXPECT_EQ((ui::Label{ui::HostWindowId::ColourPicker, 458}).Text(), "G 171");
    Click(ui::Button{ui::HostWindowId::ColourPicker, 466});
    EXPECT_EQ(ui::ClipboardText(), "1223679");
    EXPECT_EQ(Status(), "Copied 1223679");
    EXPECT_EQ((ui::TextField{ui::HostWindowId::ColourPicker, 464}).Text(), "&H12ABFF");
}

} // namespace

namespace {

using Modules = test::AppTest;

TEST_F(Modules, TickingAModuleShowsItsWindowAndUntickingHidesIt)
{
    constexpr ui::Window kModulesWindow{ui::HostWindowId::Modules};
    constexpr ui::CheckBox kDisplayBox{kModulesWindow, 519 + int(host::Module::Display)};
    constexpr ui::CheckBox kWifiBox{kModulesWindow, 519 + int(host::Module::WifiSim)};
    constexpr ui::Button kUseSelected{ui::HostWindowId::Modules, 538};
    constexpr ui::Window kDisplayWindow{ui::HostWindowId::Display};

    Start();
    Choose(Command::Modules);
    ASSERT_TRUE(kModulesWindow.IsShown());
    EXPECT_FALSE(kWifiBox.Exists()) << "a board without a radio has no WiFi Sim";
    EXPECT_THAT(robot::FindClippedGadgets(kModulesWindow), IsEmpty());
    Click(kDisplayBox);
    Click(kUseSelected);
    EXPECT_FALSE(kModulesWindow.Exists());
    EXPECT_TRUE(kDisplayWindow.IsShown());
    EXPECT_TRUE(host::g_ModuleShown[host::Module::Display]);

    Choose(Command::Modules);
    EXPECT_TRUE(kDisplayBox.IsTicked());
    Click(ui::Button{ui::HostWindowId::Modules, 537});
    Click(kUseSelected);
    EXPECT_FALSE(kDisplayWindow.IsShown());

    // A window closed by its own close box is unticked, so that ticking it again opens it.
    Choose(Command::Modules);
    Click(kDisplayBox);
    Click(kUseSelected);
    ASSERT_TRUE(kDisplayWindow.IsShown());
    Close(kDisplayWindow);
    Choose(Command::Modules);
    EXPECT_FALSE(kDisplayBox.IsTicked());
    Click(kDisplayBox);
    Click(kUseSelected);
    EXPECT_TRUE(kDisplayWindow.IsShown());
}

// The View and Window menus list each device window that the Modules window lists, whether or not it is open.
TEST_F(Modules, TheMenusListTheWindowsThatTheModulesWindowLists)
{
    Start();
    Choose(Command::Modules);
    for (const host::ModuleInfo& info : host::ModuleTable()) {
        const bool listed = ui::CheckBox{ui::HostWindowId::Modules, 519 + int(info.module)}.Exists();
        EXPECT_EQ(robot::FindMenuItem(info.view_command).has_value(), listed) << info.menu_text;
        EXPECT_EQ(robot::FindMenuItem(info.window_command).has_value(), listed) << info.menu_text;
    }
    Press(ui::Window{ui::HostWindowId::Modules}, ui::Key::Escape);
    Choose(host::ModuleTable()[int(host::Module::Gps) - 1].view_command);
    EXPECT_TRUE(ui::Window{ui::HostWindowId::Gps}.IsShown());
    EXPECT_TRUE(IsTicked(host::ModuleTable()[int(host::Module::Gps) - 1].window_command));
}

// They come in the order of the list, each in front of those before it, and none may hide the title bar of another
// or the main window's menu bar.
TEST_F(Modules, UsingThemAllLeavesTheLeftEndOfEveryTitleBarInSight)
{
    constexpr int kTitleBar = 20;
    Start();
    Choose(Command::Modules);
    for (const host::ModuleInfo& info : host::ModuleTable()) {
        if (const ui::CheckBox box{ui::HostWindowId::Modules, 519 + int(info.module)}; box.Exists())
            Click(box);
    }
    Click(ui::Button{ui::HostWindowId::Modules, 538});

    std::vector<std::pair<ui::HostWindowId, ui::Rect>> shown;
    for (const host::ModuleInfo& info : host::ModuleTable()) {
        if (ui::Window(info.window).IsShown())
            shown.emplace_back(info.window, ui::Window(info.window).Bounds());
    }
    ASSERT_GE(shown.size(), 12u);
    // The code pane starts a margin below the main window's toolbar.
    const int below_toolbar = ui::Container{ui::HostWindowId::Main, 0}.ScreenBounds().y - 8;
    for (size_t one = 0; one < shown.size(); ++one) {
        const ui::Rect& title = shown[one].second;
        EXPECT_GE(title.y, below_toolbar) << "window " << int(shown[one].first) << " covers the menu bar";
        // The place is that of the frame, whose top is the title bar.
        const ui::Point left_end{title.x + kTitleBar / 2, title.y + kTitleBar / 2};
        for (size_t later = one + 1; later < shown.size(); ++later) {
            EXPECT_FALSE(shown[later].second.Contains(left_end))
                << "window " << int(shown[later].first) << " hides the title of window " << int(shown[one].first);
        }
    }
}

} // namespace

namespace {

constexpr ui::Window kTerminal{ui::HostWindowId::SerialTerminal};
constexpr ui::Log kLog{kTerminal, 44};
constexpr ui::Combo kPort{kTerminal, 45};
constexpr ui::TextField kText{kTerminal, 46};
constexpr ui::Button kSend{kTerminal, 47};

class SerialTerminal : public test::AppTest {
protected:
    std::vector<std::string> LogRows() const
    {
        std::vector<std::string> rows;
        for (int row = 0; row < kLog.RowCount(); ++row)
            rows.push_back(kLog.Row(row));
        return rows;
    }
};

TEST_F(SerialTerminal, TextSentToAnOpenPortIsReadAndTheReplyLogged)
{
    Start();
    host::ShowModuleWindow(host::Module::SerialTerminal, true);
    ASSERT_TRUE(kTerminal.IsShown());
    EXPECT_THAT(robot::FindClippedGadgets(kTerminal), IsEmpty());

    StartOnHost(R"(OPEN "COM1:9600" AS #1
        LINE INPUT #1, a$ : PRINT #1, "got "; a$
        PRINT "done" : DO : LOOP)");
    ASSERT_TRUE(RunUntil([] { return host::g_ComPorts[1].bound_file != 0; }));
    Select(kPort, 1);
    Type(kText, "early");
    Click(kSend);
    Select(kPort, 0);
    Type(kText, "hello");
    Click(kSend);
    ASSERT_TRUE(RunUntilConsoleShows("done"));
    EXPECT_EQ(kText.Text(), "");

    const std::vector<std::string> rows = LogRows();
    EXPECT_THAT(rows, testing::Contains("COM2 * not open in the program - nothing received"));
    EXPECT_THAT(rows, testing::Contains("COM1 < hello"));
    EXPECT_THAT(rows, testing::Contains("COM1 > got hello"));
}

TEST_F(SerialTerminal, OnTheCoreTextGoesToTheProgramsPortAndItsSoftwareSerialInput)
{
    SKIP_WITHOUT_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    host::ShowModuleWindow(host::Module::SerialTerminal, true);
    StartOnCore(R"(SETPIN GP1, GP0, COM1
        OPEN "COM1:9600" AS #1
        PRINT "open"
        LINE INPUT #1, a$ : PRINT #1, "got "; a$
        PRINT "listening"
        DEVICE SERIALRX GP10, 9600, b$, 5000, st, 20, "!"
        PRINT "heard "; b$
        DO : LOOP)");
    ASSERT_TRUE(RunUntilConsoleShows("open"));
    Select(kPort, 1);
    Type(kText, "early");
    Click(kSend);
    Select(kPort, 0);
    Type(kText, "hello");
    Click(kSend);
    ASSERT_TRUE(RunUntilConsoleShows("listening"));
    Select(kPort, 2); // DEVICE SERIALRX
    Type(kText, "Hi!");
    Click(kSend);
    ASSERT_TRUE(RunUntilConsoleShows("heard Hi!"));
    ASSERT_TRUE(RunUntil([&] { return std::ranges::count(LogRows(), "COM1 > got hello") == 1; }));
    const std::vector<std::string> rows = LogRows();
    EXPECT_THAT(rows, testing::Contains("COM2 * not open in the program - nothing received"));
    EXPECT_THAT(rows, testing::Contains("COM1 < hello"));
    EXPECT_THAT(rows, testing::Contains("SERIALRX GP10 9600 < Hi!"));
}

} // namespace
