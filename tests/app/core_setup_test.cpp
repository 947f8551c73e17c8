// The first run on a core after the board's options changed: the OPTION lines go first, and the status bar tells
// which one and for how long.

#include "host/bridge/setup/setup_progress.h"
#include "tests/app/support/app_test.h"

#include <set>

namespace {

using testing::Contains;
using testing::HasSubstr;

// Times are in milliseconds and count from Begin, not from the set-up line being typed: 1530 -
// 1000 gives the 0.5 s shown with the first line.
TEST(SetupProgress, NamesEachLineAndShowsTheTimeOnceItIsNoticed)
{
    host::SetupProgress progress;
    progress.Begin(1000, 2);
    EXPECT_EQ(progress.Update(1200), std::nullopt); // a core at its prompt is ready at once
    EXPECT_EQ(progress.Update(1500), "Firmware core: waiting for its > prompt   (0.5 s)");
    // At 520 ms the text would still read 0.5 s, so Update has nothing new to hand over.
    EXPECT_EQ(progress.Update(1520), std::nullopt);
    progress.TypeSetupLine("OPTION SDCARD GP22");
    EXPECT_EQ(progress.Update(1530), "Firmware core: OPTION SDCARD GP22   (set-up line 1 of 2, 0.5 s)");
    EXPECT_EQ(progress.Update(2650), "Firmware core: OPTION SDCARD GP22   (set-up line 1 of 2, 1.6 s)");
    progress.StoreProgram();
    EXPECT_EQ(progress.Update(13000), "Firmware core: storing the program (AUTOSAVE)   (12.0 s)");

    // A second Begin restarts both the clock and the line count: after 10 ms no time is shown, and
    // the line is 1 of 1.
    progress.Begin(0, 1);
    progress.TypeSetupLine("OPTION AUDIO DISABLE");
    EXPECT_EQ(progress.Update(10), "Firmware core: OPTION AUDIO DISABLE   (set-up line 1 of 1)");
}

class CoreSetup : public test::AppTest {
protected:
    void SetUp() override { SKIP_WITHOUT_EDITION("rp2350"); }
};

TEST_F(CoreSetup, AChosenPanelIsSetUpLineByLineBeforeTheProgramRuns)
{
    WriteSettings("[Main]\nHardware = CorvalisRP2350\n[WiFiSim]\nLcdPanel = ILI9341\n");
    Start();
    std::set<std::string> statuses;
    StartOnCore("PRINT \"ready\"\n");
    // Set-up messages are gone by the time the program prints, so the status is sampled on every
    // pass of the wait; the set drops repeats.
    ASSERT_TRUE(RunUntil([&] {
        statuses.insert(Status());
        return Console().find("ready") != std::string::npos;
    }));
    // The total after "3 of" is left open, so the match holds however many set-up lines the panel
    // needs.
    EXPECT_THAT(statuses, Contains(HasSubstr("Firmware core: OPTION LCDPANEL ILI9341,L,GP14,GP13,GP15   (set-up line "
                                             "3 of ")));
    EXPECT_THAT(Console(), HasSubstr("[Quillon] Core set up: OPTION SYSTEM SPI GP18,GP19,GP16; OPTION LCDPANEL "
                                     "ILI9341,L,GP14,GP13,GP15;"));
    ASSERT_TRUE(RunUntilStopped());
    EXPECT_EQ(Status(), "Program finished   (firmware core)");
}

} // namespace
