// The program as the board keeps it, in flash and in files: what a full memory, a full drive, a kill or a damaged
// flash image may do to it.

#include "platform/files.h"
#include "tests/support/core_driver.h"
#include "tests/support/process.h"

#include <csignal>
#include <fstream>
#include <gmock/gmock.h>
#include <random>
#include <sys/resource.h>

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

// A byte inside the text that the console takes for its end: the rest still arrives and must not run as typed
// commands, and what was stored before stays.
TEST_P(StoredPrograms, AnAutosaveEndedByAKeyInItsTextRunsNoneOfTheRest)
{
    PutFile(core_->DriveA() / "keep.txt", "mine");
    std::string rest;
    while (rest.size() < 2000)
        rest += "PRINT \"" + std::string(60, 'x') + "\"\r";
    rest += "KILL \"keep.txt\"\rPRINT \"after\" + \"wards\"\r";
    for (const std::string key : {"\x1A", "\x91", "\x92", "\x1BOP", "\x1B[12~"}) {
        core_->Store("PRINT \"old\"\n");
        const std::string answer = core_->Type("AUTOSAVE N", "PRINT \"caf" + key + "\"\r" + rest + "\x1A");
        EXPECT_THAT(answer, HasSubstr("Error : The text went on after its end: nothing was stored"));
        EXPECT_THAT(answer + core_->Type("PRINT 6 * 7"), Not(HasSubstr("afterwards"))) << testing::PrintToString(key);
        EXPECT_EQ(GetFile(core_->DriveA() / "keep.txt"), "mine") << testing::PrintToString(key);
        EXPECT_EQ(core_->Type("RUN"), "old\n") << testing::PrintToString(key);
    }

    // The break key, once AUTOSAVE has begun: in the text it ends it as the others do, and with nothing after it, as
    // the desktop program sends it when it gives up a load, it says so too.
    for (const std::string& after : {rest + "\x1A", std::string()}) {
        core_->Send("AUTOSAVE\rPRINT \"new\"\r");
        core_->WaitFor("PRINT \"new\"");
        core_->Send("\x03" + after);
        const std::string answer = core_->WaitForPrompt();
        EXPECT_THAT(answer, HasSubstr(after.empty() ? "AUTOSAVE cancelled: nothing was stored"
                                                    : "Error : The text went on after its end: nothing was stored"));
        EXPECT_THAT(answer + core_->Type("PRINT 6 * 7"), Not(HasSubstr("afterwards")));
        EXPECT_EQ(GetFile(core_->DriveA() / "keep.txt"), "mine");
        EXPECT_EQ(core_->Type("RUN"), "old\n");
    }

    // A person who ends the text with F1 sends nothing after it.
    EXPECT_THAT(core_->Type("AUTOSAVE", "PRINT \"new\"\r\x1BOP"), HasSubstr("Saved "));
    EXPECT_EQ(core_->Type("RUN"), "new\n");
}

// A program of about `bytes` bytes.
std::string ProgramOf(size_t bytes, std::string_view word)
{
    std::string program;
    for (int line = 1; program.size() < bytes; ++line)
        program += "PRINT \"" + std::string(word) + " " + std::to_string(line) + "\"\n";
    return program;
}

// A text that fits the board's memory but whose stored form would not fit its program area, one with a line too
// long for it, and blocks of words that the store finds faulty: none replaces the program stored before, which comes
// back after a restart too.
TEST_P(StoredPrograms, AFailedAutosaveKeepsTheOldProgram)
{
    const size_t too_big = std::string_view(GetParam()) == "zedu" ? 135'000 : 290'000;
    const std::pair<std::string, std::string> failures[] = {
        {ProgramOf(too_big, std::string(40, 'n')), "Not enough memory"},
        {"PRINT 1\nPRINT \"" + std::string(300, 'x') + "\"\n", "Line is too long"},
        {"PRINT 1\nCSUB Twice\n  00000000 1234567Z\nEND CSUB\n", "Invalid hex word"},
        {"PRINT 1\nDEFINEFONT #9\n  20200808 00000000\n", "Missing END declaration"},
        {"DEFINEFONT #6\n  20200808\nEND DEFINEFONT\n", "Cannot redefine fonts 1, 6 or 7"},
    };
    core_->Store("PRINT \"old\"\n");
    for (const auto& [text, error] : failures) {
        EXPECT_THAT(core_->Store(text), HasSubstr("Error : " + error));
        EXPECT_EQ(core_->Type("RUN"), "old\n") << error;
        EXPECT_THAT(core_->Restart(), Not(HasSubstr("damaged")));
        EXPECT_EQ(core_->Type("RUN"), "old\n") << error;
    }
}

