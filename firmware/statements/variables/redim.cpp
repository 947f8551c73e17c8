// REDIM. The variable keeps its slot, and only its bounds and its block change.

#include <algorithm>
#include <cstring>
#include <string_view>

#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/symbol_binding.h"
#include "firmware/interpreter/tokeniser.h"
#include "firmware/interpreter/variables.h"

namespace fw {
namespace {

constexpr int kMaxArrays = 38;

// Only a global can be changed. Through a parameter, the caller's variable would be left with a freed block.
VarSlot& FindGlobalArray(std::string_view name)
{
    char whole[kLineBufferSize + 2];
    std::ranges::copy("()", std::ranges::copy(name, whole).out);
    VarSlot& slot = *FindVariable(AsText(whole), kWholeArray | kMustExist).slot;
    if (!slot.IsArray())
        error("$ is not an array ", name);
    if (slot.level != 0)
        error("Cannot find $", slot.Name());
    return slot;
}

// A copy of the slot with the bounds in the text.
VarSlot WithBounds(VarSlot slot, Text text)
{
    const ArgumentItems bounds = makeargs(text, ArgumentItems::kMaxItems, {'(', ','});
    if (bounds.count() % 2 == 0 || bounds.count() > 2 * kMaxDimensions)
        error("Dimensions");
    std::ranges::fill(slot.dims, 0);
    int64_t bytes = slot.ElementSize();
    for (int i = 0; 2 * i < bounds.count(); ++i) {
        const int64_t bound = getinteger(bounds[2 * i]);
        if (bound < g_OptionBase || bound >= INT32_MAX)
            error("Dimensions");
        slot.dims[i] = bound == 0 ? kBoundZero : bound;
        bytes *= slot.Extent(i);
        if (bytes > INT32_MAX)
            OutOfMemory(bytes);
    }
    return slot;
}

int BytesOf(const VarSlot& array)
{
    return array.ElementCount() * array.ElementSize();
}

// Whether only the last bound differs, so that the elements that stay keep their places.
bool array_comp(const VarSlot& a, const VarSlot& b)
{
    return a.Rank() == b.Rank() && std::equal(a.dims, a.dims + a.Rank() - 1, b.dims);
}

uint8_t* PreservedBlock(VarSlot& array, const VarSlot& wanted)
{
    if (!array_comp(array, wanted))
        error("Only the last array index can be changed");
    auto* block = GetArray<uint8_t>(BytesOf(wanted));
    std::memcpy(block, array.value.p, std::min(BytesOf(array), BytesOf(wanted)));
    ReleaseGlobalStorage(array);
    return block;
}

// The old block goes first, since both may not fit. If the new one still does not, the array is left as it was but
// zeroed, or, where the old block must wait for a parameter or a statement that still holds it and no other fits, with
// no elements at all.
uint8_t* FreshBlock(VarSlot& array, const VarSlot& wanted)
{
    ReleaseGlobalStorage(array);
    if (void* block = GetMemoryNull(BytesOf(wanted)))
        return static_cast<uint8_t*>(block);
    array.value.p = static_cast<uint8_t*>(GetMemoryNull(BytesOf(array)));
    if (!array.value.p)
        std::ranges::copy(std::initializer_list<int32_t>{kBoundUnsized, 0, 0, 0, 0}, array.dims);
    OutOfMemory(BytesOf(wanted));
}

// name(bounds)
void Redim(Text item, bool preserve)
{
    const Text name_end = SkipName(item) + IsTypeSuffix(*SkipName(item));
    VarSlot& array = FindGlobalArray(TextView(item, name_end));
    const VarSlot wanted = WithBounds(array, name_end);
    array.value.p = preserve ? PreservedBlock(array, wanted) : FreshBlock(array, wanted);
    std::ranges::copy(wanted.dims, array.dims);
    SymBindForgetSlot(FindSlotByName(array.Name())); // the compiled stream may hold the old address
}

} // namespace

// REDIM [PRESERVE] name(bounds), ...
void cmd_redim()
{
    const Text after_preserve = checkstring(cmdline, "PRESERVE");
    const Arguments arrays(after_preserve ? after_preserve : cmdline, 1, kMaxArrays);
    for (int i = 0; i < arrays.size(); ++i)
        Redim(arrays[i], after_preserve != nullptr);
}

} // namespace fw
