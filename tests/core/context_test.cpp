// The saved context of CHAIN and SAVE CONTEXT: only the image that this boot saved comes back, and a disk that fills
// up is an error, never a silent loss.

#include "tests/support/core_driver.h"

#include <csignal>
#include <gmock/gmock.h>
#include <sys/resource.h>

namespace test {
namespace {

using testing::HasSubstr;

TEST(Context, OnlyTheImageSavedSinceTheBootIsRestored)
{
    REQUIRE_EDITION("rp2350");
    CoreDriver core;
    EXPECT_EQ(core.Type("x = 5 : SAVE CONTEXT"), "");
    const std::string saved = GetFile(core.DriveA() / ".vars");
    EXPECT_EQ(core.Type("x = 6 : LOAD CONTEXT KEEP : PRINT x"), " 5\n");

    PutFile(core.DriveA() / ".vars", saved.substr(0, saved.size() / 2));
    EXPECT_THAT(core.Type("LOAD CONTEXT"), HasSubstr("Error : Internal error"));

    PutFile(core.DriveA() / ".vars", saved);
    core.Restart();
    EXPECT_THAT(core.Type("LOAD CONTEXT"), HasSubstr("Error : Internal error"));
}

TEST(Context, AFullDiskFailsTheSaveAndKeepsTheVariables)
{
    REQUIRE_EDITION("rp2350");
    CoreDriver core;
    rlimit usual;
    getrlimit(RLIMIT_FSIZE, &usual);
    const rlimit small{4096, usual.rlim_max};
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string answer = core.Type("x = 5 : SAVE CONTEXT");
    setrlimit(RLIMIT_FSIZE, &usual);

    EXPECT_THAT(answer, HasSubstr("Error"));
    EXPECT_FALSE(std::filesystem::exists(core.DriveA() / ".vars"));
    EXPECT_EQ(core.Type("PRINT x"), " 5\n");
    EXPECT_THAT(core.Type("LOAD CONTEXT"), HasSubstr("Error : Internal error"));
}

} // namespace
} // namespace test