// The file grows no larger than that while the object lives, as on a drive that has that much room.
class FullDrive {
public:
    explicit FullDrive(rlim_t room)
    {
        getrlimit(RLIMIT_FSIZE, &usual_);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{room, usual_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FullDrive() { setrlimit(RLIMIT_FSIZE, &usual_); }
    FullDrive(const FullDrive&) = delete;
    FullDrive& operator=(const FullDrive&) = delete;

private:
    rlimit usual_;
};

TEST_P(StoredPrograms, SaveOnAFullDriveSaysSoAndKeepsTheOldFile)
{
    core_->Configure({"OPTION SYSTEM SPI GP18, GP19, GP16", "OPTION SDCARD GP22"});
    for (const auto& [drive, folder] : {std::pair{"A:", core_->DriveA()}, {"B:", core_->DriveB()}}) {
        const std::string save = "SAVE \"" + std::string(drive) + "/prog\"";
        core_->Store(ProgramOf(500, "old"));
        EXPECT_EQ(core_->Type(save), "");
        const std::string old = GetFile(folder / "prog.bas");
        ASSERT_THAT(old, HasSubstr("\"old 1\"\r\n"));
        const auto files = std::distance(std::filesystem::directory_iterator(folder), {});

        core_->Store(ProgramOf(8000, "new"));
        std::string answer;
        {
            const FullDrive full(4000);
            answer = core_->Type(save);
        }
        EXPECT_THAT(answer, HasSubstr("Error : Disk full: " + std::string(drive) + "/prog.bas is unchanged"));
        EXPECT_EQ(GetFile(folder / "prog.bas"), old) << drive;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), files) << drive;

        EXPECT_EQ(core_->Type(save), "");
        EXPECT_THAT(GetFile(folder / "prog.bas"), HasSubstr("\"new 1\"\r\n")) << drive;
    }
}

TEST_P(StoredPrograms, SaveReplacesAFileOnTheCardButNotAFolder)
{
    core_->Configure({"OPTION SYSTEM SPI GP18, GP19, GP16", "OPTION SDCARD GP22"});
    PutFile(core_->DriveB() / "prog.bas", "old");
    core_->Store("PRINT \"new\"\n");
    EXPECT_EQ(core_->Type("SAVE \"B:/prog\""), "");
    EXPECT_EQ(GetFile(core_->DriveB() / "prog.bas"), "Print \"new\"\r\n");

    std::filesystem::create_directory(core_->DriveB() / "folder.bas");
    EXPECT_THAT(core_->Type("SAVE \"B:/folder\""), HasSubstr("Error : "));
    EXPECT_TRUE(std::filesystem::is_directory(core_->DriveB() / "folder.bas"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(core_->DriveB()), {}), 2);
}

