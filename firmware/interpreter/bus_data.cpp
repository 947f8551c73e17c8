/*
 * Moves 32-bit words between a bus transfer and the variables of a statement. For sending, a lone
 * argument is first tried as a whole array or string, and otherwise each argument is evaluated as
 * a number. For receiving, GetCommsRxDest settles and checks the place before the transfer, and
 * PutCommsRxData later fills it without checking again, so the destination must come from the
 * former and be used within the same statement.
 */
#include "firmware/interpreter/bus_data.h"

#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/name_index.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/interpreter/variables.h"

#include <algorithm>

namespace fw {

namespace {

using Kind = CommsDestination::Kind;

// The variable that the argument names by itself, without subscripts to evaluate; else none.
Variable FindPlainVariable(Text text)
{
    if (!StartsName(*text) || *SkipSpaces(skipvar(text)) != 0)
        return {};
    const bool has_brackets = TextView(text).find('(') != std::string_view::npos;
    // Brackets pass only when empty and when the name is not a FUNCTION's, since a call has to go
    // to the evaluator.
    if (has_brackets && (!CheckEmpty(text) || NameFind(NameAt(text), KindBit(NameKind::Function))))
        return {};
    return FindVariable(text, kMayBeAbsent | kWholeArray);
}

// False when the variable is a single number, which counts as a list of one.
bool ReadBlock(const Variable& source, int count, uint32_t* words)
{
    if (source.whole_array && source.is_member)
        StandardError(Err::MemberArray);
    if (source.IsString() && source.data) {
        // A longer string is accepted and only its first `count` characters are sent, one per
        // word: "ABCD" with a count of 3 sends 65, 66, 67.
        if (source.String()[0] < count)
            StandardError(Err::InsufficientData);
        std::copy_n(source.String() + 1, count, words);
        return true;
    }
    if (!source.whole_array || !source.IsNumber())
        return false;
    if (source.slot->ElementCount() < count)
        StandardError(Err::InsufficientData);
    // Elements are read in storage order from the first, and an integer keeps its low 32 bits.
    for (int i = 0; i < count; ++i)
        words[i] = source.IsFloat() ? FloatToInt32((&source.Float())[i]) : (&source.Integer())[i];
    return true;
}

// A destination as it was found. A scalar lives in its slot, which a variable made after an ERASE may take over, so
// the name tells them apart.
struct FoundTarget {
    Variable variable;
    char name[kSlotNameSize];

    FoundTarget() = default;
    explicit FoundTarget(const Variable& found) : variable(found)
    {
        std::copy_n(found.slot->name, kSlotNameSize, name);
    }

    void RequireStillHeld() const
    {
        // The name is compared only if g_RetiredStorage has changed since the variable was found.
        variable.RequireStillHeld();
        if (variable.found_at != g_RetiredStorage && !std::equal(name, name + kSlotNameSize, variable.slot->name))
            error("The variable no longer exists");
    }
};

CommsDestination ListDestination(const Arguments& args, int first, int count)
{
    if (args.size() - first != count)
        StandardError(Err::ArgumentCount);
    // Both arrays are temporary memory, because error() may leave this frame and the returned
    // destination still points at `targets`.
    auto* const found = GetTempArray<FoundTarget>(count);
    for (int i = 0; i < count; ++i) {
        found[i] = FoundTarget(FindWritable(args[first + i], kTypeNumber, kWholeArray));
        if (found[i].variable.whole_array)
            StandardError(Err::InvalidVariable);
    }
    // The subscripts of a later variable may call a FUNCTION that erases an earlier one.
    auto* const targets = GetTempArray<CommsDestination::Target>(count);
    // Addresses are taken only after the last lookup, when no further subscript can run code that
    // frees one.
    for (int i = 0; i < count; ++i) {
        found[i].RequireStillHeld();
        targets[i] = {found[i].variable.data, found[i].variable.IsInteger()};
    }
    return {.kind = Kind::Variables, .count = count, .targets = targets};
}

CommsDestination StringDestination(const Variable& variable, int count)
{
    // `size` is the longest string the variable can hold, so the length byte written below always
    // fits.
    if (count < 1 || count > variable.size)
        StandardError(Err::NumberOutOfBounds);
    // An element of a string array is refused as well as the whole array.
    if (variable.slot->IsArray() && !variable.is_member)
        StandardError(Err::InvalidVariable);
    variable.String()[0] = static_cast<uint8_t>(count);
    return {.kind = Kind::StringBytes, .count = count, .data = variable.String() + 1};
}

CommsDestination NumberDestination(const Variable& variable, int count)
{
    // A scalar or element takes exactly one word. An array of several dimensions is refused, even
    // when a single element of it is named.
    if ((variable.slot->Rank() > 1 && !variable.is_member) || (!variable.whole_array && count != 1))
        StandardError(Err::InvalidVariable);
    if (variable.whole_array && variable.slot->ElementCount() < count)
        StandardError(Err::InsufficientArraySpace);
    return {.kind = variable.IsFloat() ? Kind::Floats : Kind::Integers, .count = count, .data = variable.data};
}

void StoreWord(void* place, bool is_integer, uint32_t word)
{
    // The word is unsigned, so 0xFFFFFFFF is stored as 4294967295 and not -1, in either type.
    if (is_integer)
        *static_cast<int64_t*>(place) = word;
    else
        *static_cast<double*>(place) = word;
}

} // namespace

void GetCommsTxData(const Arguments& args, int first, int count, uint32_t* words)
{
    const int given = args.size() - first;
    if (given == 1) {
        const Variable source = FindPlainVariable(args[first]);
        if (source && ReadBlock(source, count, words))
            return;
    }
    // A lone number also arrives here, and passes when `count` is 1.
    if (given != count)
        StandardError(Err::ArgumentCount);
    for (int i = 0; i < count; ++i)
        words[i] = static_cast<uint32_t>(args.Int(first + i));
}

CommsDestination GetCommsRxDest(const Arguments& args, int first, int count)
{
    if (args.size() - first != 1)
        return ListDestination(args, first, count);
    // A single variable takes this path even for one word, so a string can receive it as a
    // character.
    const Variable variable = FindWritable(args[first], kTypeNumber | kTypeString, kWholeArray);
    if (variable.whole_array && variable.is_member)
        StandardError(Err::MemberArray);
    return variable.IsString() ? StringDestination(variable, count) : NumberDestination(variable, count);
}

const uint32_t* PutCommsRxData(const CommsDestination& destination, const uint32_t* words)
{
    for (int i = 0; i < destination.count; ++i) {
        // A character keeps the low 8 bits: 0x141 is stored as 0x41. In the last branch the
        // int64_t pointer also steps through floats, as a double is 8 bytes too.
        if (destination.kind == Kind::StringBytes)
            static_cast<uint8_t*>(destination.data)[i] = static_cast<uint8_t>(words[i]);
        else if (destination.kind == Kind::Variables)
            StoreWord(destination.targets[i].data, destination.targets[i].is_integer, words[i]);
        else
            StoreWord(static_cast<int64_t*>(destination.data) + i, destination.kind == Kind::Integers, words[i]);
    }
    return words + destination.count;
}

} // namespace fw
