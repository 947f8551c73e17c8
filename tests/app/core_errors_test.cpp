// How a run on the core that ends in an error looks in the desktop program, whichever way the core reported it.

#include "host/bridge/engine/engine.h"
#include "host/bridge/run/core_run.h"
#include "host/devices/models/core_link.h"
#include "host/editor/code_editor.h"
#include "host/editor/markers.h"
#include "tests/app/support/app_test.h"

namespace {

using testing::HasSubstr;

class CoreErrors : public test::AppTest {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_EDITION("rp2350");
        ChooseBoardAtStart("CorvalisRP2350");
        Start();
    }
};

// The core's preparation of the program finds it before the run, and says "Error:" where a run says "Error :".
TEST_F(CoreErrors, AFaultFoundBeforeTheRunMarksItsLine)
{
    Answer("Yes"); // the code window's check found it too: run anyway
    RunOnCore("PRINT \"a\"\nSUB 9x\nEND SUB\n");
    EXPECT_EQ(Status(), "Error in Line 2: Invalid identifier   (firmware core)");
    EXPECT_TRUE(host::HasErrorMarker(2));
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_THAT(dialogs.back().text, HasSubstr("Invalid identifier"));
}

// Typed into AUTOSAVE, such a character would end the text, and the lines after it would run at the prompt.
TEST_F(CoreErrors, AKeyCodeInTheProgramIsRefusedBeforeAnythingIsSent)
{
    test::PutFile(DriveA() / "keep.txt", "mine");
    for (const auto& [character, code] : {std::pair{"\x1A", "26"}, {"\u0091", "145"}, {"\u0092", "146"},
                                          {"\x03", "3"}, {"\x1B", "27"}}) {
        dialogs.clear();
        const std::string console = RunOnCore("PRINT \"old\"\nPRINT \"caf" + std::string(character) +
                                              "\"\nKILL \"keep.txt\"\nPRINT \"after\" + \"wards\"\n");
        EXPECT_THAT(Status(), HasSubstr("Error in Line 2: Not sent to the core: the board takes character " +
                                        std::string(code) + " for ")) << code;
        EXPECT_THAT(Status(), HasSubstr("write CHR$(" + std::string(code) + ") instead")) << code;
        EXPECT_TRUE(host::HasErrorMarker(2)) << code;
        EXPECT_EQ(dialogs.size(), 1u) << code;
        EXPECT_THAT(console, testing::Not(HasSubstr("old"))) << code;
        EXPECT_EQ(test::GetFile(DriveA() / "keep.txt"), "mine") << code;
    }
    // The same from the console's own engine, which types the program at the prompt.
    host::SetEngine(host::EngineChoice::CoreConsole);
    Settle();
    dialogs.clear();
    host::SetEditorText("PRINT \"a\"\nPRINT \"b\x1A\"\nKILL \"keep.txt\"\n");
    ui::RunCommand(ui::Command::Run);
    Settle();
    EXPECT_THAT(Status(), HasSubstr("Not sent to the firmware core: in line 2 the board takes character 26 for "));
    EXPECT_EQ(dialogs.size(), 1u);
    host::SetEngine(host::EngineChoice::Automatic);
    Settle();

    // The end mark of an old file is a line that no engine runs: Check names it before anything is sent.
    host::SetEditorText("PRINT \"done\"\n\x1A\r\n");
    ui::RunCommand(ui::Command::Run);
    Settle();
    EXPECT_FALSE(host::g_CoreRunActive);
    EXPECT_THAT(Status(), HasSubstr("1 problem(s) found"));
}

} // namespace
