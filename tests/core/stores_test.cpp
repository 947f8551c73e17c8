// What each store of a core's flash leaves when the core's process is killed at any of its writes to the flash image,
// or when the disk takes no more: the old contents or the new, whole, with nothing else lost and nothing reported as
// kept that was not.
#include "firmware/editions/edition.h"
#include "tests/support/core_driver.h"
#include "tests/support/process.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <random>

namespace test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

constexpr int kMostWrites = 80;

// What the board holds: its options, saved variables, library, program and slot 1. RUN comes late, since the stored
// program may store things itself.
constexpr std::string_view kLooks[] = {"OPTION LIST", "VAR RESTORE : PRINT v; w", "Greet", "Greet2", "RUN",
                                       "FLASH RUN 1"};

using Lines = std::vector<std::string>;

struct Store {
    const char* name;
    Lines lines;                // typed at the prompt: the stores of each land together
    std::vector<Lines> between; // typed, they leave a state between two statements of a program that `lines` runs
};

const Store kStores[] = {
    {"option", {"OPTION TAB 4"}},
    {"option_twice", {"OPTION TAB 4", "OPTION TAB 3"}},
    {"var_save", {"w = 2 : VAR SAVE w"}},
    {"var_clear", {"VAR CLEAR"}},
    {"load", {"LOAD \"new\""}},
    {"flash_overwrite", {"LOAD \"new\"", "FLASH OVERWRITE 1"}},
    {"flash_load", {"FLASH LOAD 1"}},
    {"run_file", {"RUN \"new\""}},
    {"run_file_in_a_program", {"RUN \"runner\""}, {{"LOAD \"runner\""}}},
    {"stores_of_a_program",
     {"RUN \"saver\""},
     {{"LOAD \"saver\""}, {"LOAD \"saver\"", "w = 2 : VAR SAVE w"}}},
    // "Library Saved" is shown before the program is cleared, when the program's SUB would be in both.
    {"library_save", {"LOAD \"lib2\"", "LIBRARY SAVE"}},
};

// A sanitized core wants its runtime first among the libraries; the shim that cuts the writes goes first instead,
// which the runtime is told to allow. Without the sanitizers the setting is not read.
constexpr std::string_view kShimGoesFirst = "ASAN_OPTIONS=verify_asan_link_order=0";

class Stores : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION(GetParam());
        PutFile(drive_ / "lib.bas", "SUB Greet\n  PRINT \"library\"\nEND SUB\n");
        PutFile(drive_ / "lib2.bas", "SUB Greet2\n  PRINT \"library 2\"\nEND SUB\n");
        PutFile(drive_ / "old.bas", "PRINT \"old\"\n");
        PutFile(drive_ / "new.bas", "PRINT \"new\"\n");
        PutFile(drive_ / "program.bas", "PRINT \"program\"\n");
        PutFile(drive_ / "runner.bas", "RUN \"new\"\n");
        PutFile(drive_ / "saver.bas", "w = 2 : VAR SAVE w\nOPTION TAB 4\nPRINT \"saved\"\n");
        fs::create_directory(images_);
        ASSERT_EQ(RunCore(kOld, {"LOAD \"lib\"", "LIBRARY SAVE", "LOAD \"old\"", "FLASH SAVE 1", "LOAD \"program\"",
                                 "v = 1 : VAR SAVE v", "OPTION TAB 8"}),
                  0);
    }

    // The core run as a program of its own, which CUT_WRITES_AT (see cut_writes.cpp) cuts short at that write.
    int RunCore(const fs::path& image, const std::vector<std::string>& lines, int cut_at = 0,
                std::string_view how = "kill")
    {
        std::vector<std::string> command{"env",
                                         std::string(kShimGoesFirst),
                                         "LD_PRELOAD=" + DriverPath("cut_writes.so").string(),
                                         "CUT_WRITES_FOLDER=" + fs::canonical(images_).string(),
                                         "CUT_WRITES_AT=" + std::to_string(cut_at),
                                         "CUT_WRITES_HOW=" + std::string(how),
                                         DriverPath("run_core"),
                                         "--edition",
                                         GetParam(),
                                         "--flash",
                                         image,
                                         "--drive-a",
                                         drive_,
                                         "--type"};
        command.insert(command.end(), lines.begin(), lines.end());
        Process core(command);
        return core.Wait().value_or(-1);
    }

    // What a board started on a copy of the image shows: the boot's own words, then each of kLooks.
    std::vector<std::string> Look(const fs::path& image)
    {
        const fs::path copy = folder_ / "look.bin";
        fs::copy_file(image, copy, fs::copy_options::overwrite_existing);
        CoreDriver core(GetParam(), {.start = false, .flash = copy});
        std::vector<std::string> looks{core.Start()};
        for (const std::string_view line : kLooks)
            looks.push_back("> " + std::string(line) + "\n" + core.Type(line));
        return looks;
    }

    static std::string Joined(const std::vector<std::string>& looks)
    {
        std::string text;
        for (const std::string& look : looks)
            text += look;
        return text;
    }

    fs::path Copy(const fs::path& from, const char* name)
    {
        fs::copy_file(from, images_ / name, fs::copy_options::overwrite_existing);
        return images_ / name;
    }

    TemporaryFolder folder_;
    const fs::path drive_ = folder_ / "A";
    const fs::path images_ = folder_ / "images";
    const fs::path kOld = images_ / "old.bin";
};

