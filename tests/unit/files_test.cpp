#include "platform/files.h"
#include "tests/support/temporary_folder.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Every save goes through WriteFileAtomically: the program, the settings, projects and the flash image. A process
// killed at any moment of a save leaves the old contents or the new, and the next save works.
TEST(Files, AKillInTheMiddleOfASaveLeavesTheOldFileOrTheNew)
{
    const test::TemporaryFolder folder;
    const fs::path path = folder / "flash.bin";
    const std::string versions[2] = {std::string(3 << 20, 'a'), std::string(2 << 20, 'b')};
    test::PutFile(path, versions[0]);
    for (int round = 0; round < 30; ++round) {
        const pid_t saver = fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            for (int save = 1;; ++save)
                (void)WriteFileAtomically(path, versions[save % 2]);
        }
        usleep(static_cast<useconds_t>(1000 + round * 977 % 20000));
        kill(saver, SIGKILL);
        int status = 0;
        waitpid(saver, &status, 0);
        const std::optional<std::string> left = ReadFile(path);
        ASSERT_TRUE(left.has_value()) << "round " << round;
        ASSERT_TRUE(*left == versions[0] || *left == versions[1]) << "round " << round << ": " << left->size();
    }
    ASSERT_TRUE(WriteFileAtomically(path, "after"));
    EXPECT_EQ(ReadFile(path), "after");
}

// A writer that has gone leaves its file wherever it was writing; one that still runs is left alone, and so is
// whatever lies behind a link.
TEST(Files, TheLeftoversOfGoneWritersGoAtAnyDepthButNotThroughLinks)
{
    const test::TemporaryFolder folder;
    pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string dead = ".quillon-" + std::to_string(gone) + "-0.tmp";
    char mine[64];
    ASSERT_TRUE(NameTemporaryFile(mine));

    fs::path deep = folder.Path();
    for (int level = 0; level < 40; ++level)
        deep /= "d" + std::to_string(level);
    fs::create_directories(deep);
    const test::TemporaryFolder elsewhere;
    fs::create_directory_symlink(elsewhere.Path(), folder / "link");
    for (const fs::path& place : {folder.Path(), folder / "d0" / "d1" / "d2" / "d3" / "d4", deep, elsewhere.Path()})
        test::PutFile(place / dead, "half");
    test::PutFile(deep / mine, "being written");

    EXPECT_EQ(RemoveLeftoverTemporaryFiles(folder.Path(), 64), 3);
    EXPECT_FALSE(fs::exists(folder / dead));
    EXPECT_FALSE(fs::exists(deep / dead));
    EXPECT_TRUE(fs::exists(deep / mine));
    EXPECT_TRUE(fs::exists(elsewhere / dead));
}

} // namespace
} // namespace platform
