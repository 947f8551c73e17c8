// The short way to make a numeric scalar local, as a parameter, a FUNCTION's result or LOCAL: where the binding cache
// knows its name, the slot is written whole and the cache told inline. Whatever this cannot answer is for FindVariable.
#pragma once

#include "firmware/interpreter/program/type_table.h"
#include "firmware/interpreter/symbol_binding.h"
#include "firmware/interpreter/variable_store.h"

#include <array>
#include <cstddef>
#include <cstring>

namespace fw {

// The edition's own: code that the build compiles once for every edition cannot see it.
#ifdef QUILLON_EDITION

// The names that locals were last made of, capitalised as a slot holds them, by canon. A new binding cache numbers the
// names anew, and changes SymBindGenG.
struct LocalSpelling {
    int canon_plus_one; // 0 for none
    uint32_t bindings;
    char name[kSlotNameSize];
};
extern std::array<LocalSpelling, 32> g_LocalSpellings;
const char* SpellLocalName(Text name, int canon); // the entry for `canon`, made anew

// Whether `count` locals can be made the short way at the running level: there is a cache that every local of the level
// is known to, room for them, and no local of a deeper level that a stopped program has left behind.
[[gnu::always_inline]] inline bool ScalarLocalsFit(int count)
{
    const int index = g_Localvarcnt;
    return SymBindings && g_LocalIndex != 0 && SymTextLocals == 0 && index + count < maxlocalvars &&
           (index == 0 || g_slotrec[index - 1]->level <= g_LocalIndex);
}

// The binding of the name referred to at `name` where a local of it can be made the short way, else null: a name that
// may be a member of a structure, is too long, or names a routine (unless `may_name_routine`, for a FUNCTION's result)
// is for the full path, and so is one that has a local at this level (an error) or deeper.
[[gnu::always_inline]] inline SymbolBinding* ScalarLocalBinding(Text name, bool may_name_routine)
{
    SymbolBinding* const binding = BindingAt(name);
    if (!binding || (binding->dotted && g_structcnt != 0) || binding->length > kMaxNameLength ||
        (!may_name_routine && binding->routine != -1))
        return nullptr;
    if (binding->local != kNoSlot && g_slotrec[binding->local]->level >= g_LocalIndex)
        return nullptr;
    return binding;
}

// The bytes of a slot from its type on, for a new scalar of this level.
struct ScalarHeader {
    uint8_t type; // a numeric value type, with kTypeExplicit, kTypeConstant or kTypeReference as it is made
    uint8_t flags;
    uint8_t size; // a reference's: that of the variable referred to
};

// The name as a slot of the binding's name holds it: a caller's local of the name has it as the slot must; else it may
// have been spelled before.
[[gnu::always_inline]] inline const char* LocalNameSpelled(const SymbolBinding& binding, Text name)
{
    if (binding.local != kNoSlot)
        return g_slotrec[binding.local]->name;
    const int canon = static_cast<int>(&binding - SymBindings);
    const LocalSpelling& spelling = g_LocalSpellings[canon % g_LocalSpellings.size()];
    return spelling.canon_plus_one == canon + 1 && spelling.bindings == SymBindGenG ? spelling.name
                                                                                    : SpellLocalName(name, canon);
}

// Makes the local at the next slot, once ScalarLocalsFit and ScalarLocalBinding have said yes, with `value` as its
// value or its reference, and `spelled` its name as LocalNameSpelled gives it, where the caller knows it already.
// Without `follow`, the caller has marked the level as not followed (SymUnfollowLevel). With `array`, the local is an
// array parameter that refers to the storage at `value`, whose low three bits are clear, and takes the array's bounds,
// whose rank its level's step also names, since what is kept of elements under a generation assumes it. The caller
// calls ScalarLocalsMade once it has made all that it makes.
[[gnu::always_inline]] inline VarSlot& AddScalarLocal(SymbolBinding& binding, Text name, ScalarHeader header,
                                                      uint64_t value, const char* spelled = nullptr, bool follow = true,
                                                      const VarSlot* array = nullptr)
{
    const int index = g_Localvarcnt;
    const int canon = static_cast<int>(&binding - SymBindings);
    const bool hides_callers = binding.local != kNoSlot;
    if (!spelled)
        spelled = LocalNameSpelled(binding, name);
    const unsigned chunk = static_cast<unsigned>(index) / kSlotsPerChunk;
    if (!g_varmem.local[chunk]) [[unlikely]]
        VarLocalChunk(static_cast<int>(chunk));
    VarSlot& slot = *g_slotrec[index];
    std::memcpy(slot.name, spelled, kSlotNameSize);
    // The type, level, size and flags, in the order of the slot's bytes, which the level's step takes as they are.
    const uint32_t kind = header.type | g_LocalIndex << 8 | header.size << 16 | header.flags << 24;
    static_assert(offsetof(VarSlot, flags) == offsetof(VarSlot, type) + 3);
    std::memcpy(&slot.type, &kind, sizeof kind);
    uint64_t referred = header.type & kTypeReference ? value : 0;
    if (array) {
        std::memcpy(slot.dims, array->dims, sizeof slot.dims);
        referred |= static_cast<unsigned>(array->Rank()); // as SymFollowParameter names it
    } else {
        std::memset(slot.dims, 0, sizeof slot.dims);
    }
    std::memcpy(&slot.value, &value, sizeof value);
    SymLinkLocal(index, canon);
    if (follow)
        SymStepLevel(static_cast<uint64_t>(kind) << 32 | static_cast<uint32_t>(canon << 16 | index), referred,
                     hides_callers);
    g_Localvarcnt = index + 1;
    if (g_localpeak <= index)
        g_localpeak = index + 1;
    return slot;
}

// Leaves what a lookup of the scalar in this slot leaves.
inline void PublishScalar(int index)
{
    g_VarIndex = index;
    emptyarray = false;
    g_StructMemberType = g_StructMemberSize = g_StructMemberOffset = 0;
}

// After the locals that AddScalarLocal made, the last of them at `last`.
inline void ScalarLocalsMade(int last)
{
    SymLevelMade();
    PublishScalar(last);
}

// The whole of it for one local of the name at `name`, with the type bits `type` (a value type, with kTypeExplicit and
// kTypeConstant as declared): null, with nothing done, where only the full path can make it.
[[gnu::always_inline]] inline VarSlot* MakeOneScalarLocal(Text name, int type, bool has_suffix, bool may_name_routine)
{
    const int value_type = type & kValueTypeMask;
    if (!(value_type == kTypeFloat || value_type == kTypeInteger) || !ScalarLocalsFit(1))
        return nullptr;
    SymbolBinding* const binding = ScalarLocalBinding(name, may_name_routine);
    if (!binding)
        return nullptr;
    const int index = g_Localvarcnt;
    VarSlot& slot = AddScalarLocal(
        *binding, name, {.type = static_cast<uint8_t>(type), .flags = has_suffix ? kSlotHasSuffix : uint8_t{0}}, 0);
    ScalarLocalsMade(index);
    return &slot;
}

#endif

} // namespace fw
