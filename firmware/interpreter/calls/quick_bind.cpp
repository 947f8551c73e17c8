// The binding of a quick call's locals: the level's slots made from the routine's ready frame at once, the steps that
// the level took followed again at the next call that takes the same, and the locals published.
#include <array>
#include <cstring>

#include "firmware/interpreter/calls/ready_frame.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/scalar_locals.h"
#include "firmware/interpreter/variable_access.h"
#include "firmware/interpreter/variable_store.h"

namespace fw {
namespace {

// Where the level's steps for a ready frame's locals led at the routine's last followed call that could keep them:
// the same steps taken from the same state (each local's slot, canon, type, level, size and flags, the address that a
// reference refers to, and the level's state before the first, as SymStepLevel names them) lead there again, so that
// a routine called from a loop with the same variables takes its level on without a look at the table of steps. Only
// a call whose every step could be followed, none of its names hiding a caller's local, is kept.
struct FrameSteps {
    // Each local's type, level, size and flags as its slot holds them: its step's high word. The low word, the canon
    // and the slot, follows from the frame and the first slot, which are compared once for all of them.
    uint32_t kind[kReadyLocals];
    uint64_t referred[kReadyLocals];
    uint32_t serial; // the frame's, as it was worked out when the steps were taken
    int32_t first;   // the slot of the first local
    uint32_t from;   // SymBindGenG and the level's SymLevelGen before the first step, as SymStepLevel sums them
    uint32_t to;     // the level's SymLevelGen after the last
    int count;       // 0 for none kept
};
constinit std::array<FrameSteps, kReadyFrames> frame_steps{};

// The level's step for the local in slot `index`, made by MakeQuickLocals, as SymStepLevel takes it.
inline uint64_t StepOfLocal(int index, uint64_t& referred)
{
    const VarSlot& slot = *g_slotrec[index];
    uint32_t kind;
    std::memcpy(&kind, &slot.type, sizeof kind);
    uint64_t value;
    std::memcpy(&value, &slot.value, sizeof value);
    referred = slot.type & kTypeReference ? value : 0;
    return static_cast<uint64_t>(kind) << 32 | static_cast<uint32_t>(SymLocalLinks[index].canon << 16 | index);
}

// Where the locals from `first` on could not be taken on by what `kept` holds: the level's steps, in their order, and
// what they led to kept where each could be followed.
[[gnu::noinline]] void StepQuickLocals(FrameSteps& kept, uint32_t serial, int first, int total, uint32_t from,
                                       bool keep)
{
    uint64_t steps[kReadyLocals];
    uint64_t referred[kReadyLocals];
    for (int i = 0; i < total; ++i) {
        steps[i] = StepOfLocal(first + i, referred[i]);
        const bool hides_callers = SymLocalLinks[first + i].hidden != kNoSlot;
        keep = keep && !hides_callers;
        SymStepLevel(steps[i], referred[i], hides_callers);
    }
    const int level = g_LocalIndex;
    if (!keep || total == 0 || g_KeptFactsOff || (SymLevelState[level] & kLevelFresh))
        return;
    kept.serial = serial;
    kept.first = first;
    kept.from = from;
    kept.to = SymLevelGen[level];
    kept.count = total;
    for (int i = 0; i < total; ++i)
        kept.kind[i] = static_cast<uint32_t>(steps[i] >> 32);
    std::memcpy(kept.referred, referred, total * sizeof *referred);
}

// Makes them as AddScalarLocal would, every one of them, with what they share (the first slot, the level, the cache)
// held for the whole loop: the compiler would read each again after every byte written to a slot. The chunks that
// hold their slots are made first, as none can fail to be made once they are. Where they are followed, each is
// compared with what the frame's last followed call kept, and where one differs the level's steps are taken once
// they are all made, in their order, as nothing that a step reads is written by making a slot.
template <bool kFollow>
VarSlot* MakeQuickLocals(const ReadyFrame& frame, int total, const QuickCall::Local* locals)
{
    const int first = g_Localvarcnt;
    const int end = first + total;
    // A frame's slots lie in at most two chunks: that of its first and that of its last.
    static_assert(kReadyLocals <= kSlotsPerChunk);
    if (total > 0) {
        const unsigned first_chunk = static_cast<unsigned>(first) / kSlotsPerChunk;
        const unsigned last_chunk = static_cast<unsigned>(end - 1) / kSlotsPerChunk;
        if (!g_varmem.local[first_chunk] || !g_varmem.local[last_chunk]) [[unlikely]] {
            VarLocalChunk(static_cast<int>(first_chunk));
            VarLocalChunk(static_cast<int>(last_chunk));
        }
    }
    const uint32_t level = static_cast<uint32_t>(g_LocalIndex) << 8;
    SymbolBinding* const bindings = SymBindings;
    FrameSteps* kept = nullptr;
    uint32_t from = 0;
    bool followable = false;
    bool same = false;
    VarSlot* last = nullptr;
    if constexpr (kFollow) {
        kept = &frame_steps[frame.place];
        const int at = g_LocalIndex;
        followable = at < kBindingLevels && !(SymLevelState[at] & kLevelFresh);
        if (followable)
            from = SymBindGenG + SymLevelGen[at];
        // The same frame from the same slot makes the same names and canons in the same slots.
        same = followable && kept->count == total && kept->from == from && kept->serial == frame.serial &&
               kept->first == first;
    }
    for (int index = first; index < end; ++index) {
        const ReadyLocal& ready = frame.locals[index - first];
        const QuickCall::Local& local = locals[index - first];
        SymbolBinding& binding = bindings[ready.canon];
        const int16_t hidden = binding.local;
        VarSlot& slot = *g_slotrec[index];
        last = &slot;
        std::memcpy(slot.name, ready.name, kSlotNameSize);
        // The type, level, size and flags, in the order of the slot's bytes, which the level's step takes as they are.
        const uint32_t kind = local.head | level;
        std::memcpy(&slot.type, &kind, sizeof kind);
        std::memset(slot.dims, 0, sizeof slot.dims);
        std::memcpy(&slot.value, &local.value, sizeof local.value);
        SymLocalLinks[index] = {ready.canon, hidden};
        binding.local = static_cast<int16_t>(index);
        if constexpr (kFollow) {
            const uint64_t referred = local.head & kTypeReference ? local.value : 0;
            same = same && hidden == kNoSlot && kept->kind[index - first] == kind &&
                   kept->referred[index - first] == referred;
        }
    }
    if constexpr (kFollow) {
        if (same && total > 0)
            SymLevelGen[g_LocalIndex] = kept->to;
        else
            StepQuickLocals(*kept, frame.serial, first, total, from, followable);
    }
    g_Localvarcnt = end;
    if (g_localpeak < end)
        g_localpeak = end;
    if (total > 0)
        g_StructArg = frame.last_struct_type; // as the frame's locals are all that a call made from it makes
    return last;
}

} // namespace

// The block of the string parameter that takes a copy, as OwnStringBlock takes it, filled: nothing else has been taken
// for the call, so that a lack of memory leaves nothing behind.
[[gnu::noinline]] void QuickCall::TakeStringBlock()
{
    const int index = __builtin_ctz(copies_); // which Bind has found set
    Local& local = locals_[index];
    const auto* const from = reinterpret_cast<const uint8_t*>(local.value);
    const std::string_view characters =
        literals_ & copies_ ? std::string_view(reinterpret_cast<const char*>(from), static_cast<uint8_t>(local.head >> 16)) : StringView(from);
    uint8_t* const storage = NewVariableStorage(kMaxStringLength + 1);
    StoreString(storage, characters);
    local.value = reinterpret_cast<uintptr_t>(storage);
    local.head = frame_->locals[index].head;
    // The temporary blocks of the arguments, below any that the call has taken since for a string result.
    if (copies_ & temporary_) {
        for (int at = held_ - 1; at >= temporaries_; --at)
            ClearSpecificTempMemory(g_StrTmp[at]);
    }
}

VarSlot* QuickCall::Bind()
{
    if (copies_) [[unlikely]]
        TakeStringBlock();
    const ReadyFrame& ready = *frame_;
    const int total = total_;
    // A recursion, where every depth is a level of its own, is not followed; nor is a level with a block of its own,
    // whose address is no part of a step, as the full way has it.
    const bool follow = SymStartCall(layout_->following) && !copies_ &&
                        !(total > 0 && SymBindings[ready.locals[0].canon].local != kNoSlot);
    // The last local made, which is the result where there is one.
    VarSlot* last;
    if (follow) [[likely]] {
        last = MakeQuickLocals<true>(ready, total, locals_);
        if (total > 0)
            ScalarLocalsMade(g_Localvarcnt - 1);
        SymNoteCallMade(layout_->following);
    } else {
        last = MakeQuickLocals<false>(ready, total, locals_);
        SymNoteLevelMadeBy(ready.serial, g_Localvarcnt - total); // a new generation, which a block of its own needs too
        if (total > 0)
            PublishScalar(g_Localvarcnt - 1);
    }
    return short_result_ ? last : nullptr;
}

} // namespace fw
