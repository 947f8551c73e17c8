// The drives as the PC sees them: folders, links, times, a full disk and a card that is taken out.

#include "common/text/split.h"
#include "tests/support/core_driver.h"

#include <csignal>
#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// Each test gets its own core, with an SD card configured as drive B:. The tests act through BASIC
// commands at the prompt and check the result against the PC folders behind A: and B:.
class Drives : public testing::Test {
protected:
    void SetUp() override
    {
        // The edition check comes before the driver is built, which is why core_ is optional.
        REQUIRE_EDITION("rp2350");
        core_.emplace();
        core_->Configure({"OPTION SDCARD GP13, GP10, GP11, GP12"});
    }

    // The names that FILES prints, in its order.
    std::string Listed(const std::string& arguments)
    {
        // The first line and the closing count are dropped, and the last word of each line between
        // is taken as the name, so a name with a space would be cut short. Each name is followed
        // by a space, the last one too.
        std::vector<std::string> lines = common::SplitLines(core_->Type("FILES " + arguments));
        std::string names;
        for (size_t i = 1; i + 1 < lines.size(); ++i)
            names += common::SplitWords(lines[i]).back() + " ";
        return names;
    }

    std::optional<CoreDriver> core_;
};

TEST_F(Drives, NamesAreCreatedAsTypedAndFoundInAnyCase)
{
    // LOF gives 4: the letter, the byte 200 and the CR LF that PRINT adds. The rename changes only
    // the file's case, so the folder stays "Data".
    EXPECT_EQ(core_->Run(R"(DRIVE "B:" : MKDIR "Data"
        OPEN "Data/Log.TXT" FOR OUTPUT AS #1 : PRINT #1, "a" + CHR$(200) : CLOSE #1
        OPEN "b:/data/log.txt" FOR INPUT AS #1 : PRINT LOF(1) : CLOSE #1
        RENAME "data/log.txt" AS "data/log.txt")"),
              " 4\n");
    EXPECT_EQ(GetFile(core_->DriveB() / "Data/log.txt"), "a\xC8\r\n");
}

TEST_F(Drives, NoPathLeavesItsFolder)
{
    PutFile(core_->DriveA() / "../secret", "x");
    fs::create_symlink("..", core_->DriveA() / "up");
    // Opening a pipe that has no writer would block, so it has to be refused before it is opened.
    mkfifo((core_->DriveA() / "pipe").c_str(), 0600);
    for (const std::string name : {"../secret", "..\\secret", "B:/../secret", "up/secret", "pipe"})
        EXPECT_THAT(core_->Type("OPEN \"" + name + "\" FOR INPUT AS #1"), HasSubstr("Error")) << name;

    // KILL removes the link itself and leaves what it points to.
    EXPECT_EQ(core_->Type("KILL \"up\""), "");
    EXPECT_TRUE(fs::exists(core_->DriveA() / "../secret"));
}

TEST_F(Drives, FilesSortsFourWays)
{
    const auto now = fs::file_time_type::clock::now();
    for (const auto& [name, size, age] : {std::tuple{"b.zip", 1, 3}, {"A.txt", 30, 2}, {"c", 20, 1}}) {
        PutFile(core_->DriveB() / name, std::string(size, 'x'));
        fs::last_write_time(core_->DriveB() / name, now - std::chrono::hours(age));
    }
    fs::create_directory(core_->DriveB() / "sub");
    // Folders come first in every order. Names ignore case, sizes ascend (1, 20, 30), a name
    // without an extension leads its type, and the newest time leads.
    EXPECT_EQ(Listed("\"B:/\""), "sub A.txt b.zip c ");
    EXPECT_EQ(Listed("\"B:/*\", SIZE"), "sub b.zip c A.txt ");
    EXPECT_EQ(Listed("\"B:/*\", TYPE"), "sub c A.txt b.zip ");
    EXPECT_EQ(Listed("\"B:/*\", TIME"), "sub c A.txt b.zip ");
}

TEST_F(Drives, ALongListingWaitsForAKey)
{
    for (int i = 100; i < 130; ++i)
        PutFile(core_->DriveB() / std::to_string(i), "");
    core_->Send("FILES \"B:/\"\r");
    core_->WaitFor("PRESS ANY KEY ...");
    core_->Send(" ");
    EXPECT_THAT(core_->WaitForPrompt(), HasSubstr("129\n0 directories, 30 files"));
}

TEST_F(Drives, KillAsksAboutEachFile)
{
    for (const char* name : {"a.tmp", "b.tmp", "c.tmp/kept"})
        PutFile(core_->DriveA() / name, "");
    core_->Type("KILL \"*.tmp\", ALL", "n");
    // The "?" is no answer, so the question stays open until the "n". The folder c.tmp matches the
    // pattern but is not asked about.
    EXPECT_EQ(core_->Type("KILL \"*.tmp\"", "?ny"), "Deleting a.tmp ? (Y/N) N\nDeleting b.tmp ? (Y/N) Y\n");
    EXPECT_TRUE(fs::exists(core_->DriveA() / "a.tmp"));
    EXPECT_FALSE(fs::exists(core_->DriveA() / "b.tmp"));
}

TEST_F(Drives, AFullDiskIsAnError)
{
    PutFile(core_->DriveA() / "big", std::string(3000, 'x'));
    rlimit usual;
    getrlimit(RLIMIT_FSIZE, &usual);
    const rlimit small{2000, usual.rlim_max};
    // Writing past the limit raises SIGXFSZ, which ends the process by default; ignored, it lets
    // the write fail instead. The 20 lines of 202 bytes make 4040, over the limit of 2000.
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string fill = " FOR OUTPUT AS #1 : FOR i = 1 TO 20 : PRINT #1, SPACE$(200) : NEXT";
    const std::string answers[] = {core_->Type("OPEN \"A:/f\"" + fill), core_->Type("OPEN \"B:/f\"" + fill),
                                   core_->Type("COPY \"big\" TO \"B:/\"")};
    // The limit holds for the whole test process, so it is lifted before the answers are checked.
    setrlimit(RLIMIT_FSIZE, &usual);
    EXPECT_THAT(answers, testing::ElementsAre(HasSubstr("Error during device operation"), HasSubstr("Access denied"),
                                              HasSubstr("Access denied")));
}

TEST_F(Drives, TheCardCanBeTakenOutAndPutBack)
{
    const std::string open = "OPEN \"B:/f\" FOR APPEND AS #1 : CLOSE #1";
    EXPECT_EQ(core_->Type(open), "");
    QLN(qln_sd_card)(0);
    // Waiting for the new prompt as well keeps the warning out of the next command's output.
    core_->WaitFor("Warning: SDcard Removed\r\n> ");
    EXPECT_THAT(core_->Type(open), HasSubstr("SD Card not found"));
    QLN(qln_sd_card)(1);
    EXPECT_EQ(core_->Type(open), "");
}

TEST_F(Drives, ARebootClosesThePcFiles)
{
    // The iterator's own descriptor is in every count, so it cancels out when counts are compared.
    const auto open_files = [] { return std::distance(fs::directory_iterator("/proc/self/fd"), {}); };
    const auto before = open_files();
    core_->Type("OPEN \"f\" FOR OUTPUT AS #1");
    ASSERT_EQ(open_files(), before + 1);
    core_->Type("CPU RESTART");
    EXPECT_EQ(open_files(), before);
}

} // namespace
} // namespace test
