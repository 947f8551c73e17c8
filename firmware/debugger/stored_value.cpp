/*
 * Turns variable slots into plain descriptions of address, type and shape, and those descriptions
 * into text. Of() starts from a slot, Member() and Element() narrow the description to a part by
 * moving its data pointer, and Bytes() and Text() read what lies there at that moment. Nothing is
 * copied on the way, so a description holds good as long as the storage it points to.
 */
#include "firmware/debugger/stored_value.h"

#include "common/text/split.h"
#include "firmware/interpreter/calls/call_stack.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/number_text.h"
#include "firmware/interpreter/symbols.h"

#include <cstring>

namespace fw {
namespace {

template <class Number>
Number Read(const uint8_t* data)
{
    // Copied bytewise because a byte pointer promises neither the alignment nor the type of a
    // Number.
    Number number;
    std::memcpy(&number, data, sizeof number);
    return number;
}

} // namespace

StoredValue StoredValue::Of(VarSlot& slot)
{
    StoredValue value{static_cast<const uint8_t*>(slot.Data()), slot.ValueType(), slot.size, slot.ElementSize(),
                      slot.Rank()};
    for (int dimension = 0; dimension < value.rank; ++dimension)
        value.bounds[dimension] = slot.UpperBound(dimension);
    return value;
}

int StoredValue::ElementCount() const
{
    // With rank 0 the loop does not run, so a lone value counts as one element.
    int count = 1;
    for (int dimension = 0; dimension < rank; ++dimension)
        count *= Extent(dimension);
    return count;
}

StoredValue StoredValue::Element(int position) const
{
    // The rank is left at 0, so the result is a lone value. The position is not checked here and
    // must be below ElementCount().
    return {data + position * element_size, type, struct_type, element_size};
}

StoredValue StoredValue::Member(const TypeMember& member) const
{
    StoredValue value{data + member.offset, member.type & kValueTypeMask, member.size, member.ElementSize(),
                      member.rank};
    std::copy_n(member.bounds, member.rank, value.bounds);
    return value;
}

std::string StoredValue::BoundsText() const
{
    std::string text;
    for (int dimension = 0; dimension < rank; ++dimension)
        text += (dimension == 0 ? "(" : ", ") + std::to_string(bounds[dimension]);
    return text + ")";
}

std::string StoredValue::IndicesText(int position) const
{
    // With an option base of 0 and bounds (3, 4) the extents are 4 and 5: position 6 gives 6 % 4 =
    // 2, then 6 / 4 = 1, hence "(2,1)".
    std::string text;
    for (int dimension = 0; dimension < rank; position /= Extent(dimension++))
        text += (dimension == 0 ? "(" : ",") + std::to_string(position % Extent(dimension) + g_OptionBase);
    return text + ")";
}

std::string_view StoredValue::Bytes() const
{
    // A string starts with its length byte, so it takes up to 256 bytes; both kinds of number take
    // eight.
    return {reinterpret_cast<const char*>(data), type == kTypeString ? size_t{1} + data[0] : sizeof(int64_t)};
}

std::string StoredValue::Text() const
{
    char number[kNumberTextSize];
    if (type == kTypeInteger)
        return IntToStr(number, Read<int64_t>(data));
    if (type == kTypeFloat)
        return FloatToStr(number, Read<double>(data));

    // Control characters become '?', so a tab or line feed in a string cannot break up a listing
    // made of tabs and lines.
    std::string text(1, '"');
    for (const char ch : Bytes().substr(1))
        text += ch >= ' ' && ch <= '~' ? ch : '?';
    return text + '"';
}

std::string_view TypeWord(int type)
{
    switch (type & kValueTypeMask) {
    case kTypeString: return "STRING";
    case kTypeInteger: return "INTEGER";
    case kTypeFloat: return "FLOAT";
    default: return "STRUCT";
    }
}

bool IsShownSlot(VarSlot& slot)
{
    // A structure keeps the index of its type in `size`, so that must lie within the type table
    // before anything looks it up.
    return slot.InUse() && slot.ValueType() != 0 && !(slot.flags & kSlotIsStatic) && slot.name[0] != '~' &&
           slot.Data() && (slot.ValueType() != kTypeStruct || slot.size < g_structcnt);
}

std::string SlotDisplayName(const VarSlot& slot)
{
    std::string name(slot.Name());
    if (slot.flags & kSlotHasSuffix)
        name += slot.ValueType() == kTypeString ? '$' : slot.ValueType() == kTypeInteger ? '%' : '!';
    return name;
}

std::string ScopeName(int level)
{
    if (level == 0)
        return "global";
    // Level 1 belongs to substack[0]. An entry that is not null points at the routine's
    // definition, whose name follows the command token and any spaces.
    const fw::Text definition = level <= gosubindex ? substack[level - 1] : nullptr;
    return definition ? common::UpperCase(NameAt(SkipSpaces(definition + kCommandTokenSize))) : "GOSUB";
}

} // namespace fw
