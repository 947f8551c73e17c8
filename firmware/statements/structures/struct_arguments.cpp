/*
 * Turns the text of a variable reference into a StructReference that the STRUCT command and
 * function can walk by element or member. FindStructure does the lookup and the address
 * arithmetic, and the other finders call it and then refuse the shapes their callers cannot use.
 * RequireBracketsOnArray works on the text alone and has to run before the lookup.
 */
#include "firmware/statements/structures/struct_arguments.h"

#include "common/text/ascii.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/symbols.h"

namespace fw {

StructReference FindStructure(Text text, const char* not_structure)
{
    const Variable variable = FindVariable(text, kMustExist | kWholeArray);
    if (variable.slot->ValueType() != kTypeStruct)
        error(not_structure);
    // The lookup reports a named member through these globals. They are copied at once because
    // callers such as COPY look up a second structure while still using the first.
    const int member_type = g_StructMemberType;
    const int member_offset = g_StructMemberOffset;
    const int member_size = g_StructMemberSize;
    const int type = variable.slot->size;
    const int size = StructType(type).Size();
    // With a member named, data points at the member, so its offset is taken off to reach the
    // start of the element. A member at offset 16 gives data - 16.
    uint8_t* element = static_cast<uint8_t*>(variable.data) - (member_type ? member_offset : 0);
    const bool all = variable.slot->IsArray() && variable.whole_array;
    return {variable,
            all ? variable.slot->value.p : element,
            all ? variable.slot->ElementCount() : 1,
            type,
            size,
            member_type,
            member_offset,
            member_size};
}

StructReference FindWholeStructure(Text text, const char* not_structure, const char* member_message)
{
    const StructReference reference = FindStructure(text, not_structure);
    if (reference.member_type)
        error(member_message);
    return reference;
}

StructReference FindMemberColumn(Text text, const char* nested)
{
    const StructReference reference = FindStructure(text, "Expected a structure array");
    if (!reference.IsArray())
        error("Expected a structure array, not a single structure");
    if (reference.variable.slot->Rank() != 1)
        error("Only 1-dimensional structure arrays are supported");
    if (!reference.member_type || !reference.variable.whole_array)
        error("Expected structarray().membername syntax");
    if (reference.member_type == kTypeStruct)
        error(nested);
    return reference;
}

void RequireBracketsOnArray(Text text)
{
    text = SkipSpaces(text);
    Text after = SkipName(text);
    if (IsTypeSuffix(*after))
        ++after;
    if (*SkipSpaces(after) == '(')
        return;
    char name[kSlotNameSize + 1] = {};
    const std::string_view spelled = NameAt(text);
    for (size_t i = 0; i < spelled.size() && i < kSlotNameSize; ++i)
        name[i] = common::ToUpper(spelled[i]);
    const int index = FindSlotByName(name);
    // An unknown name passes here and is left to the lookup that follows. A single structure
    // passes too, as it needs no brackets.
    if (index >= 0 && g_slotrec[index]->IsArray())
        error("Array variable requires () or (index)");
}

} // namespace fw
