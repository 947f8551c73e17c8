// LLEN( ), LGETBYTE( ), LGETSTR$( ), LCOMPARE( ) and LINSTR( ).
#include <algorithm>
#include <cstring>

#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/regex/regex.h"
#include "firmware/interpreter/string_functions.h"
#include "firmware/interpreter/variables.h"
#include "firmware/system/text/long_string.h"

namespace fw {
namespace {

// A regular-expression search from `start` (counted from 1), which leaves the match length in the size variable.
int FindPattern(const LongString& string, int start, Text pattern_argument, Text size_argument)
{
    const std::string_view pattern = PatternArgument(pattern_argument);
    const Variable size = FindVariable(size_argument);
    if (!size.IsNumber())
        StandardError(Err::InvalidVariable);
    // An empty string ends here too, as any start from 1 on is beyond its length. The size
    // variable is set to 0 so that it doesn't keep the length of an earlier match.
    if (start < 1 || start > string.size()) {
        size.SetInteger(0);
        return 0;
    }
    // The matcher stops at a zero byte, so it gets a terminated copy.
    const int length = string.size() - start + 1;
    auto* text = GetTempArray<char>(length + 1);
    std::memcpy(text, string.data() + start - 1, length);
    int matched = 0;
    const int found = re_match(pattern, {text, static_cast<size_t>(length)}, &matched);
    size.SetInteger(found < 0 ? 0 : matched);
    // The match is an offset in the copy, whose first byte is position `start`: with start 5 and
    // offset 2 the result is 7.
    return found < 0 ? 0 : start + found;
}

int FindText(const LongString& string, int start, std::string_view wanted)
{
    const std::string_view text = string.view();
    // The last possible start is where the wanted text just fits: 8 for 3 characters in 10. The
    // sizes are made signed first, so a wanted text longer than the string gives a limit below 1
    // and not a huge one. An empty search text counts as not found, where find() would report a
    // match.
    if (wanted.empty() || start < 1 || start > static_cast<int>(text.size()) - static_cast<int>(wanted.size()) + 1)
        return 0;
    const size_t found = text.find(wanted, start - 1);
    return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}

} // namespace

// LLEN(a())
void fun_LLen()
{
    const Arguments args = LongStringPieces(ep, {1});
    ReturnInteger(GetLongString(args[0]).size());
}

// LGETBYTE(a(), position)
void fun_LGetByte()
{
    const Arguments args = LongStringPieces(ep, {3});
    const LongString string = GetLongString(args[0]);
    // The position is checked against the capacity and not the length, so bytes behind the text
    // can be read as well. It counts from OPTION BASE: with base 1, position 1 is the byte at
    // index 0.
    ReturnInteger(string.data()[args.Int(1, g_OptionBase, g_OptionBase + string.capacity() - 1) - g_OptionBase]);
}

// LGETSTR$(a(), start, count)
void fun_LGetStr()
{
    const Arguments args = LongStringPieces(ep, {5});
    const LongString string = GetLongString(args[0]);
    const int start = args.Int(1, 1, string.capacity());
    const int64_t count = args.Int(2);
    if (count < 1 || count > kMaxStringLength)
        StandardError(Err::NumberOutOfBounds);
    const std::string_view text = string.view();
    // substr() throws for an offset beyond the text, so such a start gives an empty string here. A
    // count that runs past the end is cut: start 8 and count 5 in 10 characters give 3.
    ReturnString(start > static_cast<int>(text.size()) ? std::string_view() : text.substr(start - 1, count));
}

// LCOMPARE(a(), b())
void fun_LCompare()
{
    const Arguments args = LongStringPieces(ep, {3});
    const std::string_view a = GetLongString(args[0]).view();
    const std::string_view b = GetLongString(args[1], 2).view();
    const int order = a.compare(b); // char_traits<char> compares as unsigned char
    // Any order becomes -1, 0 or 1. Where one text begins the other, the shorter is the lower:
    // "AB" against "ABC" gives -1.
    ReturnInteger(order < 0 ? -1 : order > 0);
}

// LINSTR(a(), search$ [, start [, size-variable]])
void fun_LInstr()
{
    const Arguments args = LongStringPieces(ep, {3, 5, 7});
    const LongString string = GetLongString(args[0]);
    const int64_t start = args.IntOr(2, 1);
    if (args.items() == 7) {
        // The clamp comes before the value is narrowed to int, where 4294967297 would otherwise
        // turn into 1. Both ends of the clamp, 0 and INT32_MAX, fail the search functions' range
        // tests and give 0.
        ReturnInteger(FindPattern(string, std::clamp<int64_t>(start, 0, INT32_MAX), args[1], args[3]));
        return;
    }
    ReturnInteger(FindText(string, std::clamp<int64_t>(start, 0, INT32_MAX), StringView(getstring(args[1]))));
}

} // namespace fw
