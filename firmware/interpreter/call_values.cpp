#include "firmware/interpreter/call_values.h"

#include "common/text/ascii.h"
#include "firmware/interpreter/evaluator.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/variable_access.h"
#include "firmware/interpreter/variables.h"

namespace fw {
namespace {

// Whether this is a binary operator that a value of calls may hold.
constexpr bool IsLoneOperator(uint8_t c)
{
    return IsOperator(c) && c != TokenOf(Operator::Not);
}

// Whether `p` is where a value that must end at `stop` ends.
bool EndsAt(Text p, Text stop)
{
    return stop ? p == stop : *p == 0;
}

// The number or numeric scalar behind a value's calls at `p`, noted in `lone` with the operator in front of it, where it
// ends the value. A scalar's name takes its suffix, so that OPTION DEFAULT has no say in what it names.
bool NoteLoneTail(Text start, Text p, Text stop, uint8_t token, LoneValue& lone)
{
    Text q = SkipSpaces(p);
    if (IsSymbolReference(*q)) {
        const Text reference = q;
        q += SymbolReferenceSize(*q);
        if (SuffixType(*q) == 0 || reference - start > UINT8_MAX)
            return false;
        const int canon = SymCanon(reference);
        Text name = reference;
        VarSlot* const slot = canon < 0 ? nullptr : KnownVariable(name);
        if (!slot || slot->IsArray() || !(slot->type & kTypeNumber) || !EndsAt(SkipSpaces(name), stop))
            return false;
        lone.tail_canon = static_cast<int16_t>(canon);
        lone.tail_at = static_cast<uint8_t>(reference - start);
        lone.tail_slot_type = static_cast<uint8_t>(slot->type & ~kTypeReference);
    } else {
        if (!common::IsDigit(*q))
            return false;
        const Value tail = getvalue(q);
        if (!EndsAt(q, stop))
            return false;
        lone.tail = tail.i;
        lone.tail_type = static_cast<uint8_t>(tail.type);
    }
    lone.tail_token = token;
    return true;
}

} // namespace

LoneValue NoteLoneValue(Text start, Text stop, kept_expressions::NamedForm* prefix)
{
    LoneValue lone{};
    lone.tail_canon = -1;
    const bool bracketed = *start == '(';
    Text first = bracketed ? SkipSpaces(start + 1) : start;
    if (!bracketed && !LoneCallAt(first, lone.first)) {
        if (!prefix)
            return {};
        Text behind = first;
        *prefix = kept_expressions::TakeNamedPrefix(start, behind);
        if (prefix->count == 0 || !IsLoneOperator(*behind))
            return {};
        const uint8_t token = *behind;
        if (prefix->count > 1 && PrecedenceOf(token) < PrecedenceOf(prefix->steps[prefix->count - 1].token))
            return {};
        lone.prefix_token = token;
        first = SkipSpaces(behind + 1);
    }
    Text end = first - start <= UINT8_MAX ? LoneCallAt(first, lone.first) : nullptr;
    if (!end)
        return {};
    lone.count = 1;
    lone.first_at = static_cast<uint8_t>(first - start);
    if (lone.prefix_token) {
        if (EndsAt(end, stop))
            return lone;
        if (!IsLoneOperator(*end) || !NoteLoneTail(start, end + 1, stop, *end, lone))
            return {};
        lone.tail_first = PrecedenceOf(*end) < PrecedenceOf(lone.prefix_token);
        return lone;
    }
    if (IsLoneOperator(*end)) {
        const Text second = SkipSpaces(end + 1);
        const Text second_end = second - start <= UINT8_MAX ? LoneCallAt(second, lone.second) : nullptr;
        if (second_end && (bracketed || EndsAt(second_end, stop))) {
            lone.count = 2;
            lone.token = *end;
            lone.second_at = static_cast<uint8_t>(second - start);
            end = second_end;
        }
    }
    if (bracketed) {
        if (lone.count != 2 || *end != ')')
            return {};
        end = SkipSpaces(end + 1);
    }
    if (EndsAt(end, stop))
        return lone;
    if ((lone.count == 2 && !bracketed) || !IsLoneOperator(*end) || !NoteLoneTail(start, end + 1, stop, *end, lone))
        return {};
    return lone;
}

[[gnu::noinline]] Value ApplyLoneOperator(uint8_t token, Value left, Value right)
{
    return ApplyOperator(static_cast<Operator>(token), left, right);
}

// The scalar behind a value's calls, read through its binding where it is a slot of the type that it was noted with,
// else as the evaluator reads it from the text, which it would do there too.
[[gnu::noinline]] Value LoneTail(const LoneValue& lone, Text start)
{
    if (const int index = BoundSlotIndex(SymBindings[lone.tail_canon]); index != kNoSlot) {
        VarSlot* const slot = g_slotrec[index];
        if ((slot->type & ~kTypeReference) == lone.tail_slot_type && !slot->IsArray())
            return LoadValue(slot->Data(), slot->ValueType());
    }
    Text p = start + lone.tail_at;
    return getvalue(p);
}

} // namespace fw
