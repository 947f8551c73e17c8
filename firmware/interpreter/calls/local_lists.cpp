// A LOCAL of plain numeric names is worked out once for its place: for each name its binding, its capitalised name and
// the slot's type and flags, kept while the program, the binding cache's names and OPTION DEFAULT stay the same, so
// that a run checks the level once and writes each slot whole, as a call makes its parameters from a ready frame. Where
// its names' steps of the level could be followed, it keeps where they led, as a ready frame's followed call does.
#include "firmware/interpreter/calls/local_lists.h"

#include <cstring>

#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/program/position_cache.h"
#include "firmware/interpreter/scalar_locals.h"
#include "firmware/interpreter/tokeniser.h"
#include "firmware/interpreter/variable_store.h"
#include "firmware/interpreter/variables.h"

namespace fw {
namespace {

constexpr int kListNames = 4;

struct LocalList {
    uint32_t bindings; // SymBindGenG
    uint8_t default_type;
    uint8_t count; // 0 where the list cannot be made so
    struct {
        char name[kSlotNameSize];
        int16_t canon;
        ScalarHeader header;
    } names[kListNames];
    // Where the level's steps for the names led the last time that each could be followed: the same steps, of the same
    // names at the same slots and level, from the same state (SymBindGenG and the level's SymLevelGen, as
    // SymStepLevel sums them), lead there again. `to` is 0 for none kept.
    struct {
        uint32_t from;
        uint32_t to;
        int32_t first; // the slot of the first name
        int32_t level;
    } steps;
};
constinit PositionCache<LocalList, 32> local_lists;

// The binding of a name of the list where a local of it can be made the short way, as ScalarLocalBinding gives it but
// for the level, which each run checks; null where only the full path can make it.
SymbolBinding* ListBinding(Text name)
{
    SymbolBinding* const binding = BindingAt(name);
    if (!binding || (binding->dotted && g_structcnt != 0) || binding->length > kMaxNameLength)
        return nullptr;
    if (binding->routine == kRoutineUnknown)
        FindSubFun(binding, name, false); // which tells the binding
    return binding->routine == -1 ? binding : nullptr;
}

// What the list at `p` makes, as findvar_local would make each name; a count of 0 where one of them cannot be made the
// short way, or a name comes twice, which the full path reports.
LocalList WorkOutList(Text p)
{
    LocalList list{
        .bindings = SymBindGenG, .default_type = static_cast<uint8_t>(DefaultType), .count = 0, .names = {}, .steps = {}};
    for (int count = 0;; p = SkipSpaces(p + 1)) {
        if (count == kListNames || !IsSymbolReference(*p))
            return list;
        const Text suffix = p + SymbolReferenceSize(*p);
        const int suffix_type = SuffixType(*suffix);
        const int type = suffix_type ? suffix_type : DefaultType;
        SymbolBinding* const binding = ListBinding(p);
        if (!binding || !(type == kTypeInteger || type == kTypeFloat))
            return list;
        auto& made = list.names[count];
        made.canon = static_cast<int16_t>(binding - SymBindings);
        for (int i = 0; i < count; ++i) {
            if (list.names[i].canon == made.canon)
                return list;
        }
        std::memcpy(made.name, LocalNameSpelled(*binding, p), kSlotNameSize);
        made.header = {.type = static_cast<uint8_t>(type), .flags = suffix_type ? kSlotHasSuffix : uint8_t{0}};
        ++count;
        p = SkipSpaces(suffix + (suffix_type != 0));
        if (*p != ',') {
            list.count = AtStatementEnd(p) ? static_cast<uint8_t>(count) : 0;
            return list;
        }
    }
}

} // namespace

bool MakeLocalList(Text list, int names)
{
    LocalList* kept = local_lists.Find(list);
    if (!kept || kept->bindings != SymBindGenG || kept->default_type != DefaultType) [[unlikely]] {
        if (!SymBindings || g_structcnt != 0)
            return false;
        local_lists.Keep(list, WorkOutList(list));
        if (!(kept = local_lists.Find(list)))
            return false;
    }
    const int count = kept->count;
    if (count == 0 || (names != 0 && names != count) || g_structcnt != 0 || !ScalarLocalsFit(count))
        return false;
    SymbolBinding* const bindings = SymBindings;
    const int level = g_LocalIndex;
    bool hides = false; // a caller's local has one of the names
    for (int i = 0; i < count; ++i) {
        const SymbolBinding& binding = bindings[kept->names[i].canon];
        if (binding.local != kNoSlot) {
            if (g_slotrec[binding.local]->level >= level)
                return false;
            hides = true;
        }
    }
    // The slots lie in at most two chunks, which are made first, so that none of the names is made unless all are.
    const int first = g_Localvarcnt;
    const int end = first + count;
    static_assert(kListNames <= kSlotsPerChunk);
    const unsigned first_chunk = static_cast<unsigned>(first) / kSlotsPerChunk;
    const unsigned last_chunk = static_cast<unsigned>(end - 1) / kSlotsPerChunk;
    if (!g_varmem.local[first_chunk] || !g_varmem.local[last_chunk]) [[unlikely]] {
        VarLocalChunk(static_cast<int>(first_chunk));
        VarLocalChunk(static_cast<int>(last_chunk));
    }
    g_StructArg = -1;
    // Each slot written as AddScalarLocal writes it, and each name's step taken once they are all made, in their order:
    // nothing that a step reads is written by making a slot.
    const bool followable = !hides && level < kBindingLevels && !(SymLevelState[level] & kLevelFresh);
    const uint32_t from = followable ? SymBindGenG + SymLevelGen[level] : 0;
    const uint32_t at = static_cast<uint32_t>(level) << 8;
    const auto kind_of = [at](const ScalarHeader& header) {
        return header.type | at | header.size << 16 | header.flags << 24;
    };
    for (int i = 0; i < count; ++i) {
        const auto& made = kept->names[i];
        const int index = first + i;
        SymbolBinding& binding = bindings[made.canon];
        VarSlot& slot = *g_slotrec[index];
        std::memcpy(slot.name, made.name, kSlotNameSize);
        const uint32_t kind = kind_of(made.header);
        std::memcpy(&slot.type, &kind, sizeof kind);
        std::memset(slot.dims, 0, sizeof slot.dims);
        slot.value.i = 0;
        SymLocalLinks[index] = {made.canon, binding.local};
        binding.local = static_cast<int16_t>(index);
    }
    g_Localvarcnt = end;
    if (g_localpeak < end)
        g_localpeak = end;
    auto& led = kept->steps;
    if (followable && led.to != 0 && led.from == from && led.first == first && led.level == level) [[likely]] {
        SymLevelGen[level] = led.to;
    } else {
        for (int i = 0; i < count; ++i) {
            const auto& made = kept->names[i];
            const int index = first + i;
            SymStepLevel(static_cast<uint64_t>(kind_of(made.header)) << 32 |
                             static_cast<uint32_t>(made.canon << 16 | index),
                         0, SymLocalLinks[index].hidden != kNoSlot);
        }
        if (followable && !g_KeptFactsOff)
            led = {.from = from, .to = SymLevelGen[level], .first = first, .level = level};
    }
    ScalarLocalsMade(end - 1);
    return true;
}

} // namespace fw
