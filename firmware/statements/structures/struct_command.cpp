// STRUCT subcommand arguments: whole structures and structure arrays copied, sorted, cleared, swapped, saved, loaded,
// printed, and one member of every element taken out or put in.
#include <cstdio>
#include <cstring>

#include "common/text/ascii.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/statements/structures/struct_arguments.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/system/console/console.h"

namespace fw {
namespace {

constexpr const char* kExpectedStructure = "Expected a structure variable";

// Returns the text just behind the comma, or raises the caller's message. Leading spaces are
// skipped before the comma but not after it.
Text AfterComma(Text text, const char* message)
{
    text = SkipSpaces(text);
    if (*text != ',')
        error(message);
    return text + 1;
}

void RequireSameType(const StructReference& a, const StructReference& b)
{
    // Types are compared by their index in the type table, so two TYPEs with identical members
    // still do not match.
    if (a.type != b.type)
        error("Structure types must match");
}

// STRUCT COPY source TO destination
void Copy(Text text)
{
    const StructReference source = FindWholeStructure(text, "Source must be a structure variable",
                                                      "Cannot copy structure member, use whole structure");
    const Text to = SkipSpaces(source.variable.end);
    if (*to != tokenTO)
        error("Expected TO");
    const StructReference destination = FindWholeStructure(to + 1, "Destination must be a structure variable",
                                                           "Cannot copy to structure member, use whole structure");
    RequireSameType(source, destination);
    // a() goes with b(), and a(2) goes with b(5) or a single structure. Mixing the two forms is
    // refused even when the array has just one element.
    if (source.variable.whole_array != destination.variable.whole_array)
        error("Both source and destination must be arrays or both must be single structs");
    // A larger destination is allowed: copying 3 elements into an array of 10 replaces the first 3
    // and leaves the other 7 alone.
    if (source.count > destination.count)
        StandardError(Err::DestinationTooSmall);
    // The two references may name the same storage, which memmove permits and memcpy does not.
    std::memmove(destination.first, source.first, static_cast<size_t>(source.count) * source.size);
}

// Ordering rules for one SORT, built once from the member type and the flags. Compare always works
// in ascending terms, and Before applies the direction.
struct SortOrder {
    int member_type;
    bool descending;
    bool ignore_case;
    bool empty_last; // empty strings count as greater than any other

    // Below 0 when a comes first in ascending order.
    int Compare(const uint8_t* a, const uint8_t* b) const
    {
        if (member_type == kTypeInteger) {
            const int64_t x = *reinterpret_cast<const int64_t*>(a), y = *reinterpret_cast<const int64_t*>(b);
            // Two comparisons instead of x - y, which could overflow for values far apart and
            // would not fit the int result.
            return (x > y) - (x < y);
        }
        if (member_type == kTypeFloat) {
            const double x = *reinterpret_cast<const double*>(a), y = *reinterpret_cast<const double*>(b);
            return (x > y) - (x < y);
        }
        // Applies only when exactly one of the strings is empty, which its length byte shows. If a
        // is empty and b is not, the result is 1, so a sorts behind b. Two empty strings go on to
        // the ordinary comparison.
        if (empty_last && (a[0] == 0) != (b[0] == 0))
            return a[0] == 0 ? 1 : -1;
        return CompareStrings(a, b, ignore_case);
    }

