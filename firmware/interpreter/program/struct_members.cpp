// Following a reference such as a.b(3).c to its bytes.

#include <string_view>

#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/program/type_table.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/interpreter/variables.h"

namespace fw {
namespace {

constexpr int kMaxNesting = 8;

// From the opening bracket: the element of a member array that the subscripts name. Moves `p` behind them.
int ReadElementIndex(const TypeMember& member, Text& p)
{
    if (member.rank == 0)
        error("Not an array member");
    // The first subscript varies fastest. For b(3, 4) with option base 0, b(2, 1) gives 2 + 1 * 4
    // = 6, since the first dimension has four elements.
    int index = 0;
    int stride = 1;
    int dimension = 0;
    do {
        // Tested before the bound is read, so that a subscript too many does not reach past the
        // member's own bounds. Too few are caught after the bracket.
        if (dimension == member.rank)
            error("Wrong number of dimensions");
        const int64_t subscript = evaluate(++p, kTypeInteger).i;
        const int bound = member.bounds[dimension++];
        if (subscript < g_OptionBase || subscript > bound)
            error("Index out of bounds");
        index += (subscript - g_OptionBase) * stride;
        stride *= bound + 1 - g_OptionBase;
    } while (*p == ',');
    if (*p++ != ')')
        error("Expected closing bracket");
    if (dimension != member.rank)
        error("Wrong number of dimensions");
    return index;
}

// From a dot: the names behind it, up to the next bracket.
std::string_view ReadPath(Text& p)
{
    const std::string_view path = NameAt(++p);
    p = SkipName(p);
    if (IsTypeSuffix(*p))
        ++p;
    return path;
}

} // namespace

// Each round resolves one name and adds its offset. For a.b(3).c, `path` brings b, the bracket is
// read at `p`, and the next round finds the path empty and reads c from the text. Names joined by
// dots are taken off the front of `path` one at a time.
MemberReference ResolveStructMember(uint8_t* element, int type_index, std::string_view path, Text& p)
{
    int offset = 0;
    for (int level = 0; level < kMaxNesting; ++level) {
        if (path.empty() && *p == '.')
            path = ReadPath(p);
        const size_t dot = path.find('.');
        const TypeMember* member = FindStructMember(type_index, path.substr(0, dot));
        if (!member)
            error("Unknown structure member");
        offset += member->offset;

        bool goes_on = dot != path.npos;
        path = goes_on ? path.substr(dot + 1) : std::string_view();
        // A bracket can belong just to the last name in `path`, so names before it are not tested
        // for one.
        const bool indexed = !goes_on && *SkipSpaces(p) == '(';
        if (indexed) {
            p = SkipSpaces(p);
            offset += ReadElementIndex(*member, p) * member->ElementSize();
        }
        goes_on = goes_on || *p == '.';

        if (goes_on && member->type != kTypeStruct)
            error("Not a nested structure");
        if (member->rank > 0 && !indexed)
            error(goes_on ? "Array of nested structures requires index" : "Array member requires index");
        if (!goes_on)
            return {element + offset, member->type, member->size, offset};
        // For a nested structure `size` holds the index of its type, not a number of bytes. The
        // returned reference carries it in the same way.
        type_index = member->size;
    }
    error("Structure nesting too deep (max %)", kMaxNesting);
}

} // namespace fw
