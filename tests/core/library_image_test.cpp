// The library as it lies in the flash image: built from source files, kept across a restart, and dropped when damaged.

#include "tests/support/core_driver.h"

#include <cstring>
#include <fstream>
#include <gmock/gmock.h>

namespace test {
namespace {

using testing::HasSubstr;

// Where the library starts in the flash image of the editions that the tests use, and its size.
struct LibraryArea {
    // Selects the edition to run and, in INSTANTIATE_TEST_SUITE_P, ends the test's name, so it
    // must be unique and hold only characters that gtest allows there.
    const char* edition;
    uint32_t offset;
    uint32_t size;
};
// Offsets and sizes are in bytes: rp2350's area runs from 0x18D000 up to, not including, 0x1C1000.
// They must follow the editions' flash layout, or the test reads and damages bytes outside the
// library.
constexpr LibraryArea kAreas[] = {{"rp2350", 0x18D000, 0x34000}, {"zedu", 0x129000, 0x1E000}};

constexpr std::string_view kFunction = "FUNCTION Half(v)\n  Half = v / 2\nEND FUNCTION\n";
// An 8 x 16 font of one character, a space.
constexpr std::string_view kFont = "DefineFont #8\n  01201008\n  FFFFFFFF FFFFFFFF 00000000 FFFFFFFF\nEnd DefineFont\n";

// Copies the word out because a string's bytes need not be aligned for a uint32_t. It takes the
// PC's byte order and checks no bounds: offset + 4 must not pass the end of the string.
uint32_t WordAt(const std::string& bytes, size_t offset)
{
    uint32_t word;
    std::memcpy(&word, bytes.data() + offset, sizeof word);
    return word;
}

std::string ReadArea(const std::filesystem::path& flash, const LibraryArea& area)
{
    std::ifstream file(flash, std::ios::binary);
    // Filled with zeros first, so an image file that ends early reads as zeros there.
    std::string bytes(area.size, '\0');
    file.seekg(area.offset);
    file.read(bytes.data(), area.size);
    return bytes;
}

void DamageFirstByte(const std::filesystem::path& flash, const LibraryArea& area)
{
    // Opening with both in and out keeps the rest of the image; out alone would truncate the file.
    std::fstream file(flash, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(area.offset);
    file.put('\x55');
}

class Library : public testing::TestWithParam<LibraryArea> {};

TEST_P(Library, LoadedFromFilesItOutlivesARestartAndIsDroppedWhenDamaged)
{
    const LibraryArea& area = GetParam();
    REQUIRE_EDITION(area.edition);
    CoreDriver core(area.edition);
    PutFile(core.DriveA() / "fn.bas", std::string(kFunction));
    PutFile(core.DriveA() / "font.bas", std::string(kFont));
    EXPECT_EQ(core.Type("LIBRARY LOAD \"fn\", \"font\""), "");
    // The program defines neither font 8 nor Half, so its output can only come from the library.
    // Saving it in slot 1 keeps it for after the restart.
    core.Store("FONT 8\nPRINT Half(9); KX.INFO(FONTHEIGHT)\n");
    EXPECT_EQ(core.Type("FLASH SAVE 1"), "");

    core.Stop();
    core.Start();
    EXPECT_EQ(core.Type("FLASH RUN 1"), " 4.5 16\n");
    EXPECT_THAT(core.Type("FLASH LIST"), HasSubstr(" Slot 3 in use: Library\n"));

    // Tokens, a double zero and four more, zeros to 256 bytes, the marker, SYM1 and then the font's record.
    const std::string image = ReadArea(core.FlashImage(), area);
    ASSERT_EQ(image[0], '\x01');
    const size_t end = image.find(std::string(6, '\0'));
    ASSERT_LT(end, 256u);
    // Nothing but zeros may lie between the tokens and byte 256, where the marker's first 0xFF
    // ends the search.
    EXPECT_EQ(image.find_first_not_of('\0', end), 256u);
    EXPECT_EQ(WordAt(image, 256), 0xFFFFFFFFu);
    ASSERT_EQ(image.substr(260, 4), "SYM1");
    EXPECT_EQ(WordAt(image, 264), 260u);
    // The word at 268 counts from SYM1 at 260, not from the start of the area.
    const size_t records = 260 + WordAt(image, 268);
    EXPECT_EQ(WordAt(image, records), 0x80000007u);
    // Five words of kFont make 20 bytes: the header 01201008 and 16 bytes of bitmap, one for each
    // row of 8 pixels. They start at records + 8, so the word at records + 28 is the first one
    // after the font.
    EXPECT_EQ(WordAt(image, records + 4), 20u);
    EXPECT_EQ(WordAt(image, records + 8), 0x01201008u);
    EXPECT_EQ(WordAt(image, records + 28), 0xFFFFFFFFu);

    // The damage is done while the core is stopped, and the text that Start returns then reports
    // it. Slot 1 survives, but its program no longer finds Half.
    core.Stop();
    DamageFirstByte(core.FlashImage(), area);
    EXPECT_THAT(core.Start(), HasSubstr("Library was damaged and has been erased"));
    EXPECT_THAT(core.Type("FLASH LIST"), HasSubstr(" Slot 3 available\n"));
    EXPECT_THAT(core.Type("FLASH RUN 1"), HasSubstr("HALF is not declared"));
}

INSTANTIATE_TEST_SUITE_P(Editions, Library, testing::ValuesIn(kAreas),
                         [](const auto& info) { return std::string(info.param.edition); });

TEST(LibrarySave, AppendsSubsFontsAndDataThatANewProgramUses)
{
    REQUIRE_EDITION("rp2350");
    CoreDriver core;
    // Greet divides by zero when n is 0, so that an error inside library code can be seen with its
    // [LIBRARY] line.
    core.Store("SUB Greet(n)\n  PRINT \"hello\"; n\n  IF n = 0 THEN x = 1 / n\nEND SUB\n" + std::string(kFont) +
               "DATA 11, 22\n");
    EXPECT_THAT(core.Type("LIBRARY SAVE"), HasSubstr("Library Saved"));
    core.Store(std::string(kFunction));
    // The second save must add to the first: the run below needs Half from this one, and Greet,
    // the font and the data (11 + 22 = 33) from the one before.
    EXPECT_THAT(core.Type("LIBRARY SAVE"), HasSubstr("Library Saved"));
    core.Restart();

    const std::string program = "FONT 8 : PRINT Half(9); KX.INFO(FONTHEIGHT)\nREAD a, b : PRINT a + b\nGreet 0\n";
    const std::string expected = " 4.5 16\n 33\nhello 0\n[LIBRARY] If n = 0 Then x = 1 / n\nError : Divide by zero\n";
    EXPECT_EQ(core.Run(program), expected);
    EXPECT_EQ(core.Type("LIBRARY DISK SAVE \"kept\""), "");
    // Deleting first proves that the later run works from the file on disk.
    EXPECT_EQ(core.Type("LIBRARY DELETE"), "");
    EXPECT_THAT(core.Run(program), HasSubstr("HALF is not declared"));
    EXPECT_EQ(core.Type("LIBRARY DISK LOAD \"kept\""), "");
    EXPECT_EQ(core.Run(program), expected);
}

TEST(LibraryLoad, KeepsTheStoredLibraryUntilTheNewOneIsSureToFit)
{
    REQUIRE_EDITION("rp2350");
    CoreDriver core;
    PutFile(core.DriveA() / "fn.bas", std::string(kFunction));
    PutFile(core.DriveA() / "bad.bas", "FUNCTION Bad(v)\n/*x\nEND FUNCTION\n");
    PutFile(core.DriveA() / "other.bas", "SUB Other\nEND SUB\n");
    core.Type("LIBRARY LOAD \"fn\"");

    // OVERWRITE is given here, so the refusal comes from the bad source line. Half(3) below shows
    // that neither this failure nor the answer "n" touched the stored library.
    EXPECT_THAT(core.Type("LIBRARY LOAD \"bad\", OVERWRITE"), HasSubstr("must be followed by a space"));
    EXPECT_THAT(
        core.Type("LIBRARY LOAD \"other\"", "n"),
        HasSubstr("This replaces the library already in flash - are you sure (Y/N) ? n\nError : Library not replaced"));
    EXPECT_EQ(core.Type("PRINT Half(3)"), " 1.5\n");

    core.Type("LIBRARY DELETE");
    core.Store("PRINT 1\n");
    // A program in slot 3 blocks the library, which needs that slot. The occupied slot is reported
    // before the bad content of kept.lib, which shows only once the slot is erased.
    core.Type("FLASH SAVE 3");
    core.Type("LIBRARY DISK SAVE \"none\"");
    PutFile(core.DriveA() / "kept.lib", "not a library");
    EXPECT_THAT(core.Type("LIBRARY DISK LOAD \"kept\""), HasSubstr("Flash Slot 3 already in use"));
    EXPECT_THAT(core.Type("LIBRARY LOAD \"fn\""), HasSubstr("Flash Slot 3 already in use"));
    core.Type("FLASH ERASE 3");
    EXPECT_THAT(core.Type("LIBRARY DISK LOAD \"kept\""), HasSubstr("Invalid library file"));
    EXPECT_THAT(core.Type("FLASH LIST"), HasSubstr(" Slot 3 available\n"));
}

} // namespace
} // namespace test
