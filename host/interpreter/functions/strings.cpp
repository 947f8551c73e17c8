// The string functions. A character is one 16-bit unit, and positions count from 1.
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/formatting.h"
#include "host/interpreter/core/syntax.h"
#include "host/interpreter/core/text_case.h"
#include "host/interpreter/core/variables/variables.h"
#include "host/interpreter/functions/builtins.h"
#include "host/interpreter/functions/patterns.h"

namespace host {
namespace {

// A count of characters: none when it is negative, and as many as there can be when it is huge.
size_t CountArgument(const Arguments& arguments, size_t i)
{
    // The size is tested on the double, before Whole has to fit it into an integer. kNotFound is
    // the largest size_t, which substr takes as "up to the end".
    return arguments.Number(i) >= 0x1p62 ? kNotFound : std::max<int64_t>(arguments.Whole(i), 0);
}

void SetRepeated(InterpValue& result, size_t count, char16_t c)
{
    // Stored first, so that the result is an empty string if the allocation is refused.
    SetValueString(result, u"");
    // The cap keeps a count of kNotFound from overflowing when multiplied by the unit size. At two
    // bytes a unit, the capped count still stands for twice kMaxAllocationBytes.
    if (CheckAllocation(std::min(count, kMaxAllocationBytes), sizeof(char16_t)))
        result.text.assign(count, c);
}

// The optional argument at `width_index` is the least number of digits.
void SetDigits(InterpValue& result, int64_t value, int base, const Arguments& arguments, size_t width_index)
{
    // Without the argument the width is 0, which asks for no padding.
    const size_t width = arguments.size() > width_index ? CountArgument(arguments, width_index) : 0;
    SetValueString(result, FormatIntegerInBase(value, base, std::min(width, kMaxAllocationBytes)));
}

bool Contains(std::u16string_view characters, char16_t c)
{
    return characters.find(c) != kNotFound;
}

// The quote characters themselves are dropped.
std::u16string GetTextField(std::u16string_view text, int64_t wanted, std::u16string_view delimiters,
                            std::u16string_view quotes)
{
    // Field 2 of a,"b,c",d is b,c: the first comma raises `number` to 2, the quoted one is copied,
    // and the third raises it to 3. Two delimiters in a row enclose an empty field, and a number
    // below 1 or past the last field gives an empty string.
    std::u16string field;
    int64_t number = 1;
    bool quoted = false;
    for (const char16_t c : text) {
        // Quotes are tested first, so a character in both sets acts as a quote. One that is not
        // closed protects the rest of the text from splitting.
        if (Contains(quotes, c))
            quoted = !quoted;
        else if (!quoted && Contains(delimiters, c))
            ++number;
        else if (number == wanted)
            field += c;
    }
    // Trimming comes after the quotes are gone, so spaces at the edges of a quoted field go too.
    return std::u16string(TrimSpaces(field));
}

std::u16string_view TrimCharacters(std::u16string_view text, std::u16string_view characters, char16_t side)
{
    // "B" passes both side tests and so trims both ends. The first loop may use up the whole text,
    // so the second checks for empty again.
    while (side != 'R' && !text.empty() && Contains(characters, text.front()))
        text.remove_prefix(1);
    while (side != 'L' && !text.empty() && Contains(characters, text.back()))
        text.remove_suffix(1);
    return text;
}

char16_t TrimSide(const InterpValue& where)
{
    if (!Require(where.IsString(), R"(TRIM$: where must be "L", "R" or "B")"))
        return 0;
    // Only the first letter counts, in either case, so "right" works as "R". A blank word becomes
    // a zero character, which is not in the set and raises the error.
    const std::u16string_view word = TrimSpaces(where.text);
    const char16_t side = word.empty() ? u'\0' : common::ToUpper(word.front());
    RaiseUnless(Contains(u"LRB", side), "TRIM$: where must be L, R or B");
    return side;
}

int64_t FindPattern(std::u16string_view text, std::u16string_view pattern, int64_t start, const VariableRef& size)
{
    // Checked before the search, as the match length would have nowhere to go.
    if (!Require(static_cast<bool>(size), "INSTR: the size must be a variable (it gets the length of the match)"))
        return 0;
    const PatternMatch match = RegexSearch(text, pattern, start);
    // Assigned without a match too, so the variable then holds 0 and not the length from an
    // earlier search.
    AssignVariable(size, IntegerValue(match.length));
    return match.position;
}

int64_t FindText(std::u16string_view text, std::u16string_view wanted, int64_t start)
{
    // `start` must be at least 1, which FnInstr ensures. An empty `wanted` counts as not found,
    // though find would report it at the start; a start beyond the text also gives 0.
    const size_t found = wanted.empty() ? kNotFound : text.find(wanted, start - 1);
    return found == kNotFound ? 0 : static_cast<int64_t>(found) + 1;
}

} // namespace

void FnLen(const Arguments& arguments, InterpValue& result)
{
    SetValueFloat(result, static_cast<double>(arguments.Text(0).size()));
}

void FnUcase(const Arguments& arguments, InterpValue& result)
{
    SetValueString(result, UpperCaseText(arguments.Text(0)));
}

void FnLcase(const Arguments& arguments, InterpValue& result)
{
    SetValueString(result, LowerCaseText(arguments.Text(0)));
}

void FnAsc(const Arguments& arguments, InterpValue& result)
{
    // An empty string gives 0, since it has no first unit to read.
    SetValueFloat(result, arguments.Text(0).empty() ? 0 : arguments.Text(0).front());
}

void FnVal(const Arguments& arguments, InterpValue& result)
{
    const std::u16string_view text = TrimSpaces(arguments.Text(0));
    // The length is tested before the second character is read. A letter that names no base leaves
    // 0 here, and the text is then parsed as a decimal number.
    const int base = text.size() > 1 && text[0] == '&' ? BaseOfPrefixLetter(text[1]) : 0;
    // Parsing begins after the two prefix characters, so "&H1F" is read from "1F".
    size_t digits = 2;
    SetValueFloat(result,
                  base != 0 ? static_cast<double>(ParseDigitsInBase(text, digits, base)) : ParseDecimalNumber(text));
}

// LEFT$(text, count)
void FnLeft(const Arguments& arguments, InterpValue& result)
{
    SetValueString(result, arguments.Text(0).substr(0, CountArgument(arguments, 1)));
}

// RIGHT$(text, count)
void FnRight(const Arguments& arguments, InterpValue& result)
{
    const std::u16string_view text = arguments.Text(0);
    // Limiting the count to the length keeps the unsigned subtraction from wrapping:
    // RIGHT$("abcde", 2) starts at 5 - 2 = 3, and a count of 9 starts at 0.
    SetValueString(result, text.substr(text.size() - std::min(CountArgument(arguments, 1), text.size())));
}

// MID$(text, start [, count])
void FnMid(const Arguments& arguments, InterpValue& result)
{
    const std::u16string_view text = arguments.Text(0);
    const size_t start = CountArgument(arguments, 1);
    const size_t count = arguments.size() > 2 ? CountArgument(arguments, 2) : kNotFound;
    // A negative start has become 0 and is refused here with 0 itself. A start past the end is no
    // error: MID$("abc", 9) is cut back to offset 3 and gives "", where substr would throw for
    // offset 8.
    if (Require(start >= 1, kOutOfBounds))
        SetValueString(result, text.substr(std::min(start - 1, text.size()), count));
}

// STRING$(count, text | code)
void FnString(const Arguments& arguments, InterpValue& result)
{
    // A numeric code is narrowed to 16 bits. From a text only the first character is repeated, and
    // an empty text gives an empty result whatever the count.
    if (!arguments[1].IsString())
        SetRepeated(result, CountArgument(arguments, 0), static_cast<char16_t>(arguments.Whole(1)));
    else if (!arguments.Text(1).empty())
        SetRepeated(result, CountArgument(arguments, 0), arguments.Text(1).front());
    else
        SetValueString(result, u"");
}

void FnSpace(const Arguments& arguments, InterpValue& result)
{
    SetRepeated(result, CountArgument(arguments, 0), ' ');
}

void FnChr(const Arguments& arguments, InterpValue& result)
{
    // The limits apply to the number before it is made whole, so 255.4 is refused.
    if (Require(arguments.Number(0) >= 0 && arguments.Number(0) <= 255, kOutOfBounds))
        SetRepeated(result, 1, static_cast<char16_t>(arguments.Whole(0)));
}

// BYTE(text, position)
void FnByte(const Arguments& arguments, InterpValue& result)
{
    const int64_t position = arguments.Whole(1);
    // The position stays signed, so zero and negatives are caught before they can become an index.
    // The value returned is a whole 16-bit unit, which may exceed 255.
    if (position < 1 || position > std::ssize(arguments.Text(0)))
        SetInterpreterError("BYTE: byte " + std::to_string(position) + " is outside the string");
    else
        SetValueFloat(result, arguments.Text(0)[position - 1]);
}

// FIELD$(text, n, delimiters [, quotes])
void FnField(const Arguments& arguments, InterpValue& result)
{
    // With no quotes given the set is empty, no character matches it, and each delimiter splits.
    const std::u16string_view quotes = arguments.size() > 3 ? arguments.Text(3) : u"";
    SetValueString(result, GetTextField(arguments.Text(0), arguments.Whole(1), arguments.Text(2), quotes));
}

// TRIM$(text [, characters [, "L" | "R" | "B"]])
void FnTrim(const Arguments& arguments, InterpValue& result)
{
    const std::u16string_view characters = arguments.size() > 1 ? arguments.Text(1) : u" ";
    // Without a third argument only the left end is trimmed.
    const char16_t side = arguments.size() > 2 ? TrimSide(arguments[2]) : u'L';
    SetValueString(result, TrimCharacters(arguments.Text(0), characters, side));
}

// INSTR([start,] text, wanted) or INSTR([start,] text, pattern, size_variable)
void FnInstr(const Arguments& arguments, InterpValue& result)
{
    // Three arguments fit both forms, so the type of the first decides: a string means text,
    // pattern and size variable, anything else means a start comes first. Four arguments include a
    // start in any case.
    const bool has_start = arguments.size() == 4 || (arguments.size() == 3 && !arguments[0].IsString());
    const size_t first = has_start ? 1 : 0;
    if ((has_start && !ExpectNumberValue(arguments[0])) || !ExpectStringValue(arguments[first]) ||
        !ExpectStringValue(arguments[first + 1]))
        return;

    // A start of 0 or less searches from the first character. The upper limit matters for the
    // cast, since kNotFound would turn into -1.
    const auto start =
        static_cast<int64_t>(has_start ? std::clamp<size_t>(CountArgument(arguments, 0), 1, kMaxAllocationBytes) : 1);
    const std::u16string_view text = arguments.Text(first);
    const std::u16string_view wanted = arguments.Text(first + 1);
    // The argument after `wanted` is what selects the pattern search; without it the text is
    // compared literally.
    const int64_t position = arguments.size() > first + 2 ? FindPattern(text, wanted, start, arguments.last_variable)
                                                          : FindText(text, wanted, start);
    SetValueFloat(result, static_cast<double>(position));
}

// STR$(x [, width [, decimals [, pad]]])
void FnStr(const Arguments& arguments, InterpValue& result)
{
    if (arguments.size() == 1)
        return SetValueString(result, FormatValueNumber(arguments[0]));
    // Absent decimals stay distinct from a request for 0 decimals.
    const std::optional<int64_t> decimals = arguments.size() > 2 ? std::optional(arguments.Whole(2)) : std::nullopt;
    const char16_t pad = arguments.size() > 3 && !arguments.Text(3).empty() ? arguments.Text(3).front() : u' ';
    SetValueString(result, FormatStrNumber(arguments.Number(0), arguments.Whole(1), decimals, pad));
}

// FORMAT$(x [, format])
void FnFormat(const Arguments& arguments, InterpValue& result)
{
    SetValueString(result, FormatWithFormat(arguments.Number(0), arguments.size() > 1 ? arguments.Text(1) : u"%g"));
}

// BASE$(base, value [, width])
void FnBase(const Arguments& arguments, InterpValue& result)
{
    const int64_t base = arguments.Whole(0);
    // Ten digits and 26 letters make 36 the highest base. The check also comes before the cast to
    // int, which could cut a larger number.
    if (Require(base >= 2 && base <= 36, "BASE$: the base must be 2 to 36"))
        SetDigits(result, arguments.Exact(1), static_cast<int>(base), arguments, 2);
}

void FnHex(const Arguments& arguments, InterpValue& result)
{
    SetDigits(result, ValueToInteger(arguments[0]), 16, arguments, 1);
}

void FnBin(const Arguments& arguments, InterpValue& result)
{
    SetDigits(result, ValueToInteger(arguments[0]), 2, arguments, 1);
}

void FnOct(const Arguments& arguments, InterpValue& result)
{
    SetDigits(result, ValueToInteger(arguments[0]), 8, arguments, 1);
}

void FnInkey(const Arguments&, InterpValue& result)
{
    // The key is read before it is erased. Both steps accept an empty buffer, so with no key
    // waiting the result is "" and the call returns at once.
    SetValueString(result, std::u16string_view(g_KeyBuffer).substr(0, 1));
    g_KeyBuffer.erase(0, 1);
}

void FnPos(const Arguments&, InterpValue& result)
{
    // Counts from 1, so an empty pending line gives 1.
    SetValueFloat(result, static_cast<double>(g_ConsolePendingText.size() + 1));
}

void FnTab(const Arguments&, InterpValue&)
{
    SetInterpreterError("TAB() can only be used in PRINT");
}

} // namespace host
