// The options as a user keeps them: a board preset, an option file and the flash image, across restarts of the core.

#include "common/text/split.h"
#include "tests/support/core_driver.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

namespace test {
namespace {

using testing::HasSubstr;
using testing::Not;

// The names of the fields that an option file sets.
std::vector<std::string> FieldsOf(const std::string& file)
{
    std::vector<std::string> fields;
    for (const std::string& line : common::SplitLines(file)) {
        if (!line.empty() && line[0] != '#')
            fields.push_back(line.substr(0, line.find('=')));
    }
    return fields;
}

TEST(Options, APresetSurvivesAnOptionFileAResetAndARestart)
{
    REQUIRE_EDITION("rp2350");
    CoreDriver core;
    const std::string factory = core.Type("OPTION LIST");

    // The listing comes first, then a silent restart.
    const std::string configured = core.Type("CONFIGURE SATCHEL");
    EXPECT_THAT(configured, Not(HasSubstr("simulated by Quillon")));
    const std::string listing = core.Type("OPTION LIST");
    EXPECT_THAT(configured, HasSubstr(listing));
    EXPECT_THAT(listing, HasSubstr("OPTION LCDPANEL ILI9341, LANDSCAPE,GP20,GP21,GP17\n"));
    EXPECT_THAT(listing, HasSubstr("OPTION TOUCH GP14,GP15\n"));
    EXPECT_THAT(listing, HasSubstr("OPTION SDCARD GP22\n"));

    EXPECT_EQ(core.Type("OPTION DISK SAVE \"satchel\""), "");
    EXPECT_EQ(core.Type("OPTION RESET"), "");
    EXPECT_EQ(core.Type("OPTION LIST"), factory);
    core.Type("OPTION DISK LOAD \"satchel\"");
    EXPECT_EQ(core.Type("OPTION LIST"), listing);
    core.Restart();
    EXPECT_EQ(core.Type("OPTION LIST"), listing);

    // Only what differs from the factory's record, and readable by its owner alone: it may hold a WiFi pass phrase.
    const auto file = core.DriveA() / "satchel.opt";
    EXPECT_THAT(FieldsOf(GetFile(file)),
                testing::UnorderedElementsAre("DISPLAY_TYPE", "DISPLAY_ORIENTATION", "CPU_Speed", "LCD_CD", "LCD_CS",
                                              "LCD_Reset", "TOUCH_CS", "TOUCH_IRQ", "TOUCH_XZERO", "TOUCH_YZERO",
                                              "TOUCH_XSCALE", "TOUCH_YSCALE", "SD_CS", "SYSTEM_MOSI", "SYSTEM_MISO",
                                              "SYSTEM_CLK", "platform"));
    struct stat status;
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(core.FlashImage().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST(Options, ABadOptionFileChangesNothing)
{
    REQUIRE_EDITION("rp2350");
    CoreDriver core;
    core.Store("PRINT \"kept\"");
    core.Configure({"OPTION COLOURCODE OFF"});
    const std::string listing = core.Type("OPTION LIST");
    PutFile(core.DriveA() / "bad.opt", "CPU_Speed=252000\nTab=5\n");

    EXPECT_EQ(core.Type("OPTION DISK LOAD \"bad\""), "Error : Invalid configuration\n");
    core.Restart();
    EXPECT_EQ(core.Type("OPTION LIST"), listing);
    EXPECT_EQ(core.Type("RUN"), "kept\n");
}

TEST(Options, TheSpeedOfOneRunIsNotSaved)
{
    REQUIRE_EDITION("rp2350");
    CoreDriver core;
    const std::string factory = core.Type("OPTION LIST");
    core.Configure({"CPU SPEED 252000", "OPTION COLOURCODE OFF", "OPTION COLOURCODE ON"});
    EXPECT_THAT(core.Type("PRINT KX.INFO(CPUSPEED)"), HasSubstr("252000000"));
    core.Restart();
    EXPECT_EQ(core.Type("OPTION LIST"), factory);
}

} // namespace
} // namespace test