// A command may make several stores, such as LOAD, which clears the saved variables and then stores the program: the
// board shows as a whole what it held before the command or after one of its lines, and the boot is as quiet. A
// program that a line runs stores statement by statement.
TEST_P(Stores, AKillAtAnyWriteOfTheImageLeavesTheOldOrTheNewWhole)
{
    const std::vector<std::string> old = Look(kOld);
    const fs::path done = images_ / "done.bin";
    const auto after = [&](const Lines& lines) {
        fs::copy_file(kOld, done, fs::copy_options::overwrite_existing);
        EXPECT_EQ(RunCore(done, lines), 0) << lines.back();
        return Look(done);
    };
    for (const Store& store : kStores) {
        std::vector<std::vector<std::string>> allowed{old};
        for (const Lines& lines : store.between)
            allowed.push_back(after(lines));
        for (size_t typed = 1; typed <= store.lines.size(); ++typed)
            allowed.push_back(after({store.lines.begin(), store.lines.begin() + typed}));
        ASSERT_NE(allowed.back(), old) << store.name << " changed nothing";

        int cut_at = 1;
        for (; cut_at <= kMostWrites; ++cut_at) {
            if (RunCore(Copy(kOld, "cut.bin"), store.lines, cut_at) == 0)
                break;
            const std::vector<std::string> looks = Look(images_ / "cut.bin");
            EXPECT_TRUE(std::ranges::find(allowed, looks) != allowed.end())
                << store.name << " killed before write " << cut_at << " shows\n"
                << Joined(looks) << "where it held\n"
                << Joined(old) << "and came to hold\n"
                << Joined(allowed.back());
        }
        EXPECT_GT(cut_at, 1) << store.name << " wrote nothing";
        EXPECT_LE(cut_at, kMostWrites) << store.name;
    }
}

// A disk that takes nothing more: the board says so at each command that stores, and at the next start nothing has
// changed.
TEST_P(Stores, AStoreThatCannotBeKeptSaysSo)
{
    const fs::path image = Copy(kOld, "full.bin");
    const std::vector<std::string> before = Look(image);
    Process full({"env", std::string(kShimGoesFirst), "LD_PRELOAD=" + DriverPath("cut_writes.so").string(),
                  "CUT_WRITES_FOLDER=" + fs::canonical(images_).string(), "CUT_WRITES_AT=1", "CUT_WRITES_HOW=full",
                  DriverPath("run_core"), "--edition", GetParam(), "--flash", image, "--drive-a", drive_, "--type",
                  "OPTION TAB 4", "w = 2 : VAR SAVE w", "LOAD \"new\""});
    ASSERT_EQ(full.Wait(), 0) << full.Errors();
    const std::string told = full.Output();
    size_t times = 0;
    for (size_t at = told.find("cannot be written"); at != std::string::npos; at = told.find("cannot be", at + 1))
        ++times;
    EXPECT_EQ(times, 3u) << told;
    EXPECT_THAT(told, HasSubstr("[Quillon] The flash image cannot be written (No space left on device): nothing will "
                                "be kept"));
    EXPECT_EQ(Look(image), before);
}

