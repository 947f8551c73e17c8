// Check and Deploy against the firmware core behind its pseudo-port, which answers as a real board would.
#include "host/toolkit/window.h"
#include "platform/folders.h"
#include "tests/app/support/app_test.h"
#include "tests/support/core_driver.h"
#include "tests/support/temporary_folder.h"

namespace {

using testing::HasSubstr;
using testing::StartsWith;

constexpr ui::Window kDeployWindow{ui::HostWindowId::Deploy};
constexpr ui::Combo kPort{321};
constexpr ui::Combo kMethod{324};
constexpr ui::Combo kSaveTo{329};
constexpr ui::CheckBox kRun{327};
constexpr ui::List kSteps{330};
constexpr ui::Button kStart{333};

using Deploy = test::AppTest;

TEST_F(Deploy, EachMethodWritesReadsBackSavesAndRunsOnTheCore)
{
    REQUIRE_EDITION("rp2350");
    ChooseBoardAtStart("CorvalisRP2350");
    Start();
    SetProgram("' a comment\nPRINT \"deployed \"; 6 * 7\nDO : PAUSE 100 : LOOP\n");
    Choose(ui::Command::Deploy);
    ASSERT_TRUE(kDeployWindow.IsShown());
    Type(kPort, "QUILLON CORE");
    Select(kSaveTo, 2);
    Click(kRun);

    for (int method = 0; method < 3; ++method) {
        Select(kMethod, method);
        Answer("Yes"); // Code good, deploy now?
        Click(kStart);
        ASSERT_TRUE(RunUntil([] { return kStart.IsEnabled(); }));
        for (int row = 0; row < 7; ++row)
            EXPECT_THAT(kSteps.Cell(row, 1), testing::AnyOf(StartsWith("OK"), StartsWith("started")))
                << "method " << method << ", " << kSteps.Cell(row, 0);
        EXPECT_THAT(kSteps.Cell(6, 1), HasSubstr("FLASH slot 2"));
        EXPECT_TRUE(RunUntilConsoleShows("deployed  42")) << method;
        const std::string log = test::GetFile(platform::SettingsFolder() / "deploy_log.txt");
        EXPECT_THAT(log, HasSubstr("] TX: "));
        EXPECT_THAT(log, HasSubstr("] RX: "));
        EXPECT_THAT(log, HasSubstr("Deployed"));
    }
    EXPECT_THAT(ui::robot::FindClippedGadgets(kDeployWindow), testing::IsEmpty());
    if (const char* path = getenv("QUILLON_SCREENSHOT"))
        SaveScreenshot(kDeployWindow, path);
}

TEST_F(Deploy, APortThatCannotBeOpenedIsNamedAndNothingIsShownAsDone)
{
    Start();
    SetProgram("PRINT 1\n");
    Choose(ui::Command::Deploy);
    kPort.SetText(""); // as a user would clear it
    Type(kPort, "/dev/no-such-port");
    Answer("OK");
    Click(kStart);
    ASSERT_TRUE(RunUntil([] { return kStart.IsEnabled(); }));
    EXPECT_EQ(kSteps.Cell(0, 1), "FAILED: could not open /dev/no-such-port");
    EXPECT_EQ(kSteps.Cell(3, 1), "");
    EXPECT_THAT(test::GetFile(platform::SettingsFolder() / "deploy_log.txt"), HasSubstr("Could not open"));
}

} // namespace