    bool Before(const uint8_t* a, const uint8_t* b) const
    {
        const int order = Compare(a, b);
        // Descending reverses the rule for empty strings as well: with both flags set, an empty
        // string gives order 1 and so comes first. Equal keys give false in both directions, which
        // ends the shifting in Sort.
        return descending ? order > 0 : order < 0;
    }
};

// STRUCT SORT array().member [, flags]: a Shell sort of whole elements by the member
void Sort(Text text)
{
    const StructReference array = FindStructure(text, "Expected a structure array");
    if (!array.IsArray())
        error("Expected a structure array");
    if (!array.member_type || !array.variable.whole_array)
        error("Expected structarray().membername syntax");
    if (array.member_type == kTypeStruct)
        error("Cannot sort by nested structure member");
    Text rest = SkipSpaces(array.variable.end);
    // The flags add up: 1 descending, 2 ignore case, 4 empty strings greatest. So 5 is descending
    // with empty strings in front. Without a comma nothing else may follow the member.
    const int flags = *rest == ',' ? getint(rest + 1, 0, 7) : 0;
    if (*rest != ',')
        checkend(rest);
    const SortOrder order = {array.member_type, (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0};

    // Room for one whole element, since shifting overwrites the slot that the element came from.
    auto* lifted = GetTempArray<uint8_t>(array.size);
    // For 10 elements the gaps are 5, 2 and 1. The last pass, with gap 1, is a plain insertion
    // sort that finishes the order. An array of one element starts at gap 0 and is left as it is.
    // Elements with equal keys may change their relative order.
    for (int gap = array.count / 2; gap > 0; gap /= 2) {
        // Checked between passes, when no element is lifted out. Stopping here leaves the array
        // partly sorted but with every element present.
        CheckAbort();
        for (int i = gap; i < array.count; ++i) {
            std::memcpy(lifted, array.Element(i), array.size);
            int j = i;
            // The lifted copy is compared, not Element(i), which the first shift overwrites. The
            // test j >= gap comes first, so Member is not asked for a negative index.
            for (; j >= gap && order.Before(lifted + array.member_offset, array.Member(j - gap)); j -= gap)
                std::memcpy(array.Element(j), array.Element(j - gap), array.size);
            std::memcpy(array.Element(j), lifted, array.size);
        }
    }
}

// STRUCT CLEAR variable
void Clear(Text text)
{
    const StructReference target =
        FindWholeStructure(text, kExpectedStructure, "Cannot clear a structure member, use whole structure");
    // All bytes zero means numbers of 0 and strings of length 0, in nested structures too. With
    // empty brackets every element is cleared, otherwise only the one named.
    std::memset(target.first, 0, static_cast<size_t>(target.count) * target.size);
}

// STRUCT SWAP first, second
void Swap(Text text)
{
    constexpr const char* kMember = "Cannot swap structure member, use whole structure";
    const StructReference first = FindWholeStructure(text, "First argument must be a structure variable", kMember);
    const StructReference second = FindWholeStructure(AfterComma(first.variable.end, "Expected comma"),
                                                      "Second argument must be a structure variable", kMember);
    // Equal types also mean equal sizes, so first.size serves for all three copies below.
    RequireSameType(first, second);
    auto* held = GetTempArray<uint8_t>(first.size);
    std::memcpy(held, first.first, first.size);
    std::memmove(first.first, second.first, first.size);
    std::memcpy(second.first, held, first.size);
}

// #n, for SAVE and LOAD: the text behind the comma
Text DiskFileNumber(Text text, int& fnbr)
{
    text = SkipSpaces(text);
    if (*text != '#')
        error("Expected #filenumber");
    Text p = text + 1;
    // Clamped before it is narrowed: 4294967297 would otherwise wrap to 1 and pass as a valid
    // number, but it becomes INT32_MAX and fails the range check.
    fnbr = static_cast<int>(std::clamp<int64_t>(EvaluatePrefix(p, kTypeInteger).i, INT32_MIN, INT32_MAX));
    if (fnbr < 1 || fnbr > kMaxOpenFiles)
        error("Invalid file number");
    // Asked only once the number is in range. A number open as a COM port is refused next, because
    // SAVE and LOAD work on disk files only.
    if (!IsFileNumberInUse(fnbr))
        error("File not open");
    if (ComPortOf(fnbr) != 0)
        error("Not a disk file");
    return AfterComma(p, "Expected comma");
}

StructReference FileStructure(Text text, const char* member_message)
{
    // Must come before the lookup, so that a bare array name gets the message about brackets.
    RequireBracketsOnArray(text);
    return FindWholeStructure(text, kExpectedStructure, member_message);
}

// Every string member, at any depth, keeps a length that fits it, whatever a file held.
void ClampStringLengths(uint8_t* element, int type)
{
    // For a string member, size is the longest length; for a nested structure, it is the index of
    // its TYPE, which the recursion takes as its type.
    for (const TypeMember& member : g_structtbl[type]) {
        for (int i = 0; i < member.ElementCount(); ++i) {
            uint8_t* at = element + member.offset + static_cast<int64_t>(i) * member.ElementSize();
            // The first byte of a string is its length. In a member of at most 10 characters a
            // loaded 200 becomes 10; otherwise readers would run on into the members behind it.
            if (member.type == kTypeString)
                *at = std::min(*at, member.size);
            else if (member.type == kTypeStruct)
                ClampStringLengths(at, member.size);
        }
    }
}

// STRUCT SAVE #n, variable
void Save(Text text)
{
    int fnbr = 0;
    const StructReference source =
        FileStructure(DiskFileNumber(text, fnbr), "Cannot save a structure member, use whole structure");
    // The elements go out as raw bytes in memory layout, with no type name or count. LOAD
    // therefore has to name a structure of the same layout to get the same values back.
    FilePutData(source.first, fnbr, static_cast<uint32_t>(source.count) * source.size);
}

// STRUCT LOAD #n, variable
void Load(Text text)
{
    int fnbr = 0;
    const StructReference target =
        FileStructure(DiskFileNumber(text, fnbr), "Cannot load into a structure member, use whole structure");
    const uint32_t wanted = static_cast<uint32_t>(target.count) * target.size;
    const uint32_t got = FileGetData(fnbr, target.first, wanted);
    // Done before the check for a short file, because error leaves the command while the bytes
    // already read stay in the variable. Elements the file did not reach are checked too, which
    // does them no harm.
    for (int i = 0; i < target.count; ++i)
        ClampStringLengths(target.Element(i), target.type);
    if (got < wanted)
        error("Not enough data in the file");
}

void PrintValue(int type, const uint8_t* at)
{
    char text[kNumberTextSize + 4];
    if (type == kTypeInteger) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(*reinterpret_cast<const int64_t*>(at)));
    } else if (type == kTypeFloat) {
        FloatToStr(text, *reinterpret_cast<const double*>(at));
        // Drops a leading space. For " 1.5" strlen is 4, so the four bytes moved are "1.5" and its
        // terminator.
        if (text[0] == ' ')
            std::memmove(text, text + 1, std::strlen(text));
    } else {
        // The length byte sets the precision, since a stored string need not end in a zero byte.
        std::snprintf(text, sizeof text, "\"%.*s\"", at[0], reinterpret_cast<const char*>(at + 1));
    }
    KXPrintString(text);
}

void PrintLine(const char* format, std::string_view first, std::string_view second = {})
{
    char text[128];
    // Each name is passed as a length and pointer pair for %.*s, as a string_view is not zero
    // terminated. A format with only one name ignores the second pair. Output is cut at 127
    // characters.
    std::snprintf(text, sizeof text, format, static_cast<int>(first.size()), first.data(),
                  static_cast<int>(second.size()), second.data());
    KXPrintString(text);
}

// Prints one line for each member. nested is false for the structure the user named and true one
// level down, where the indent is wider and any further structures are mentioned but not opened.
void PrintMembers(const uint8_t* element, int type, bool nested)
{
    const char* indent = nested ? "    " : "  ";
    for (const TypeMember& member : g_structtbl[type]) {
        const uint8_t* at = element + member.offset;
        const std::string_view name = member.name.View();
        KXPrintString(indent);
        if (member.type == kTypeStruct && nested) {
            PrintLine(".%.*s = (nested struct - use deeper access)\r\n", name);
        } else if (member.type == kTypeStruct) {
            // size is the TYPE index of the nested structure, used for its name and again to print
            // its members.
            PrintLine(".%.*s = %.*s:\r\n", name, g_structtbl[member.size].name.View());
            PrintMembers(at, member.size, true);
        } else if (member.rank != 0) {
            PrintLine(".%.*s() = ", name);
            for (int i = 0; i < member.ElementCount(); ++i) {
                if (i)
                    KXPrintString(", ");
                PrintValue(member.type, at + static_cast<int64_t>(i) * member.ElementSize());
            }
            KXPrintString("\r\n");
        } else {
            PrintLine(".%.*s = ", name);
            PrintValue(member.type, at);
            KXPrintString("\r\n");
        }
    }
}

// STRUCT PRINT variable
void Print(Text text)
{
    const StructReference source =
        FindWholeStructure(text, kExpectedStructure, "Cannot print a structure member, use whole structure");
    const std::string_view name = source.Type().name.View();
    char line[96];
    if (!source.variable.whole_array) {
        PrintLine("%.*s:\r\n", name);
        PrintMembers(source.first, source.type, false);
        return;
    }
    std::snprintf(line, sizeof line, "%.*s array (%d elements):\r\n", static_cast<int>(name.size()), name.data(),
                  source.count);
    KXPrintString(line);
    for (int i = 0; i < source.count; ++i) {
        // Indexes are shown as the program writes them: with an option base of 1, the first
        // element prints as [1].
        std::snprintf(line, sizeof line, "[%d]:\r\n", i + g_OptionBase);
        KXPrintString(line);
        PrintMembers(source.Element(i), source.type, false);
    }
}

// A plain one-dimensional array for EXTRACT and INSERT.
Variable PlainArray(Text text, const char* structure, const char* not_array, const char* rank)
{
    const Variable array = FindVariable(text, kMustExist | kWholeArray);
    if (array.slot->ValueType() == kTypeStruct)
        error(structure);
    if (!array.slot->IsArray())
        error(not_array);
    if (array.slot->Rank() != 1)
        error(rank);
    return array;
}

int MemberBytes(const StructReference& column)
{
    // A string takes its length byte plus its longest length, so a length of 20 gives 21 bytes.
    // Integers and floats take 8. Nested structures do not reach this point, as FindMemberColumn
    // refuses them.
    return column.member_type == kTypeString ? column.member_size + 1 : 8;
}

// The checks that EXTRACT and INSERT share, with their own wording.
void RequireMatch(const StructReference& column, const Variable& array, const char* type_message,
                  const char* length_message, bool member_first)
{
    const int array_count = array.slot->ElementCount();
    // Counts must be equal, unlike in COPY. member_first puts the numbers in source, destination
    // order: a column of 10 and an array of 5 read as source=10, dest=5 for EXTRACT and source=5,
    // dest=10 for INSERT.
    if (column.count != array_count)
        error("Arrays must have the same size (source=%, dest=%)", member_first ? column.count : array_count,
              member_first ? array_count : column.count);
    if (column.member_type != array.slot->ValueType())
        error(type_message);
    // The copy loops use one byte count, taken from the member, for both sides. Different string
    // lengths would put every array element after the first in the wrong place.
    if (column.member_type == kTypeString && column.member_size != array.slot->size)
        error(length_message, member_first ? column.member_size : array.slot->size,
              member_first ? array.slot->size : column.member_size);
}

// STRUCT EXTRACT array().member, destination()
void Extract(Text text)
{
    const StructReference column = FindMemberColumn(text, "Cannot extract nested structure member");
    const Variable destination =
        PlainArray(AfterComma(column.variable.end, "Expected comma and destination array"),
                   "Destination must be a simple array, not a structure", "Destination must be an array",
                   "Destination must be a 1-dimensional array");
    if (destination.slot->IsConstant())
        StandardError(Err::CannotChangeConstant);
    RequireMatch(column, destination, "Type mismatch: structure member and destination array must have same type",
                 "String length mismatch: member length=%, array length=%", true);
    const int bytes = MemberBytes(column);
    // The member is read in steps of the whole structure, the array written in steps of its own
    // elements. For an 8 byte member at offset 8 in a 32 byte structure, i = 2 copies from byte 72
    // to byte 16.
    for (int i = 0; i < column.count; ++i)
        std::memcpy(destination.slot->value.p + static_cast<int64_t>(i) * bytes, column.Member(i), bytes);
}

// STRUCT INSERT source(), array().member
void Insert(Text text)
{
    const Variable source = PlainArray(text, "Source must be a simple array, not a structure",
                                       "Source must be an array", "Source must be a 1-dimensional array");
    const StructReference column = FindMemberColumn(AfterComma(source.end, "Expected comma after source array"),
                                                    "Cannot insert into nested structure member");
    RequireMatch(column, source, "Type mismatch: source array and structure member must have same type",
                 "String length mismatch: array length=%, member length=%", false);
    const int bytes = MemberBytes(column);
    // The reverse of the loop in Extract. Only the named member is written, so the other members
    // of each element keep their values.
    for (int i = 0; i < column.count; ++i)
        std::memcpy(column.Member(i), source.slot->value.p + static_cast<int64_t>(i) * bytes, bytes);
}

} // namespace

// STRUCT subcommand arguments
void cmd_struct()
{
    static constexpr Subcommand kForms[] = {
        {"COPY", Copy}, {"SORT", Sort},   {"CLEAR", Clear},     {"SWAP", Swap},     {"SAVE", Save},
        {"LOAD", Load}, {"PRINT", Print}, {"EXTRACT", Extract}, {"INSERT", Insert},
    };
    if (!TrySubcommand(cmdline, kForms))
        error("Unknown STRUCT subcommand");
}

} // namespace fw
