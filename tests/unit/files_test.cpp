#include "platform/files.h"
#include "tests/support/temporary_folder.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(Files, SavingThroughALinkKeepsTheLinkAndTheMode)
{
    const test::TemporaryFolder folder;
    test::PutFile(folder / "real", "old");
    fs::permissions(folder / "real", fs::perms::owner_all);
    fs::create_symlink("real", folder / "link");

    ASSERT_TRUE(WriteFileAtomically(folder / "link", "new"));
    EXPECT_TRUE(fs::is_symlink(folder / "link"));
    EXPECT_EQ(ReadFile(folder / "real"), "new");
    EXPECT_EQ(fs::status(folder / "real").permissions(), fs::perms::owner_all);
}

TEST(Files, AFailedWriteLeavesTheOldFileAndNothingElse)
{
    const test::TemporaryFolder folder;
    test::PutFile(folder / "program.bas", "old");

    rlimit usual;
    getrlimit(RLIMIT_FSIZE, &usual);
    const rlimit tiny{16, usual.rlim_max};
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &tiny);
    const bool saved = WriteFileAtomically(folder / "program.bas", std::string(100, 'x'));
    setrlimit(RLIMIT_FSIZE, &usual);

    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(folder / "program.bas"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), {}), 1);
}

} // namespace
} // namespace platform
