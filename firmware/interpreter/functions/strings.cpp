// The functions that cut, search and build strings.
#include "common/text/ascii.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/error_recovery.h"
#include "firmware/interpreter/regex/regex.h"
#include "firmware/interpreter/string_functions.h"
#include "firmware/interpreter/variables.h"

#include <algorithm>
#include <cstring>

namespace fw {

namespace {

constexpr auto npos = std::string_view::npos;

size_t CountFrom(int count)
{
    // A negative count must become 0 before the conversion to size_t, which would turn it into a
    // huge number.
    return std::max(count, 0);
}

std::string_view StringOr(const Arguments& args, int n, std::string_view absent)
{
    return args.Has(n) ? args.String(n) : absent;
}

// The delimiter that ends the field at `position`, or the end of the text.
size_t FieldEnd(std::string_view text, size_t position, std::string_view delimiters, std::string_view quotes)
{
    for (; position < text.size(); ++position) {
        // Delimiters are tested first, so a character that is in both sets ends the field.
        if (delimiters.find(text[position]) != npos)
            return position;
        // Jumps to the matching quote, and the loop then steps past it, so delimiters between the
        // two are not seen. A quote that is never closed runs to the end of the text.
        if (quotes.find(text[position]) != npos)
            position = std::min(text.find(text[position], position + 1), text.size());
    }
    return text.size();
}

std::string_view WithoutLeading(std::string_view text, std::string_view characters)
{
    // A text of nothing but `characters` gives npos, which the minimum turns into an empty result;
    // substr would throw for a position beyond the end.
    return text.substr(std::min(text.find_first_not_of(characters), text.size()));
}

std::string_view WithoutTrailing(std::string_view text, std::string_view characters)
{
    // npos + 1 wraps to 0, so a text of nothing but `characters` becomes empty.
    return text.substr(0, text.find_last_not_of(characters) + 1);
}

// L, R or B, bare or as a string.
char TrimSide(Text text)
{
    for (const char* side : {"L", "R", "B"}) {
        const Text rest = checkstring(text, side);
        // The bare letter must be the whole argument. Anything else is evaluated below as a
        // string, of which only the first letter counts, in either case.
        if (rest && *rest == 0)
            return *side;
    }
    const std::string_view side = StringView(getstring(text));
    const char letter = side.empty() ? ' ' : common::ToUpper(side[0]);
    if (letter != 'L' && letter != 'R' && letter != 'B')
        SyntaxError();
    return letter;
}

int MatchPattern(std::string_view text, int offset, Text pattern_argument, Text size_argument)
{
    const std::string_view pattern = PatternArgument(pattern_argument);
    const Variable size = FindWritable(size_argument);
    int length = 0;
    // substr throws for a position beyond the end, so such an offset counts as no match. An offset
    // just at the end still tries the pattern on an empty rest.
    const int found = CountFrom(offset) > text.size() ? -1 : re_match(pattern, text.substr(offset), &length);
    size.SetInteger(found < 0 ? 0 : length);
    // `found` counts from the offset, and BASIC counts from 1: offset 3 with a match 2 further on
    // gives 6.
    return found < 0 ? 0 : offset + found + 1;
}

} // namespace

std::string_view PatternArgument(Text text, const char* not_string)
{
    // Escapes are off while the pattern is evaluated, so that a backslash in a literal reaches the
    // regular expression as written. An error is caught so that the option is put back before it
    // is raised again.
    const bool escape = OptionEscape;
    OptionEscape = false;
    Value pattern{};
    const bool evaluated = CatchError([&] { pattern = DoExpression(text); });
    OptionEscape = escape;
    if (!evaluated)
        error("$", KXErrMsg);
    if (!pattern.IsString())
        error(not_string);
    // The value may be a variable's own storage, so the view is of a temporary copy, which lasts
    // until the end of the statement.
    return StringView(TempString(StringView(pattern.s)));
}

uint8_t* StrLeft(uint8_t* destination, const uint8_t* source, int count)
{
    return StrMid(destination, source, 1, count);
}

uint8_t* StrRight(uint8_t* destination, const uint8_t* source, int count)
{
    const std::string_view text = StringView(source);
    // Takes the last `count` characters, or all when there are fewer: 2 from "hello" start at 5 -
    // 2 = 3.
    return StoreString(destination, text.substr(text.size() - std::min(CountFrom(count), text.size())));
}

uint8_t* StrMid(uint8_t* destination, const uint8_t* source, int start, int count)
{
    const std::string_view text = StringView(source);
    // `start` counts from 1, and one beyond the end is held at the length, where substr gives an
    // empty string. "hello" with 2 and 3 gives "ell"; substr itself shortens a count that is too
    // long.
    return StoreString(destination, text.substr(std::min(CountFrom(start - 1), text.size()), CountFrom(count)));
}

uint8_t* StrCase(uint8_t* destination, const uint8_t* source, bool upper)
{
    // Byte 0 of a string is its length and the characters follow. Each character is changed in its
    // own place, so `destination` may be `source`.
    destination[0] = source[0];
    std::ranges::transform(StringView(source), destination + 1, upper ? common::ToUpper<char> : common::ToLower<char>);
    return destination;
}

uint8_t* StrChar(uint8_t* destination, int character)
{
    destination[0] = 1;
    destination[1] = static_cast<uint8_t>(character);
    return destination;
}

uint8_t* StrFill(uint8_t* destination, int character, int count)
{
    // The clamp keeps the count within what the length byte can hold and makes a negative one an
    // empty string.
    destination[0] = static_cast<uint8_t>(std::clamp(count, 0, kMaxStringLength));
    std::memset(destination + 1, character, destination[0]);
    return destination;
}

int StrInstr(const uint8_t* string, const uint8_t* pattern, int offset)
{
    // find would report an empty pattern at once, but here it counts as not found. The result
    // counts from the start of the string whatever the offset: "an" in "banana" from offset 2 is
    // at index 3 and gives 4.
    const size_t found = pattern[0] == 0 ? npos : StringView(string).find(StringView(pattern), CountFrom(offset));
    return found == npos ? 0 : static_cast<int>(found) + 1;
}

void fun_asc()
{
    const uint8_t* const string = getstring(ep);
    ReturnInteger(string[0] == 0 ? 0 : string[1]);
}

void fun_len()
{
    ReturnInteger(getstring(ep)[0]);
}

void fun_chr()
{
    const int code = getint(ep, 0, UINT8_MAX);
    ReturnTempString(StrChar(NewTempString(), code));
}

void fun_space()
{
    const int count = getint(ep, 0, kMaxStringLength);
    ReturnTempString(StrFill(NewTempString(), ' ', count));
}

// STRING$(count, code | character$)
void fun_string()
{
    const Arguments args(ep, 2);
    const int count = args.Int(0, 0, kMaxStringLength);
    const Value filler = args.Any(1);
    // An empty string has no first character, so it becomes -1, which the range check below
    // refuses.
    const int64_t code = filler.IsString()  ? (filler.s[0] == 0 ? -1 : filler.s[1])
                         : filler.IsFloat() ? FloatToInt32(filler.f)
                                            : filler.AsInteger();
    if (code < 0 || code > UINT8_MAX)
        error("Argument value: $", args[1]);
    ReturnTempString(StrFill(NewTempString(), static_cast<int>(code), count));
}

// MID$(text$, start [, count])
void fun_mid()
{
    const Arguments args(ep, 2, 3);
    const uint8_t* const text = getstring(args[0]);
    const int start = args.Int(1, 1, kMaxStringLength);
    // Without a count the longest possible one is asked for, which StrMid cuts to the rest of the
    // text.
    const int count = args.Int(2, 0, kMaxStringLength, kMaxStringLength);
    ReturnTempString(StrMid(NewTempString(), text, start, count));
}

// SCHANGE$(E | R, text$, count) and SCHANGE$(L | U, text$): LEFT$, RIGHT$, LCASE$ and UCASE$
void fun_schange()
{
    const Arguments args(ep, 2, 3);
    const char form = static_cast<char>(common::ToUpper(*args[0]));
    const bool cuts = form == 'E' || form == 'R';
    if (!cuts && form != 'L' && form != 'U')
        SyntaxError();
    if (args.size() != (cuts ? 3 : 2))
        StandardError(Err::ArgumentCount);

    const uint8_t* const text = getstring(args[1]);
    const int count = cuts ? args.Int(2, 0, kMaxStringLength) : 0;
    uint8_t* const result = NewTempString();
    ReturnTempString(form == 'E'   ? StrLeft(result, text, count)
                     : form == 'R' ? StrRight(result, text, count)
                                   : StrCase(result, text, form == 'U'));
}

// INSTR([start,] text$, pattern$ [, size]); with `size` the pattern is a regular expression
void fun_instr()
{
    const Arguments args(ep, 4);
    Value first = args.Any(0);
    // A number as first argument moves the others along by one: in INSTR(3, a$, b$) the text is
    // argument 1 and the pattern argument 2.
    const int shift = first.IsString() ? 0 : 1;
    int offset = 0;
    if (shift) {
        const int64_t start = first.AsInteger();
        if (start < 0 || start > kMaxStringLength)
            StandardError(Err::OutOfRange, start, 0, kMaxStringLength);
        // The offset counts from 0, so starts of 0 and 1 both mean the first character.
        offset = std::max(0, static_cast<int>(start) - 1);
        first = DoExpression(args[1], kTypeString);
    }
    if (args.size() > shift + 3)
        SyntaxError();
    // For a regular expression the text is copied first, since evaluating the pattern can run a
    // function that changes the variable it came from.
    if (args.size() == shift + 3)
        ReturnInteger(
            MatchPattern(StringView(TempString(StringView(first.s))), offset, args[shift + 1], args[shift + 2]));
    else
        ReturnInteger(StrInstr(first.s, getstring(args[shift + 1]), offset));
}

// FIELD$(text$, number [, delimiters$ [, quotes$]])
void fun_field()
{
    const Arguments args(ep, 4);
    if (args.items() % 2 == 0)
        SyntaxError();
    std::string_view text = args.String(0);
    const int number = args.Int(1, 1, kMaxStringLength);
    const std::string_view delimiters = StringOr(args, 2, ",");
    const std::string_view quotes = StringOr(args, 3, "");

    // Each round drops one field with its delimiter, and the minimum stops at the end, so a field
    // number that is too high gives an empty string. For field 2 of "a,b,c" the text becomes
    // "b,c".
    for (int field = 1; field < number; ++field)
        text.remove_prefix(std::min(FieldEnd(text, 0, delimiters, quotes) + 1, text.size()));
    // Leading spaces go before the end is sought, so that a space used as a delimiter does not end
    // the field at once.
    text = WithoutLeading(text, " ");
    ReturnString(WithoutTrailing(text.substr(0, FieldEnd(text, 0, delimiters, quotes)), " "));
}

// TRIM$(text$ [, characters$ [, L | R | B]])
void fun_trim()
{
    const Arguments args(ep, 3);
    std::string_view text = args.String(0);
    const std::string_view characters = StringOr(args, 1, " ");
    // With no side given, only the left is trimmed.
    const char side = args.Has(2) ? TrimSide(args[2]) : 'L';
    if (side != 'R')
        text = WithoutLeading(text, characters);
    if (side != 'L')
        text = WithoutTrailing(text, characters);
    ReturnString(text);
}

// BYTE(variable$, index), which may lie beyond the string's present length
void fun_byte()
{
    const Arguments args(ep, 2);
    const Variable variable = FindVariable(args[0], kMustExist);
    if (!variable.IsString())
        error("Not a string");
    // Index 0 would be the length byte, so the characters count from 1.
    ReturnInteger(variable.String()[args.Int(1, 1, variable.size)]);
}

} // namespace fw
