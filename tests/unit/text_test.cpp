/*
 * Checks that file bytes become UTF-8, that UTF-8 and UTF-16 convert both ways, and that text
 * splits into lines.
 */
#include "common/text/encoding.h"
#include "common/text/split.h"

#include <gmock/gmock.h>

namespace common {
namespace {

using namespace std::string_view_literals;

TEST(Encoding, FilesAreDecodedByMarkThenByValidity)
{
    // The UTF-32 mark FF FE 00 00 begins with the UTF-16 one, so the longer must be tried first.
    const std::pair<std::string_view, std::string_view> kCases[] = {
        {"caf\xC3\xA9", "café"},       {"caf\xE9 \x80", "café €"},    {"\xEF\xBB\xBFx", "x"},
        {"\xFF\xFEx\0\xE9\0"sv, "xé"}, {"\xFE\xFF\0x\0\xE9"sv, "xé"}, {"\xC0\xAF", "À¯"},
        {"\xFF\xFE\0\0x\0\0\0\x00\xF6\x01\0"sv, "x\U0001F600"}, {"\0\0\xFE\xFF\0\0\0x"sv, "x"},
    };
    for (const auto& [bytes, text] : kCases)
        EXPECT_EQ(DecodeTextFile(bytes), text);
}

TEST(Encoding, Utf16KeepsEveryPlaneAndReplacesWhatIsMalformed)
{
    EXPECT_EQ(ToUtf16("aé€😀"), u"aé€😀");
    EXPECT_EQ(ToUtf8(u"aé€😀"), "aé€😀");
    // Each byte of the cut sequence gets its own replacement.
    EXPECT_EQ(ToUtf16("a\xE2\x82z"), u"a\uFFFD\uFFFDz");
    EXPECT_EQ(ToUtf8(std::u16string{0xD800, u'z'}), "\uFFFDz");
}

TEST(Split, LinesEndInAnyOfTheThreeWays)
{
    // The final line end adds no empty line.
    EXPECT_THAT(SplitLines("a\r\nb\rc\n\nd\n"), testing::ElementsAre("a", "b", "c", "", "d"));
    EXPECT_THAT(SplitLines(""), testing::IsEmpty());
}

} // namespace
} // namespace common
