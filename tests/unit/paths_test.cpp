/*
 * Checks how drive names are matched, sorted, folded and resolved to files on the PC. The wildcard
 * and folding tests work on text alone, while the resolving tests build real folders and links in
 * a temporary folder. They need a file system that tells upper from lower case.
 */
#include "common/paths/drive_path.h"
#include "common/paths/wildcard.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(Wildcard, MatchesWholeNames)
{
    const std::tuple<const char*, const char*, bool> kCases[] = {
        {"*.bas", "Prog.BAS", true}, {"*.bas", "prog.basic", false}, {"?", "", false},        {"*", "", true},
        {"a*b*c", "abxbbc", true},   {"a*b?", "ab", false},          {"\xE9", "\xC9", false},
    };
    for (const auto& [pattern, name, matches] : kCases)
        EXPECT_EQ(MatchesWildcard(pattern, name), matches) << pattern << " against " << name;
    EXPECT_FALSE(MatchesWildcard("*.bas", "a.BAS", LetterCase::Exact));
    // Trying every way to share out the letters among the stars would take practically forever
    // here, so this also guards the running time.
    EXPECT_FALSE(MatchesWildcard("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", std::string(250, 'a')));
}

TEST(Wildcard, DriveNamesFollowTheBoardsRules)
{
    const std::tuple<const char*, const char*, bool> kCases[] = {
        {"*.*", "README", true}, {"*.*", "a.b", true},      {"x*.*", "yz", false},
        {"[a].txt", "[A].TXT", true}, {"[a].txt", "a.txt", false}, {"*.BAS", "prog.bas", true},
    };
    for (const auto& [pattern, name, matches] : kCases)
        EXPECT_EQ(MatchesFileName(pattern, name), matches) << pattern << " against " << name;

    // Names compare without case, the underscore before the letters, and capitals come first only
    // between names that are otherwise equal.
    std::vector<std::string> names = {"b.txt", "A.txt", "a.txt", "C", "_x"};
    SortFileNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"_x", "A.txt", "a.txt", "b.txt", "C"}));
}

TEST(DrivePath, FoldingStopsAtTheRootAndAtTheBuffersEnd)
{
    // Eight bytes hold the leading slash, six characters and a terminating zero, so a seventh
    // character no longer fits.
    char buffer[8];
    EXPECT_EQ(FoldPath("./a//b/", buffer), "/a/b");
    EXPECT_EQ(FoldPath("a\\..\\..\\...", buffer), "/...");
    EXPECT_EQ(FoldPath("..", buffer), "/");
    EXPECT_EQ(FoldPath("123456", buffer), "/123456");
    EXPECT_EQ(FoldPath("1234567", buffer), std::nullopt);
}

TEST(DrivePath, ExactNamesWinAndNewOnesKeepTheirCase)
{
    const test::TemporaryFolder drive;
    test::PutFile(drive / "Data/log.txt", "");
    test::PutFile(drive / "Data/LOG.txt", "");
    EXPECT_EQ(ResolveDrivePath(drive.Path(), "/DATA/log.txt"), drive / "Data/log.txt");
    // Neither file has exactly this spelling, so the choice falls on the one that sorts first.
    EXPECT_EQ(ResolveDrivePath(drive.Path(), "data\\Log.TXT"), drive / "Data/LOG.txt");
    EXPECT_EQ(ResolveDrivePath(drive.Path(), "data/New.txt"), drive / "Data/New.txt");
}

TEST(DrivePath, NothingLeavesTheFolder)
{
    const test::TemporaryFolder pc;
    test::PutFile(pc / "A/sub/file", "");
    // AB begins with the name of the root folder A, so comparing the paths as plain text would
    // wrongly count it as inside.
    test::PutFile(pc / "AB/secret", "");
    std::filesystem::create_symlink("../AB", pc / "A/out");
    // The link's target does not exist yet, but creating a file through it would still write
    // outside the folder.
    std::filesystem::create_symlink("../new", pc / "A/dangling");
    std::filesystem::create_symlink("sub", pc / "A/in");
    for (const char* path : {"../AB/secret", "sub/../../AB", "..\\AB", "out/secret", "OUT", "dangling"})
        EXPECT_EQ(ResolveDrivePath(pc / "A", path), std::nullopt) << path;
    EXPECT_EQ(ResolveDrivePath(pc / "A", "in/file"), pc / "A/in/file");
}

} // namespace
} // namespace common
