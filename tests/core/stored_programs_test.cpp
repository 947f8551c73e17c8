// The program as the board keeps it, in flash and in files: what a full memory, a full drive, a kill or a damaged
// flash image may do to it.

#include "tests/support/core_driver.h"

#include <gmock/gmock.h>

namespace test {
namespace {

using testing::HasSubstr;
using testing::Not;

class StoredPrograms : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION(GetParam());
        core_.emplace(GetParam());
    }

    std::optional<CoreDriver> core_;
};

// The text goes on after the point at which it stopped fitting, and that rest must not run as typed commands.
TEST_P(StoredPrograms, AnAutosaveThatRunsOutOfMemoryRunsNoneOfItsText)
{
    PutFile(core_->DriveA() / "keep.txt", "mine");
    core_->Store("PRINT \"old\"\n");
    std::string text;
    while (text.size() < 700'000)
        text += "' " + std::string(200, 'x') + "\n";
    text += "KILL \"keep.txt\"\nPRINT \"after\" + \"wards\"\n";

    const std::string answer = core_->Store(text);
    EXPECT_THAT(answer, HasSubstr("Error : Not enough memory"));
    EXPECT_THAT(answer, Not(HasSubstr("afterwards")));
    EXPECT_EQ(GetFile(core_->DriveA() / "keep.txt"), "mine");
    EXPECT_EQ(core_->Type("RUN"), "old\n");
}

INSTANTIATE_TEST_SUITE_P(Editions, StoredPrograms, testing::Values("rp2350", "zedu"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace test
