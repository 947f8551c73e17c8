// The short way to a variable that the binding cache already knows. Whatever it cannot answer, and every error, is
// left to FindVariable.
#pragma once

#include "firmware/interpreter/symbol_binding.h"
#include "firmware/interpreter/variables.h"

namespace fw {

// The slot that the name stands for in the running code, or kNoSlot when only a search can tell.
[[gnu::always_inline]] inline int BoundSlotIndex(const SymbolBinding& binding)
{
    if (binding.local != kNoSlot) {
        const int level = g_slotrec[binding.local]->level;
        if (level >= g_LocalIndex)
            return level == g_LocalIndex ? binding.local : kNoSlot;
    }
    return SymTextLocals != 0 && g_LocalIndex != 0 ? kNoSlot : binding.global;
}

// Whether a reference with this suffix type, 0 for none, may name the variable.
inline bool SuffixFits(const VarSlot& slot, int suffix_type)
{
    return slot.type & (suffix_type ? suffix_type : DefaultType | kTypeExplicit);
}

// The variable that the binding cache names for a symbol reference at `p`, whatever its type; null when only a search
// can tell.
[[gnu::always_inline]] inline VarSlot* BoundVariable(Text p)
{
    const SymbolBinding* const binding = BindingAt(p);
    const int index = binding ? BoundSlotIndex(*binding) : kNoSlot;
    return index == kNoSlot ? nullptr : g_slotrec[index];
}

// The slot, if a reference with a suffix of this type at `suffix` may name it: with `p` moved behind the suffix.
[[gnu::always_inline]] inline VarSlot* FittingVariable(VarSlot* slot, Text& p, Text suffix, int suffix_type)
{
    if ((slot->type & kTypeStruct) || !SuffixFits(*slot, suffix_type))
        return nullptr;
    p = suffix + (suffix_type != 0);
    return slot;
}

// For a symbol reference at `p` to a known variable that is no structure: its slot, with `p` moved behind the suffix.
// Otherwise null. Subscripts are the caller's business.
[[gnu::always_inline]] inline VarSlot* KnownVariable(Text& p)
{
    VarSlot* const slot = BoundVariable(p);
    if (!slot)
        return nullptr;
    const Text suffix = p + SymbolReferenceSize(*p);
    return FittingVariable(slot, p, suffix, SuffixType(*suffix));
}

// The same for a reference whose suffix, of this type, lies at `suffix`.
[[gnu::always_inline]] inline VarSlot* KnownVariable(Text& p, Text suffix, int suffix_type)
{
    VarSlot* const slot = BoundVariable(p);
    return slot ? FittingVariable(slot, p, suffix, suffix_type) : nullptr;
}

// The value of this type that lies at `data`.
inline Value LoadValue(const void* data, int type)
{
    if (type & kTypeNumber)
        return {.i = *static_cast<const int64_t*>(data), .type = type};
    return {.s = static_cast<const uint8_t*>(data), .type = type};
}

// A subscript as a 32-bit integer; "Index out of bounds" when it is none.
inline int32_t SubscriptOf(Value value)
{
    if (value.IsFloat())
        return FloatToInt32(value.f);
    const int64_t index = value.AsInteger();
    if (index != static_cast<int32_t>(index))
        error("Index out of bounds");
    return static_cast<int32_t>(index);
}

// Whether the array has this many dimensions and has been sized.
inline bool HasRank(const VarSlot& array, int count)
{
    return array.dims[count - 1] != 0 && (count == kMaxDimensions || array.dims[count] == 0) &&
           array.dims[0] != kBoundUnsized;
}

// The element with these subscripts of an array of that many dimensions; "Index out of bounds".
[[gnu::always_inline]] inline uint8_t* ElementOf(const VarSlot& array, const int32_t* subscripts, int count)
{
    int64_t index = 0;
    for (int dimension = count - 1; dimension >= 0; --dimension) {
        if (subscripts[dimension] < g_OptionBase || subscripts[dimension] > array.UpperBound(dimension))
            error("Index out of bounds");
        index = index * array.Extent(dimension) + subscripts[dimension] - g_OptionBase;
    }
    return array.value.p + index * (array.type & kTypeNumber ? sizeof(int64_t) : array.ElementSize());
}

// The element with these subscripts; "Array dimensions" or "Index out of bounds".
uint8_t* ElementAt(const VarSlot& array, const int32_t* subscripts, int count);

// For a symbol reference at `p` to an element of a known array, whose name no SUB or FUNCTION has and whose subscripts
// can run no FUNCTION: the element, with its array in `array` and `p` moved behind the closing bracket. Otherwise
// null, with nothing evaluated. Errors are those of FindVariable. What it works out from the text is kept by the
// place of the reference until the program or the binding cache changes.
uint8_t* KnownElement(Text& p, VarSlot*& array);

// An element of a numeric array of one or two dimensions whose subscripts are numbers and integer variables, each
// plus or minus a number: the array and the subscripts' values, found for the running level, so that it is worked out
// without a look at the text while BindingGeneration stands.
struct ResolvedElement {
    static constexpr int kMostDimensions = 2;
    VarSlot* array;
    const int64_t* subscripts[kMostDimensions]; // a variable's value, or a zero
    int32_t shifts[kMostDimensions];            // added to it
};

// The element that the reference at `reference` names, resolved in `element`, with the count of its subscripts; 0
// where only KnownElement can read it.
int ResolveElement(Text reference, ResolvedElement& element);

// Raises what KnownElement would for an element that lies outside its array.
[[noreturn]] void RaiseElementError(const ResolvedElement& element, int count);

// The element now, with the errors that KnownElement raises.
[[gnu::always_inline]] inline const uint8_t* ResolvedElementAt(const ResolvedElement& element, int count)
{
    const VarSlot& array = *element.array;
    const int base = g_OptionBase;
    const int64_t first = *element.subscripts[0] + element.shifts[0];
    const int first_upper = array.UpperBound(0);
    bool outside = first < base || first > first_upper;
    int64_t index = first - base;
    if (count == 2) {
        const int64_t second = *element.subscripts[1] + element.shifts[1];
        outside |= second < base || second > array.UpperBound(1);
        index += (second - base) * (first_upper + 1 - base);
    }
    if (outside) [[unlikely]]
        RaiseElementError(element, count);
    return array.value.p + index * sizeof(int64_t);
}

} // namespace fw
