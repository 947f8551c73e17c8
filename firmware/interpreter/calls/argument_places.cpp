#include "firmware/interpreter/calls/argument_places.h"

#include "common/text/ascii.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/evaluator.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/operators.h"
#include "firmware/interpreter/profile_counts.h"
#include "firmware/interpreter/program/kept_copies.h"
#include "firmware/interpreter/program/position_cache.h"
#include "firmware/interpreter/scalar_locals.h"
#include "firmware/interpreter/variable_access.h"

#include <cstdint>

namespace fw {
namespace {

constinit PositionCache<ArgumentPlace, 64> argument_places;

using Kind = ArgumentPlace::Kind;

// The place of the symbol reference at `start`, the operator `token` and the symbol reference at `second`, where they
// are the whole argument, `place` holding what ShapeOf has read of the first; else `place` as it is, for the evaluator.
// With nothing kept, the evaluator reads them.
ArgumentPlace NameAndNameShape(ArgumentPlace place, Text start, uint8_t token, Text second)
{
    const Text suffix = second + SymbolReferenceSize(*second);
    const int suffix_type = SuffixType(*suffix);
    const Text end = SkipSpaces(suffix + (suffix_type != 0));
    if (g_KeptFactsOff || !EndsArgument(end) || end - start > UINT8_MAX)
        return place;
    place.kind = Kind::kNameAndName;
    place.end = static_cast<uint8_t>(end - start);
    place.token = token;
    place.second = static_cast<uint8_t>(second - start);
    place.second_suffix = static_cast<uint8_t>(suffix_type);
    return place;
}

// What the text at `start` holds, read as the evaluator and the reading of a lone variable read it.
ArgumentPlace ShapeOf(Text start)
{
    ArgumentPlace place{};
    if (common::IsDigit(*start)) {
        Text end = start;
        const Value value = getvalue(end); // behind the spaces that follow, as the evaluator leaves it
        if (EndsArgument(end) && end - start <= UINT8_MAX)
            place = {.kind = Kind::kNumber, .end = static_cast<uint8_t>(end - start), .number = value};
        return place;
    }
    if (*start == '"') {
        // As ReadStringLiteral reads it: to the closing quote, or to the end of the statement's text.
        Text end = start + 1;
        while (*end != '"' && *end != 0 && *end != '\\')
            ++end;
        const Text behind = SkipSpaces(*end == '"' ? end + 1 : end);
        if (*end != '\\' && EndsArgument(behind) && end - (start + 1) <= kMaxStringLength && behind - start <= UINT8_MAX)
            place = {.kind = Kind::kLiteral,
                     .end = static_cast<uint8_t>(behind - start),
                     .reference_end = static_cast<uint8_t>(end - start)};
        return place;
    }
    if (!StartsName(*start))
        return place;
    Text after = SkipName(start);
    after = SkipSpaces(after + IsTypeSuffix(*after));
    if (*after == '(' || *after == '.') {
        // An element or a member, unless it is a FUNCTION's call.
        if (FindSubFun(start, true) < 0 && EndsArgument(SkipSpaces(skipvar(start))))
            place.kind = Kind::kLoneVariable;
        return place;
    }
    if (IsSymbolReference(*start)) {
        const Text suffix = start + SymbolReferenceSize(*start);
        place.reference_suffix = static_cast<uint8_t>(SuffixType(*suffix));
        place.reference_end = static_cast<uint8_t>(suffix + (place.reference_suffix != 0) - start);
    }
    if (EndsArgument(after)) {
        place.kind = Kind::kLoneVariable;
        return place;
    }
    const uint8_t token = *after;
    if (!IsSymbolReference(*start) || !IsOperator(token) || token == TokenOf(Operator::Not) ||
        token == TokenOf(Operator::Inv))
        return place;
    Text number = SkipSpaces(after + 1);
    if (IsSymbolReference(*number))
        return NameAndNameShape(place, start, token, number);
    if (!common::IsDigit(*number))
        return place;
    const Value value = getvalue(number);
    if (!EndsArgument(number) || number - start > UINT8_MAX)
        return place;
    place.kind = Kind::kNameAndNumber;
    place.end = static_cast<uint8_t>(number - start);
    place.token = token;
    place.number = value;
    return place;
}

// The scalar that the symbol reference at `start` names, where the binding cache knows it, as FindKnownScalar and the
// evaluator find it; else kNoSlot.
[[gnu::always_inline]] inline int PlainScalar(const ArgumentPlace& place, Text start)
{
    const SymbolBinding* const binding = BindingAt(start);
    const int index = binding ? BoundSlotIndex(*binding) : kNoSlot;
    if (index == kNoSlot)
        return kNoSlot;
    const VarSlot& slot = *g_slotrec[index];
    return slot.IsArray() || (slot.type & kTypeStruct) || !SuffixFits(slot, place.reference_suffix) ? kNoSlot : index;
}

[[gnu::noinline]] ArgumentPlace* NewPlace(Text start)
{
    static constinit ArgumentPlace unkept{}; // text outside the program, which changes in place
    unkept = ShapeOf(start);
    argument_places.Keep(start, unkept);
    ArgumentPlace* const kept = argument_places.Find(start);
    return kept ? kept : &unkept;
}

} // namespace

const ArgumentPlace& ArgumentPlaceAt(Text start)
{
    const ArgumentPlace* const place = argument_places.Find(start);
    return place ? *place : *NewPlace(start);
}

Variable LoneScalar(const ArgumentPlace& place, Text start)
{
    if (place.reference_end == 0 || g_option_profiling)
        return FindKnownScalar(start);
    const int index = PlainScalar(place, start);
    if (index == kNoSlot)
        return {};
    VarSlot& slot = *g_slotrec[index];
    PublishScalar(index);
    return {.data = slot.Data(),
            .slot = &slot,
            .end = start + place.reference_end,
            .type = static_cast<uint8_t>(slot.ValueType()),
            .size = slot.size,
            .found_at = g_RetiredStorage};
}

Value NameAndNumber(const ArgumentPlace& place, Text start)
{
    if (g_option_profiling)
        return {};
    const int index = PlainScalar(place, start);
    if (index == kNoSlot || !(g_slotrec[index]->type & kTypeNumber))
        return {};
    VarSlot& slot = *g_slotrec[index];
    return ApplyOperator(static_cast<Operator>(place.token), LoadValue(slot.Data(), slot.ValueType()), place.number);
}

} // namespace fw
