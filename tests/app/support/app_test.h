// Runs the whole desktop program offscreen, in the test's own process and with its own settings and drives, and works
// it as a user would. Each action fails the test if a user could not have done it, and returns once it has been
// handled. host/toolkit/robot.h has further actions; call Settle after those.
#pragma once

#include "host/toolkit/main_gadgets.h"
#include "host/toolkit/robot.h"
#include "tests/support/build_info.h"
#include "tests/support/temporary_folder.h"

#include <gmock/gmock.h>

#include <deque>
#include <functional>

namespace test {

class AppTest : public testing::Test {
public:
    // ---- Before Start

    void WriteSettings(std::string_view ini_text) const;
    void ChooseBoardAtStart(std::string_view board) const;

    // ---- The program's life. A process can start it only once.

    void Start(const std::string& program_path = {});

    // Ends it as File > Exit would after "No", and gives the settings file that it has written.
    std::string Quit();
    bool HasQuit() const { return has_quit_; }

    // ---- Time

    // Handles everything that is queued.
    void Settle();

    // Turns the main loop until the condition holds. False when it never does.
    [[nodiscard]] bool RunUntil(const std::function<bool()>& condition);
    [[nodiscard]] bool RunUntilConsoleShows(std::string_view text);
    [[nodiscard]] bool RunUntilStopped();

    // ---- The user

    void Choose(ui::Command command); // from the open pop-up menu or the menu bar
    void ClickToolbar(ui::Command command);
    void Click(ui::Gadget button_or_check_box);
    void Click(ui::Gadget canvas, ui::Point position);
    void Drag(ui::Gadget canvas, ui::Point from, ui::Point to);
    void Select(ui::Gadget combo_list_or_tabs, int index);
    void Slide(ui::RangeGadget gadget, int value);
    void Type(ui::Gadget gadget, std::string_view text); // "\n" is Return
    void Press(ui::Window window, ui::KeyCombination keys);
    void Close(ui::Window window);

    // For the next dialog that has none yet, in the form of robot::DialogResponder. Without one a dialog is cancelled.
    void Answer(std::string answer) { answers_.push_back(std::move(answer)); }
    // Looks at the windows while each dialog stands open, as the user does before answering it.
    void WhileADialogIsOpen(std::function<void()> look) { look_at_dialog_ = std::move(look); }

    // ---- Programs

    void SetProgram(std::string_view text);

    // Puts the program in the editor and presses Run. The second fails the test unless the core takes it.
    void StartOnHost(std::string_view program);
    void StartOnCore(std::string_view program);

    // The same, but waits for the end and gives Console().
    std::string RunOnHost(std::string_view program);
    std::string RunOnCore(std::string_view program);

    // ---- What the user sees

    // The rows, each with a line end, but without the line that names the engine.
    std::string Console() const;
    std::string Status() const { return ui::kMainWindow.StatusText(0); }
    bool IsEnabled(ui::Command menu_item) const;
    bool IsTicked(ui::Command menu_item) const;
    static ui::Colour PixelAt(ui::Gadget gadget, ui::Point position);

    // For looking at a window while developing it.
    static void SaveScreenshot(ui::Window window, const std::filesystem::path& png_path);

    std::filesystem::path DriveA() const;
    std::filesystem::path SettingsPath() const;

    std::vector<ui::robot::Dialog> dialogs; // all that have been shown
    TemporaryFolder folder;                 // stands for the program's own folder

protected:
    AppTest();
    ~AppTest() override;

private:
    void Turn(const ui::Event& event);
    void PressRun(std::string_view program, bool on_host);

    std::deque<std::string> answers_;
    std::function<void()> look_at_dialog_;
    bool is_started_ = false;
    bool has_quit_ = false;
};

} // namespace test

// For a test that needs a core, which a development build may lack.
#define SKIP_WITHOUT_EDITION(edition)                                                                                  \
    if (!test::IsEditionBuilt(edition))                                                                                \
    GTEST_SKIP() << "The " << (edition) << " core is not built"