// On a new board, no room for the image at all.
TEST_P(Stores, NoRoomForANewImageIsToldAtTheFirstStore)
{
    const fs::path image = images_ / "new.bin";
    Process full({"env", std::string(kShimGoesFirst), "LD_PRELOAD=" + DriverPath("cut_writes.so").string(),
                  "CUT_WRITES_FOLDER=" + fs::canonical(images_).string(), "CUT_WRITES_AT=1", "CUT_WRITES_HOW=full",
                  DriverPath("run_core"), "--edition", GetParam(), "--flash", image, "--type", "OPTION TAB 4"});
    ASSERT_EQ(full.Wait(), 0) << full.Errors();
    EXPECT_THAT(full.Output(), HasSubstr("> OPTION TAB 4\n\n[Quillon] The flash image cannot be written (No space "
                                         "left on device): nothing will be kept\n"));
    EXPECT_FALSE(fs::exists(image));
}

// Bytes of one area of the image changed at random places: the board still comes up, and what the other areas hold
// is as it was. A damaged program area, slot or library is erased, and a damaged option record resets the options.
TEST_P(Stores, DamageToOneAreaOfTheImageLeavesTheOthersAlone)
{
    const fw::Edition& edition = *fw::FindEdition(GetParam());
    const uint32_t vars = edition.option_offset + 0x1000;
    const uint32_t slot_1 = vars + 0x4000;
    const uint32_t library = slot_1 + 2 * edition.slot_size;
    const uint32_t program = library + edition.slot_size;
    // Which of kLooks may change with the area: the options' record is damaged in its first word, which makes it
    // invalid whatever else the damage spares.
    struct Area {
        const char* name;
        uint32_t offset;
        uint32_t size;
        std::vector<size_t> may_change;
    };
    const Area areas[] = {
        {"options", edition.option_offset, 4, {1}}, {"saved variables", vars, 0x200, {2}},
        {"flash slot 1", slot_1, 0x200, {6}},       {"library", library, 0x200, {3, 4}},
        {"program", program, 0x200, {5}},           {"what lies beyond", program + edition.slot_size, 0x10000, {}},
    };
    const std::vector<std::string> old = Look(kOld);
    const std::string image = GetFile(kOld);
    std::mt19937 random(65);
    for (const Area& area : areas) {
        for (int trial = 0; trial < 4; ++trial) {
            std::string damaged = image;
            const uint32_t at = area.offset + random() % area.size;
            const uint32_t count = 1 + random() % std::min<uint32_t>(16, area.offset + area.size - at);
            for (uint32_t i = 0; i < count; ++i)
                damaged[at + i] = static_cast<char>(damaged[at + i] ^ (1 + random() % 255));
            PutFile(images_ / "damaged.bin", damaged);
            const std::vector<std::string> looks = Look(images_ / "damaged.bin");
            for (size_t look = 1; look < looks.size(); ++look) {
                if (std::ranges::find(area.may_change, look) == area.may_change.end()) {
                    EXPECT_EQ(looks[look], old[look])
                        << area.name << " damaged at " << std::hex << at << " for " << count;
                }
            }
            if (area.name == std::string_view("options")) {
                EXPECT_THAT(looks[0], HasSubstr("Options were damaged and have been erased"));
                EXPECT_THAT(looks[1], HasSubstr("OPTION LIBRARY_FLASH_SIZE"));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, Stores, testing::Values("rp2350", "zedu", "vga"),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace test
