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

// Pieces far apart in a file, changed together: a kill at any moment leaves all of them old or all new once the next
// opening has finished the patch.
TEST(Files, AKilledPatchLeavesEveryPieceOldOrEveryPieceNew)
{
    const test::TemporaryFolder folder;
    const fs::path path = folder / "flash.bin";
    constexpr size_t kSize = 4 << 20;
    constexpr size_t kPlaces[] = {0, 1 << 20, kSize - (256 << 10)};
    const std::string versions[2] = {std::string(256 << 10, 'a'), std::string(256 << 10, 'b')};
    std::string start(kSize, '.');
    for (const size_t place : kPlaces)
        start.replace(place, versions[0].size(), versions[0]);
    test::PutFile(path, start);

    for (int round = 0; round < 30; ++round) {
        const pid_t patcher = fork();
        ASSERT_GE(patcher, 0);
        if (patcher == 0) {
            for (int patch = 1;; ++patch) {
                const std::string& bytes = versions[patch % 2];
                const FilePiece pieces[] = {{kPlaces[0], bytes}, {kPlaces[1], bytes}, {kPlaces[2], bytes}};
                if (!PatchFileAtomically(path, kSize, pieces))
                    _exit(1);
            }
        }
        usleep(static_cast<useconds_t>(500 + round * 977 % 10000));
        kill(patcher, SIGKILL);
        int status = 0;
        waitpid(patcher, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

        FinishPatch(path, kSize);
        const std::optional<std::string> left = ReadFile(path);
        ASSERT_EQ(left.value_or("").size(), kSize) << "round " << round;
        const char first = (*left)[kPlaces[0]];
        for (const size_t place : kPlaces) {
            ASSERT_EQ(left->substr(place, versions[0].size()), std::string(versions[0].size(), first))
                << "round " << round << ", at " << place;
        }
        ASSERT_EQ(left->substr(versions[0].size(), 16), std::string(16, '.'));
    }
}

// What a kill in the middle of the journal leaves after the file's end is dropped, and the file is as it was.
TEST(Files, AJournalCutShortIsDroppedAndAFileOfAnotherSizeRefused)
{
    const test::TemporaryFolder folder;
    const fs::path path = folder / "image";
    test::PutFile(path, "0123456789" + std::string(2000, 'j'));
    FinishPatch(path, 10);
    EXPECT_EQ(ReadFile(path), "0123456789");
    FinishPatch(path, 10);
    EXPECT_EQ(ReadFile(path), "0123456789");

    const FilePiece pieces[] = {{2, "ab"}, {8, "yz"}};
    EXPECT_FALSE(PatchFileAtomically(path, 11, pieces));
    EXPECT_EQ(errno, EINVAL);
    ASSERT_TRUE(PatchFileAtomically(path, 10, pieces));
    EXPECT_EQ(ReadFile(path), "01ab4567yz");
    EXPECT_FALSE(PatchFileAtomically(folder / "none", 10, pieces));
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
