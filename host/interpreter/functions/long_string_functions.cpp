// The functions that read long strings, and BOUND. Each reads its own brackets and arguments.
#include "host/interpreter/functions/long_string_functions.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/variables/long_strings.h"
#include "host/interpreter/core/variables/variables.h"
#include "host/interpreter/functions/json.h"
#include "host/interpreter/functions/patterns.h"
#include "host/interpreter/storage/open_files.h"

#include <algorithm>

namespace host {
namespace {

// "(" and the long string's text. Nothing after an error.
std::optional<std::u16string> OpenLongString()
{
    if (!ExpectText("(", "Expected ("))
        return {};
    const ArrayRef array = CheckLongStringArray();
    if (!array)
        return {};
    return GetLongStringText(array);
}

// Skips the bracket when an error is pending, so the functions can call it on their failure paths
// too.
void Close()
{
    if (!ErrorPending())
        ReadText(")", "Expected )");
}

// The 0 returned for a missing comma is no valid answer by itself; callers check ErrorPending
// before using the number.
int64_t NumberArgument(std::string_view usage)
{
    return ExpectText(",", usage) ? EvalInteger() : 0;
}

} // namespace

void FnBound(InterpValue& result)
{
    if (!ExpectText("(", "Expected ("))
        return;
    const ArrayRef array = ScanArrayArgument();
    if (!array)
        return;
    int64_t dimension = 1;
    // The dimension is optional and stays 1 when left out.
    ScanOptionalCommaInt(dimension);
    if (ErrorPending())
        return;
    const ArrayShape shape = array.Shape();
    // Dimension 0 asks for the lowest index, which is the OPTION BASE setting and not a property
    // of the array.
    if (dimension == 0)
        SetValueFloat(result, g_InterpOptions.base);
    else if (dimension == 1)
        SetValueFloat(result, static_cast<double>(shape.d1));
    else if (dimension == 2 && shape.dims == 2)
        SetValueFloat(result, static_cast<double>(shape.d2));
    else
        SetInterpreterError(array.Name() + "() has no dimension " + std::to_string(dimension));
    Close();
}

// Counts characters, one for each stored byte, so an empty long string gives 0.
void FnLlen(InterpValue& result)
{
    if (const std::optional<std::u16string> text = OpenLongString())
        SetValueFloat(result, static_cast<double>(text->size()));
    Close();
}

void FnLgetbyte(InterpValue& result)
{
    const std::optional<std::u16string> text = OpenLongString();
    const int64_t byte = text ? NumberArgument("Use LGETBYTE(array%(), n)") : 0;
    // Turns the index into a position from 1 under either base: with base 0, byte 0 is position 1;
    // with base 1, byte 1 is position 1.
    const int64_t position = byte - g_InterpOptions.base + 1;
    // The text is tested first because Require dereferences it. Byte 5 of a 5 byte string is
    // refused with base 0 (position 6) and accepted with base 1.
    if (text && !ErrorPending() &&
        Require(position >= 1 && position <= std::ssize(*text),
                "LGETBYTE: byte " + std::to_string(byte) + " is outside the long string"))
        SetValueFloat(result, (*text)[static_cast<size_t>(position - 1)]);
    Close();
}

void FnLgetstr(InterpValue& result)
{
    constexpr std::string_view kUsage = "Use LGETSTR$(array%(), start, length)";
    const std::optional<std::u16string> text = OpenLongString();
    const int64_t start = text ? NumberArgument(kUsage) : 0;
    const int64_t length = ErrorPending() ? 0 : NumberArgument(kUsage);
    // Unlike LGETBYTE, start counts from 1 whatever the base. A start past the end gives an empty
    // string, and a length past the end is cut: start 4, length 10 of "HELLO" gives "LO".
    if (text && !ErrorPending() &&
        Require(start >= 1 && length >= 0 && length <= 255, "LGETSTR$: start must be 1 or more and length 0 to 255"))
        SetValueString(result, start > std::ssize(*text)
                                   ? std::u16string_view()
                                   : std::u16string_view(*text).substr(static_cast<size_t>(start - 1),
                                                                       static_cast<size_t>(length)));
    Close();
}

// LINSTR(array%(), search$ [, start [, size]]): with `size`, the search is a regular expression and `size` gets the
// match's length.
void FnLinstr(InterpValue& result)
{
    const std::optional<std::u16string> text = OpenLongString();
    if (!text || !ExpectText(",", "Use LINSTR(array%(), search$ [, start])"))
        return;
    const std::u16string search = EvalString();
    int64_t start = 1;
    ScanOptionalCommaInt(start);
    start = std::max<int64_t>(start, 1); // a start before the first character searches from it
    // Stays unset unless a fourth argument is present, and that decides below between a regular
    // expression and a plain search.
    VariableRef size;
    if (!ErrorPending() && AcceptText(","))
        size = ScanVariableForWrite();
    if (ErrorPending())
        return;
    if (size) {
        // The length goes to the variable as any assignment would put it there, with that assignment's refusals.
        const PatternMatch match = RegexSearch(*text, search, start);
        AssignVariable(size, FloatValue(static_cast<double>(match.length)));
        SetValueFloat(result, static_cast<double>(match.position));
    } else if (!search.empty() && start <= std::ssize(*text)) {
        // find counts from 0 and the function from 1: a start of 1 searches from index 0, a hit at
        // index 4 is returned as 5, and 0 means not found.
        const size_t at = text->find(search, static_cast<size_t>(start - 1));
        SetValueFloat(result, at == std::u16string::npos ? 0 : static_cast<double>(at + 1));
    }
    Close();
}

void FnLcompare(InterpValue& result)
{
    const std::optional<std::u16string> first = OpenLongString();
    if (!first || !ExpectText(",", "Use LCOMPARE(a%(), b%())"))
        return;
    const ArrayRef other = CheckLongStringArray();
    if (!other)
        return;
    // Compares character codes from the left, case included; if one string begins the other, the
    // shorter is less, so "AB" against "ABC" gives -1.
    const int order = first->compare(GetLongStringText(other));
    // compare promises only a sign, so it is reduced to -1, 0 or 1.
    SetValueFloat(result, order < 0 ? -1 : order > 0 ? 1 : 0);
    Close();
}

// LINPUT(array%(), fnbr, nbr) appends up to nbr bytes of the file.
void FnLinput(InterpValue& result)
{
    constexpr std::string_view kUsage = "Use LINPUT(array%(), fnbr, nbr)";
    if (!ExpectText("(", "Expected ("))
        return;
    const ArrayRef array = CheckLongStringArray();
    if (!array || !ExpectText(",", kUsage))
        return;
    const int file = ParseOpenFileNumber();
    if (ErrorPending() || !ExpectText(",", kUsage))
        return;
    const int64_t count = EvalInteger();
    if (ErrorPending())
        return;
    OpenChannel& channel = g_OpenFiles[file];
    if (!Require(channel.kind == ChannelKind::File, "LINPUT only works with files"))
        return;
    // The bytes asked for are taken from the file, but no more of them are held than the long string has room for:
    // those would only be refused when stored.
    const uint64_t size = channel.file.Size();
    // The sizes are unsigned; the comparison keeps a position past the end of the file from
    // wrapping to a huge count.
    const int64_t left = size > channel.position ? static_cast<int64_t>(size - channel.position) : 0;
    // A negative count takes nothing, and a count past the end takes what is left.
    const int64_t taken = std::clamp<int64_t>(count, 0, left);
    // One byte over the capacity is enough for the store to see that the text is too long. With
    // room for 100 and 1000 bytes taken, 101 are read.
    std::string bytes(static_cast<size_t>(std::min(taken, LongStringCapacity(array) + 1)), '\0');
    // A failed read counts as zero bytes, so nothing is appended and the position stays where it
    // was.
    const size_t read = channel.file.ReadAt(channel.position, bytes.data(), bytes.size()).value_or(0);
    const bool whole = read == bytes.size();
    bytes.resize(read);
    // After a complete read the position moves by all the bytes taken, including those not held
    // (1000 in the case above). After a short read it moves only past what arrived.
    channel.position += whole ? static_cast<uint64_t>(taken) : read;
    std::u16string text = GetLongStringText(array);
    // The step through uint8_t matters where char is signed: byte 0xFF would otherwise become
    // character 0xFFFF.
    for (const char byte : bytes)
        text += static_cast<char16_t>(static_cast<uint8_t>(byte));
    StoreLongString(array, text);
    // The result is the number of bytes appended by this call, not the new length, and is set only
    // if the store succeeded.
    if (!ErrorPending())
        SetValueFloat(result, static_cast<double>(bytes.size()));
    Close();
}

void FnJson(InterpValue& result)
{
    const std::optional<std::u16string> text = OpenLongString();
    if (!text || !ExpectText(",", "Use JSON$(array%(), item$)"))
        return;
    const std::u16string path = EvalString();
    // The path is evaluated after the text has been copied, and the lookup is skipped if that
    // evaluation failed.
    if (!ErrorPending())
        SetValueString(result, JsonPathValue(*text, path));
    Close();
}

} // namespace host
