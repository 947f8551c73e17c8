// The editions and the boards are written down once each: the editions' table, and the table of the boards that
// Quillon knows. What else lists them must agree with those.

#include "firmware/editions/edition.h"
#include "host/devices/models/board.h"
#include "host/devices/models/board_catalogue.h"
#include "platform/files.h"
#include "tests/support/build_info.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace host {
namespace {

using ::testing::ElementsAreArray;

TEST(Editions, TheHardwareListNamesTheKnownBoardsInTheirOrder)
{
    const auto file = platform::ReadFile((test::SourceFolder() / "commands/hardware.lst").string());
    ASSERT_TRUE(file.has_value());
    std::vector<std::string> listed;
    for (const CatalogueBoard& board : ParseBoardCatalogue(*file).boards)
        listed.push_back(board.name);

    const std::vector<std::string_view> known = GetKnownBoardNames();
    EXPECT_THAT(listed, ElementsAreArray(known));
}

TEST(Editions, EveryEditionRunsABoard)
{
    const std::vector<std::string_view> names = GetKnownBoardNames();
    for (const fw::Edition& edition : fw::kEditions) {
        EXPECT_TRUE(std::ranges::any_of(
            names, [&](std::string_view name) { return DescribeBoard(name).core_suffix == edition.suffix; }))
            << "no board runs the " << edition.suffix << " core";
    }
}

// The boards' names were chosen to spell out their traits, and a real board's answer is read that way: the
// tables must say the same of every board that Quillon knows.
TEST(Editions, EachKnownBoardHasTheTraitsItsNameSpellsOut)
{
    for (const std::string_view name : GetKnownBoardNames()) {
        const Board board = DescribeBoard(name);
        const Board spelt = DescribeFirmwareName(name);
        EXPECT_EQ(board.network, spelt.network) << name;
        EXPECT_EQ(board.usb, spelt.usb) << name;
        EXPECT_EQ(board.video, spelt.video) << name;
        EXPECT_EQ(board.hdmi, spelt.hdmi) << name;
        EXPECT_EQ(board.rp2350, spelt.rp2350) << name;
    }
}

TEST(Editions, ABoardThatNoTableKnowsHasNoTraitsWhateverItsName)
{
    const Board board = DescribeBoard("NetwrenHDMIUSB RP2350");
    EXPECT_TRUE(board.core_suffix.empty());
    EXPECT_FALSE(board.network || board.usb || board.video || board.rp2350);

    // What a real board says of itself is another matter: there the name is all there is to go by.
    const Board answer = DescribeFirmwareName("NetwrenHDMIUSB RP2350");
    EXPECT_TRUE(answer.network && answer.usb && answer.hdmi && answer.rp2350);
}

} // namespace
} // namespace host
