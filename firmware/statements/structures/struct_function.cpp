// STRUCT(FIND ...), STRUCT(OFFSET ...), STRUCT(SIZEOF ...) and STRUCT(TYPE ...).
#include <cmath>
#include <cstring>

#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/regex/regex.h"
#include "firmware/interpreter/string_functions.h"
#include "firmware/statements/structures/struct_arguments.h"

namespace fw {
namespace {

// Compares one member with the value sought. A value of the wrong kind raises an error instead of
// counting as unequal, and this happens at the first element compared.
bool KeyEquals(const StructReference& array, const uint8_t* key, const Value& value)
{
    switch (array.member_type) {
    case kTypeInteger:
        if (value.IsString())
            error("Type mismatch: expected numeric value");
        // A float value loses its fraction towards zero before the comparison, so 2.9 finds a
        // stored 2.
        return *reinterpret_cast<const int64_t*>(key) ==
               (value.IsInteger() ? value.i : static_cast<int64_t>(std::clamp(std::trunc(value.f), -0x1p63, 0x1p62)));
    case kTypeFloat:
        if (value.IsString())
            error("Type mismatch: expected numeric value");
        return *reinterpret_cast<const double*>(key) == value.AsFloat();
    case kTypeString:
        if (!value.IsString())
            error("Type mismatch: expected string value");
        // The length byte is compared along with the characters, so "AB" and "ABC" already differ
        // at the first byte. Case matters.
        return std::memcmp(key, value.s, key[0] + 1) == 0;
    default: return false; // a whole nested structure is no key
    }
}

// STRUCT(FIND array().member, value [, start] [, size-variable])
void Find(Text text)
{
    const Arguments args(text, 8);
    if (args.items() != 3 && args.items() != 5 && args.items() != 7)
        error("Syntax: STRUCT(FIND array().member, value [, start] [, size])");
    const StructReference array = FindStructure(args[0], "Expected a structure array");
    if (!array.IsArray())
        error("Expected an array of structures");
    if (!array.member_type || !array.variable.whole_array)
        error("Expected structarray().membername syntax");
    // start is in the program's own indexing and may be one past the last element. With base 0 and
    // 5 elements, 5 is accepted, the loops do not run and the result is -1, so a program can go on
    // searching from the last hit plus one.
    const int first = args.Has(2) ? args.Int(2, g_OptionBase, g_OptionBase + array.count) - g_OptionBase : 0;

    // Seven items means four arguments, and the presence of the size variable is what selects the
    // regex search. start may then be left empty between its commas.
    if (args.items() == 7) {
        if (array.member_type != kTypeString)
            error("Regex search only works with string members");
        const std::string_view pattern = PatternArgument(args[1], "Regex pattern must be a string");
        const Variable size = FindVariable(args[3]);
        if (!size.IsNumber())
            error("Size variable must be numeric");
        for (int i = first; i < array.count; ++i) {
            const uint8_t* key = array.Member(i);
            char terminated[kStringSize];
            std::memcpy(terminated, key + 1, key[0]);
            // The stored string has a length byte and no terminator, so it is copied and ended
            // with a zero byte for the matcher.
            terminated[key[0]] = 0;
            int length = 0;
            if (re_match(pattern, {terminated, key[0]}, &length) >= 0) {
                // Receives the length of the matched text, or 0 below when nothing matches. The
                // position of the match inside the string is not reported.
                size.SetInteger(length);
                ReturnInteger(i + g_OptionBase);
                return;
            }
        }
        size.SetInteger(0);
        ReturnInteger(-1);
        return;
    }

    // Evaluated once, before the loop, so an expression with side effects runs a single time
    // however many elements are compared.
    const Value value = DoExpression(args[1]);
    for (int i = first; i < array.count; ++i) {
        if (KeyEquals(array, array.Member(i), value)) {
            ReturnInteger(i + g_OptionBase);
            return;
        }
    }
    // -1 cannot be mistaken for an element, because found indexes start at the option base.
    ReturnInteger(-1);
}

int TypeNamed(Text text)
{
    const int type = FindStructType(StringView(getstring(text)));
    if (type < 0)
        error("Structure type not found");
    return type;
}

const TypeMember& MemberNamed(int type, Text text)
{
    const TypeMember* member = FindStructMember(type, StringView(getstring(text)));
    if (!member)
        error("Member not found in structure");
    // Relies on error not returning, since member would be null here.
    return *member;
}

// STRUCT(OFFSET typename$, member$)
void Offset(Text text)
{
    const Arguments args(text, 8);
    // Two arguments and their comma make 3 items. Each @ in the message is filled by a '$'
    // argument, so it reads typename$, element$.
    if (args.items() != 3)
        error("Syntax: STRUCT(OFFSET typename@, element@)", '$', '$');
    // The type name is resolved to an index before the member string is evaluated, so an unknown
    // type is reported first.
    ReturnInteger(MemberNamed(TypeNamed(args[0]), args[1]).offset);
}

// STRUCT(SIZEOF typename$)
void SizeOf(Text text)
{
    const Arguments args(text, 8);
    if (args.items() != 1)
        error("Syntax: STRUCT(SIZEOF typename@)", '$');
    ReturnInteger(g_structtbl[TypeNamed(args[0])].Size());
}

// STRUCT(TYPE typename$, member$): 1 float, 2 string, 4 integer, 0 structure
void MemberType(Text text)
{
    const Arguments args(text, 8);
    if (args.items() != 3)
        error("Syntax: STRUCT(TYPE typename@, element@)", '$', '$');
    // Only the low three bits are returned. The bit for a structure lies above them, which is why
    // a nested structure gives 0.
    ReturnInteger(MemberNamed(TypeNamed(args[0]), args[1]).type & 7);
}

} // namespace

void fun_struct()
{
    static constexpr Subcommand kForms[] = {
        {"FIND", Find}, {"OFFSET", Offset}, {"SIZEOF", SizeOf}, {"TYPE", MemberType}};
    if (!TrySubcommand(ep, kForms))
        error("Unknown STRUCT subfunction");
}

} // namespace fw