INSTANTIATE_TEST_SUITE_P(Editions, StoredPrograms, testing::Values("rp2350", "zedu"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace test

namespace test {
namespace {

// A core in a process of its own, killed while it saves a program over an older one: the file is always one of the
// two. Half of the kills come as soon as the saving shows on the drive, the others at random.
class KilledDuringSave : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION(GetParam());
        // Where a killed core's flash image is left.
        setenv("TMPDIR", (folder_ / "tmp").c_str(), 1);
        std::filesystem::create_directory(folder_ / "tmp");
        std::filesystem::create_directory(DriveA());
        PutFile(DriveA() / "old.bas", ProgramOf(20'000, "old"));
        PutFile(DriveA() / "new.bas", ProgramOf(40'000, "new"));
        Process saving(Command({"LOAD \"old\"", "SAVE \"old.bas\"", "LOAD \"new\"", "SAVE \"new.bas\""}));
        ASSERT_EQ(saving.Wait(), 0) << saving.Output() << saving.Errors();
        old_ = GetFile(DriveA() / "old.bas");
        new_ = GetFile(DriveA() / "new.bas");
    }

    std::filesystem::path DriveA() const { return folder_ / "A"; }

    std::vector<std::string> Command(std::initializer_list<std::string> lines) const
    {
        std::vector<std::string> command{
            DriverPath("run_core"), "--edition", GetParam(), "--drive-a", DriveA(), "--type"};
        command.insert(command.end(), lines);
        return command;
    }

    // The files on drive A: that SAVE writes before they take the place of the one saved.
    std::vector<std::filesystem::path> SavingFiles() const
    {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(DriveA())) {
            if (entry.path().filename().string().starts_with(".quillon-"))
                files.push_back(entry.path());
        }
        return files;
    }

    // Whether the core has begun to save over the old file.
    bool IsSaving() const
    {
        std::error_code ignored;
        return !SavingFiles().empty() || std::filesystem::file_size(DriveA() / "prog.bas", ignored) != old_.size();
    }

    TemporaryFolder folder_;
    std::string old_;
    std::string new_;
};

TEST_P(KilledDuringSave, LeavesTheOldFileOrTheNewOneWhole)
{
    std::mt19937 random(7);
    for (int trial = 0; trial < 10; ++trial) {
        PutFile(DriveA() / "prog.bas", old_);
        Process saving(Command({"LOAD \"new\"", "SAVE \"prog\""}));
        ASSERT_TRUE(WaitUntil([&] { return saving.Output().find("> SAVE") != std::string::npos; })) << saving.Errors();
        if (trial % 2 == 0) {
            while (!IsSaving() && !saving.ExitCode())
                std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 30'000));
        }
        saving.Kill();

        const std::string left = GetFile(DriveA() / "prog.bas");
        EXPECT_TRUE(left == old_ || left == new_) << "trial " << trial << " left " << left.size() << " bytes";
        // What the killed core was writing goes when the desktop program next starts.
        platform::RemoveLeftoverTemporaryFiles(DriveA(), 64);
        EXPECT_TRUE(SavingFiles().empty()) << "trial " << trial;
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, KilledDuringSave, testing::Values("rp2350", "zedu"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace test

namespace test {
namespace {

// Where the program and flash slot 1 lie in the flash image of each edition, and the size of each area.
struct ProgramArea {
    const char* edition;
    uint32_t offset;
    uint32_t size;
    uint32_t slot_1;
};
constexpr ProgramArea kProgramAreas[] = {{"rp2350", 0x1C1000, 0x34000, 0x125000}, {"zedu", 0x147000, 0x1E000, 0xED000}};

// Rewrites the area from `from` on with what a kill during AUTOSAVE leaves: erased flash, or `fill`.
void DamageProgram(const std::filesystem::path& flash, const ProgramArea& area, uint32_t from, char fill = '\xFF',
                   uint32_t offset = 0)
{
    std::fstream file(flash, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp((offset ? offset : area.offset) + from);
    const std::string bytes(area.size - from, fill);
    file.write(bytes.data(), bytes.size());
}

class DamagedProgram : public testing::TestWithParam<ProgramArea> {};

TEST_P(DamagedProgram, IsReportedOnceAndSetAsideAndTheBoardComesUpAtItsPrompt)
{
    const ProgramArea& area = GetParam();
    REQUIRE_EDITION(area.edition);
    CoreDriver core(area.edition);
    const std::string program = ProgramOf(2000, "kept");
    for (const auto& [from, fill] : {std::pair{60u, '\xFF'}, {700u, '\xFF'}, {3u, 'A'}, {0u, '\x01'}}) {
        core.Store(program);
        ASSERT_THAT(core.Type("RUN"), HasSubstr("kept 1\n"));
        core.Stop();
        DamageProgram(core.FlashImage(), area, from, fill);
        EXPECT_THAT(core.Start(), HasSubstr("Program was damaged and has been erased")) << from;
        EXPECT_EQ(core.Type("RUN"), "") << from;
        EXPECT_THAT(core.Restart(), Not(HasSubstr("damaged"))) << from;
    }
}

TEST_P(DamagedProgram, InAFlashSlotIsErasedAndTheOtherSlotsKept)
{
    const ProgramArea& area = GetParam();
    REQUIRE_EDITION(area.edition);
    CoreDriver core(area.edition);
    core.Store("PRINT \"one\"\n");
    core.Type("FLASH SAVE 1");
    core.Store("PRINT \"two\"\n");
    core.Type("FLASH SAVE 2");
    core.Stop();
    DamageProgram(core.FlashImage(), area, 4, '\xFF', area.slot_1);
    EXPECT_THAT(core.Start(), HasSubstr("Flash slot 1 was damaged and has been erased"));
    EXPECT_THAT(core.Type("FLASH RUN 1"), HasSubstr("Flash slot empty"));
    EXPECT_EQ(core.Type("FLASH RUN 2"), "two\n");
    EXPECT_EQ(core.Type("RUN"), "two\n");
}

// A cut from inside slot 1 to the end of the program area damages all four; the boot says so once.
TEST_P(DamagedProgram, ACutThroughSeveralAreasIsReportedInOneLine)
{
    const ProgramArea& area = GetParam();
    REQUIRE_EDITION(area.edition);
    CoreDriver core(area.edition);
    for (const int slot : {1, 2, 3}) {
        core.Store("PRINT \"slot " + std::to_string(slot) + "\"\n");
        core.Type("FLASH SAVE " + std::to_string(slot));
    }
    core.Stop();
    {
        std::fstream file(core.FlashImage(), std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(area.slot_1 + 4);
        const std::string erased(area.offset + area.size - area.slot_1 - 4, '\x01');
        file.write(erased.data(), erased.size());
    }
    const std::string boot = core.Start();
    EXPECT_THAT(boot, HasSubstr("Program, flash slot 1, flash slot 2 and flash slot 3 were damaged and have been erased"));
    size_t messages = 0;
    for (size_t at = boot.find("damaged"); at != std::string::npos; at = boot.find("damaged", at + 1))
        ++messages;
    EXPECT_EQ(messages, 1u) << boot;
    EXPECT_THAT(core.Restart(), Not(HasSubstr("damaged")));
}

// What a kill leaves in the flash image while AUTOSAVE writes it: the board still comes up at its prompt.
TEST_P(DamagedProgram, AKillDuringAutosaveLeavesABoardThatStarts)
{
    const ProgramArea& area = GetParam();
    REQUIRE_EDITION(area.edition);
    const TemporaryFolder folder;
    setenv("TMPDIR", folder.Path().c_str(), 1); // where a killed core's own scratch folder is left
    const auto flash = folder / "flash.bin";
    const auto program = folder / "big.bas";
    const auto run_core = [&](std::vector<std::string> arguments) {
        std::vector<std::string> command{DriverPath("run_core"), "--edition", area.edition, "--flash", flash};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return command;
    };
    const auto program_area = [&] {
        std::ifstream file(flash, std::ios::binary);
        std::string bytes(4096, '\0');
        file.seekg(area.offset);
        file.read(bytes.data(), bytes.size());
        return file ? bytes : "";
    };
    PutFile(folder / "old.bas", ProgramOf(20'000, "old"));
    PutFile(program, ProgramOf(60'000, "new"));
    for (int trial = 0; trial < 4; ++trial) {
        ASSERT_EQ(Process(run_core({"--drive-a", folder.Path(), "--type", "LOAD \"old\""})).Wait(), 0);
        const std::string old = program_area();
        Process storing(run_core({program.string()}));
        // The first page erased or written, and then a little later with each trial.
        ASSERT_TRUE(WaitUntil([&] { return program_area() != old || storing.ExitCode(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * trial));
        storing.Kill();

        Process booting(run_core({"--patience", "10", "--type", "PRINT 6 * 7"}));
        EXPECT_EQ(booting.Wait(), 0) << "trial " << trial << booting.Errors();
        EXPECT_THAT(booting.Output(), HasSubstr(" 42\n")) << "trial " << trial;
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, DamagedProgram, testing::ValuesIn(kProgramAreas),
                         [](const auto& info) { return std::string(info.param.edition); });

} // namespace
} // namespace test
