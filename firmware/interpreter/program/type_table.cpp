// Reading TYPE blocks into the table, and looking names up in it.

#include "firmware/interpreter/program/type_table.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "common/basic/struct_layout.h"
#include "common/text/ascii.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program/line_index.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/interpreter/variables.h"

namespace fw {
namespace {

constexpr const char* kInvalidMember = "Invalid member definition in TYPE";
constexpr int kMaxMemberBound = INT16_MAX;
constexpr int64_t kMaxTypeSize = 1 << 24; // more than any board's memory, and far from overflowing an int

// Names are stored in capitals and cut to the field. The zeros behind a shorter name mark its end
// for View.
TypeName MakeTypeName(std::string_view name)
{
    TypeName result{};
    std::ranges::transform(name.substr(0, sizeof result.characters), result.characters, common::ToUpper<char>);
    return result;
}

// The name looked up is cut like the stored one, so names that agree in as many characters as the
// field holds count as the same.
bool SameName(const TypeName& stored, std::string_view name)
{
    return common::EqualsIgnoringCase(stored.View(), name.substr(0, sizeof stored.characters));
}

// The decimal literal at `p`, or `limit` + 1 for a larger one.
int ReadDecimal(Text& p, int limit)
{
    int number = 0;
    // Holding the value at `limit` + 1 prevents overflow and still shows that the literal was too
    // large: with a limit of 32767, 99999 ends as 32768.
    for (; common::IsDigit(*p); ++p)
        number = std::min(number * 10 + (*p - '0'), limit + 1);
    p = SkipSpaces(p);
    return number;
}

// From the opening bracket. Returns the elements to make room for, or 0 for a faulty list.
int64_t ParseMemberBounds(Text& p, TypeMember& member)
{
    int64_t count = 1;
    do {
        p = SkipSpaces(p + 1);
        if (!common::IsDigit(*p) || member.rank == kMaxDimensions)
            return 0;
        const int bound = ReadDecimal(p, kMaxMemberBound);
        // Room is made from element 0 whatever the option base is: (3, 4) takes 4 * 5 = 20
        // elements. Testing the product after every dimension keeps it far inside 64 bits.
        count *= bound + 1;
        if (bound > kMaxMemberBound || count > kMaxTypeSize)
            return 0;
        member.bounds[member.rank++] = bound;
    } while (*p == ',');
    if (*p != ')')
        return 0;
    p = SkipSpaces(p + 1);
    return count;
}

// Reads the word behind AS and gives the member its place. False for an unknown type.
bool PlaceMember(Text p, int64_t count, TypeMember& member, common::StructLayout& layout)
{
    // The built-in words are tried first, so a TYPE of the same name cannot be used for a member.
    // A nested TYPE must be complete before this one, as g_structcnt does not include a type whose
    // block is still being read; so a TYPE cannot contain itself.
    const bool integer = checkstring(p, "INTEGER") || checkstring(p, "INT");
    if (integer || checkstring(p, "FLOAT")) {
        member.type = integer ? kTypeInteger : kTypeFloat;
        member.size = common::StructLayout::kNumberSize;
        member.offset = layout.AddNumber(count);
    } else if (const Text rest = checkstring(p, "STRING")) {
        Text length = checkstring(rest, "LENGTH");
        member.type = kTypeString;
        // LENGTH 0, or LENGTH without digits, becomes 1, and a length over the maximum becomes the
        // maximum; neither is a fault.
        member.size =
            length ? std::clamp(ReadDecimal(length, kMaxStringLength), 1, kMaxStringLength) : kMaxStringLength;
        member.offset = layout.AddString(member.size, count);
    } else if (const int nested = FindStructType(NameAt(p)); nested >= 0) {
        member.type = kTypeStruct;
        member.size = nested;
        member.offset = layout.AddStruct(g_structtbl[nested].layout, count);
    } else {
        return false;
    }
    return true;
}

// member [(bound, ...)] AS type. Returns the message for a faulty one.
const char* ParseStructMember(Text p, TypeDefinition& type)
{
    if (type.member_count == kMaxTypeMembers)
        return "Too many members in TYPE";
    if (!StartsName(*p) || NameAt(p).size() > kSlotNameSize)
        return kInvalidMember;
    // The member is written in place but does not count until member_count grows at the end, after
    // every check has passed.
    TypeMember& member = type.members[type.member_count];
    member.name = MakeTypeName(NameAt(p));

    p = SkipSpaces(SkipName(p));
    const int64_t count = *p == '(' ? ParseMemberBounds(p, member) : 1;
    if (count == 0)
        return "Dimensions";

    // AS may stand in the text as a token or as plain letters, and both are accepted.
    p = *p == tokenAS ? SkipSpaces(p + 1) : checkstring(p, "AS");
    if (!p)
        return kInvalidMember;
    if (!PlaceMember(p, count, member, type.layout))
        return "Unknown type in TYPE definition";
    if (type.layout.Size() > kMaxTypeSize)
        return "Dimensions";
    ++type.member_count;
    return nullptr;
}

const char* ParseTypeBody(StatementWalker& walker, TypeDefinition& type)
{
    // Next is used here rather than NextCommand, because a member definition is a statement
    // without a command and shows up as kNoCommand.
    while (walker.Next()) {
        const int command = walker.command();
        if (command == cmdEND_TYPE)
            return type.member_count == 0 ? "TYPE has no members" : nullptr;
        if (command == cmdTYPE)
            return "Nested TYPE not allowed";
        if (command == cmdREM || AtStatementEnd(walker.statement()))
            continue;
        if (command != kNoCommand)
            return "Invalid statement inside TYPE block";
        if (const char* message = ParseStructMember(walker.statement(), type))
            return message;
    }
    return "No matching END TYPE";
}

const char* ParseType(StatementWalker& walker)
{
    if (!StartsName(*walker.arguments()))
        return "Invalid TYPE name";
    const std::string_view name = NameAt(walker.arguments());
    if (FindStructType(name) >= 0)
        return "TYPE already defined";
    if (g_structcnt == kMaxTypes)
        return "Too many structure types";

    // Clearing the entry removes what a faulty or forgotten type left there; ParseMemberBounds
    // relies on `rank` starting at 0. The type becomes visible to searches when g_structcnt grows,
    // after its whole body was accepted.
    TypeDefinition& type = g_structtbl[g_structcnt] = {};
    type.name = MakeTypeName(name);
    const char* message = ParseTypeBody(walker, type);
    if (!message)
        ++g_structcnt;
    return message;
}

} // namespace

TypeDefinition g_structtbl[kMaxTypes];
int g_structcnt = 0;

std::string_view TypeName::View() const
{
    // A name that fills the field has no zero behind it; the search then ends at the end of the
    // array, and the view covers all of it.
    return {characters, std::ranges::find(characters, '\0')};
}

int TypeMember::ElementSize() const
{
    // `size` is the index of the type for a structure and the greatest length for a string, which
    // takes one byte more: LENGTH 10 occupies 11 bytes.
    if (type == kTypeStruct)
        return g_structtbl[size].Size();
    return type == kTypeString ? size + 1 : size;
}

int TypeMember::ElementCount() const
{
    int count = 1;
    // Unlike the room made in ParseMemberBounds, this follows the option base: (3, 4) counts 20
    // elements with base 0 and 12 with base 1.
    for (const int bound : std::span(bounds, rank))
        count *= bound + 1 - g_OptionBase;
    return count;
}

const TypeDefinition& StructType(int index)
{
    // FindStructMember comes through here as well, so a bad type index ends in this error and not
    // in a read outside the table.
    if (index < 0 || index >= g_structcnt)
        error("Invalid structure type index");
    return g_structtbl[index];
}

int FindStructType(std::string_view name)
{
    for (int index = 0; index < g_structcnt; ++index) {
        if (SameName(g_structtbl[index].name, name))
            return index;
    }
    return -1;
}

int FindStructType(Text text)
{
    return g_structcnt > 0 && StartsName(*text) ? FindStructType(NameAt(text)) : -1;
}

const TypeMember* FindStructMember(int type_index, std::string_view name)
{
    for (const TypeMember& member : StructType(type_index)) {
        if (SameName(member.name, name))
            return &member;
    }
    return nullptr;
}

ProgramFault DefineType(StatementWalker& walker)
{
    // Parsing moves the walker, so the position is taken afterwards: a faulty member is reported
    // at its own statement, not at the TYPE that opened the block.
    const char* message = ParseType(walker);
    return {message, walker.statement()};
}

void StructTableForget()
{
    // The entries keep their contents, but searches stop at the count, and ParseType clears an
    // entry before using it again.
    g_structcnt = 0;
    g_StructArg = -1;
}

} // namespace fw
