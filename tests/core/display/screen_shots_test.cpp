// The print-screen key: with OPTION PRINTSCREEN ON it saves the screen, under a time-stamped name that does not
// overwrite an earlier shot, and never reaches the program.
#include <gtest/gtest.h>

#include "tests/support/core_driver.h"

#include <filesystem>
#include <fstream>
#include <set>

namespace test {
namespace {

std::set<std::string> ScreenShots(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("SCREEN_"))
            names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(ScreenShots, TheKeyIsTakenWhileAProgramWaitsForInput)
{
    CoreDriver core;
    core.Configure({"OPTION LCDPANEL VIRTUAL_C"});
    core.Launch(R"(OPTION PRINTSCREEN ON : CLS RGB(RED)
PRINT "ready"
INPUT a$ : PRINT LEN(a$); INSTR(a$, CHR$(28)); INSTR(a$, CHR$(157)))");
    core.WaitFor("ready");
    core.Send("ab\x1c");
    core.Await([&] { return ScreenShots(core.DriveA()).size() == 1; }, "the first screen shot");
    core.Send("c\x1c");
    core.Await([&] { return ScreenShots(core.DriveA()).size() == 2; }, "the second screen shot");
    core.Send("\r");
    EXPECT_EQ(core.WaitForPrompt(), "\n? abc\n 3 0 0\n");

    const std::set<std::string> names = ScreenShots(core.DriveA());
    ASSERT_EQ(names.size(), 2u);
    const std::string first = *names.begin(); // SCREEN_yyyymmdd_hhmmss.BMP sorts before its _1
    EXPECT_TRUE(first.ends_with(".BMP")) << first;
    EXPECT_EQ(*names.rbegin(), first.substr(0, first.size() - 4) + "_1.BMP");

    // Red with the console's white text: a palette picture of the whole screen.
    std::ifstream file(core.DriveA() / first, std::ios::binary);
    std::string header(34, '\0');
    file.read(header.data(), std::ssize(header));
    const auto field = [&](int at, int size) {
        uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | static_cast<uint8_t>(header[at + i]);
        return value;
    };
    EXPECT_EQ(header.substr(0, 2), "BM");
    EXPECT_EQ(field(18, 4), 320u);
    EXPECT_EQ(field(22, 4), 240u);
    EXPECT_EQ(field(28, 2), 4u);  // bits a pixel
    EXPECT_EQ(field(30, 4), 2u);  // RLE4
}

} // namespace
} // namespace test
