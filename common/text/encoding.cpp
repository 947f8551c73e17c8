/*
 * Converts text between UTF-8, UTF-16 and single-byte forms. The two Take functions cut one
 * character off the front of the view they are given, which must not be empty, so their callers
 * loop until it is; AppendUtf8 writes a character back out. DecodeTextFile looks for a byte-order
 * mark first, then tests for valid UTF-8, and falls back on Windows-1252, which takes any byte.
 */
#include "common/text/encoding.h"

#include <optional>

namespace common {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kHighSurrogates = 0xD800;
constexpr char32_t kLowSurrogates = 0xDC00;
constexpr char32_t kAfterSurrogates = 0xE000;
constexpr char32_t kFirstPaired = 0x10000;
constexpr char32_t kLastCharacter = 0x10FFFF;

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F.
constexpr std::u16string_view kWindows1252Block = u"€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ";
static_assert(kWindows1252Block.size() == 32);

constexpr std::u16string_view kCp437Upper = u"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
static_assert(kCp437Upper.size() == 128);

bool IsSurrogate(char32_t c)
{
    return c >= kHighSurrogates && c < kAfterSurrogates;
}

// Takes one character off the front. A malformed one costs a single byte, so that decoding finds its step again.
std::optional<char32_t> TakeUtf8(std::string_view& bytes)
{
    const unsigned char lead = bytes.front();
    bytes.remove_prefix(1);
    if (lead < 0x80)
        return lead;

    // The number of continuation bytes that the lead announces: 0xE2 announces two.
    const size_t more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    if (lead < 0xC0 || lead >= 0xF8 || bytes.size() < more)
        return std::nullopt;
    // Keeps the lead's payload bits: with two bytes to follow, the mask 0x0F turns 0xE2 into 2.
    char32_t c = lead & (0x3F >> more);
    for (const unsigned char next : bytes.substr(0, more)) {
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        c = c << 6 | (next & 0x3F);
    }
    constexpr char32_t kShortestForm[] = {0, 0x80, 0x800, kFirstPaired};
    // Rejects a character written longer than needed: 0xC0 0x80 yields 0, below the 0x80 that a
    // two-byte form must reach.
    if (c < kShortestForm[more] || c > kLastCharacter || IsSurrogate(c))
        return std::nullopt;
    bytes.remove_prefix(more);
    return c;
}

char32_t TakeUtf16(std::u16string_view& units)
{
    const char32_t first = units.front();
    units.remove_prefix(1);
    if (!IsSurrogate(first))
        return first;
    // A low surrogate comes first, or a high one has no low one behind it. The unit that failed to
    // pair stays in the view and is read afresh.
    if (first >= kLowSurrogates || units.empty() || !IsSurrogate(units.front()) || units.front() < kLowSurrogates)
        return kReplacement;
    const char32_t second = units.front();
    units.remove_prefix(1);
    // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    return kFirstPaired + ((first - kHighSurrogates) << 10) + (second - kLowSurrogates);
}

void AppendUtf8(std::string& text, char32_t c)
{
    constexpr unsigned char kLeadBits[] = {0, 0xC0, 0xE0, 0xF0};
    const int more = c < 0x80 ? 0 : c < 0x800 ? 1 : c < kFirstPaired ? 2 : 3;
    // 0x20AC has two further bytes: the lead is 0xE0 | 2, and the loop adds 0x82 and 0xAC.
    text += static_cast<char>(kLeadBits[more] | c >> 6 * more);
    for (int shift = 6 * (more - 1); shift >= 0; shift -= 6)
        text += static_cast<char>(0x80 | (c >> shift & 0x3F));
}

std::string DecodeUtf16File(std::string_view bytes, bool big_endian)
{
    std::u16string units;
    for (; bytes.size() >= 2; bytes.remove_prefix(2)) {
        // The flag serves as an index: big-endian data has its high byte at 0 and its low byte at
        // 1.
        const unsigned char low = bytes[big_endian], high = bytes[!big_endian];
        units += static_cast<char16_t>(high << 8 | low);
    }
    return ToUtf8(units);
}

std::string DecodeUtf32File(std::string_view bytes, bool big_endian)
{
    std::string text;
    for (; bytes.size() >= 4; bytes.remove_prefix(4)) {
        char32_t c = 0;
        for (int i = 0; i < 4; ++i)
            c |= char32_t{static_cast<unsigned char>(bytes[big_endian ? i : 3 - i])} << 8 * (3 - i);
        AppendUtf8(text, c > 0x10FFFF || IsSurrogate(c) ? kReplacement : c);
    }
    return text;
}

std::string DecodeWindows1252(std::string_view bytes)
{
    std::string text;
    for (const unsigned char byte : bytes)
        AppendUtf8(text, byte >= 0x80 && byte < 0xA0 ? kWindows1252Block[byte - 0x80] : byte);
    return text;
}

} // namespace

bool IsValidUtf8(std::string_view bytes)
{
    while (!bytes.empty()) {
        if (!TakeUtf8(bytes))
            return false;
    }
    return true;
}

std::u16string ToUtf16(std::string_view utf8)
{
    std::u16string text;
    // Enough room: no UTF-8 sequence needs more UTF-16 units than it has bytes, and a malformed
    // byte becomes one unit.
    text.reserve(utf8.size());
    while (!utf8.empty()) {
        const char32_t c = TakeUtf8(utf8).value_or(kReplacement);
        if (c < kFirstPaired) {
            text += static_cast<char16_t>(c);
        } else {
            text += static_cast<char16_t>(kHighSurrogates + ((c - kFirstPaired) >> 10));
            text += static_cast<char16_t>(kLowSurrogates + (c & 0x3FF));
        }
    }
    return text;
}

std::string ToUtf8(std::u16string_view utf16)
{
    std::string text;
    text.reserve(utf16.size());
    while (!utf16.empty())
        AppendUtf8(text, TakeUtf16(utf16));
    return text;
}

std::u16string BytesToText(std::string_view bytes)
{
    // Read as plain char, a byte from 0x80 could widen as a negative number and end up as a
    // different character.
    const auto* first = reinterpret_cast<const unsigned char*>(bytes.data());
    return {first, first + bytes.size()};
}

std::string TextToBytes(std::u16string_view text)
{
    return {text.begin(), text.end()};
}

std::string DecodeTextFile(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return std::string(bytes.substr(3));
    using namespace std::string_view_literals;
    // Must precede the UTF-16 test, since FF FE 00 00 also begins with FF FE. The sv suffix keeps
    // the zero bytes, at which a plain literal would end.
    if (bytes.starts_with("\xFF\xFE\0\0"sv) || bytes.starts_with("\0\0\xFE\xFF"sv))
        return DecodeUtf32File(bytes.substr(4), bytes[0] == '\0');
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return DecodeUtf16File(bytes.substr(2), bytes[0] == '\xFE');
    return IsValidUtf8(bytes) ? std::string(bytes) : DecodeWindows1252(bytes);
}

char16_t Cp437Character(uint8_t code)
{
    return code < 0x80 ? code : kCp437Upper[code - 0x80];
}

} // namespace common
