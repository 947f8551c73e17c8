// A LOCAL of plain numeric names is worked out once for its place: for each name its binding, its capitalised name and
// the slot's type and flags, kept while the program, the binding cache's names and OPTION DEFAULT stay the same, so
// that a run checks the level once and writes each slot whole, as a call makes its parameters from a ready frame.
#include "firmware/interpreter/calls/local_lists.h"

#include <cstring>

#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/program/position_cache.h"
#include "firmware/interpreter/scalar_locals.h"
#include "firmware/interpreter/tokeniser.h"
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
    LocalList list{.bindings = SymBindGenG, .default_type = static_cast<uint8_t>(DefaultType), .count = 0};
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
    const LocalList* kept = local_lists.Find(list);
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
    for (int i = 0; i < count; ++i) {
        const SymbolBinding& binding = SymBindings[kept->names[i].canon];
        if (binding.local != kNoSlot && g_slotrec[binding.local]->level >= g_LocalIndex)
            return false;
    }
    g_StructArg = -1;
    for (int i = 0; i < count; ++i) {
        const auto& made = kept->names[i];
        AddScalarLocal(SymBindings[made.canon], nullptr, made.header, 0, made.name);
    }
    ScalarLocalsMade(g_Localvarcnt - 1);
    return true;
}

} // namespace fw
