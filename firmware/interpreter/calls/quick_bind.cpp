// What the binding of a quick call's locals keeps, and its ways out of line.
#include "firmware/interpreter/calls/quick_call.h"

#include <algorithm>
#include <bit>

namespace fw {
namespace quick_bind {

constinit std::array<FrameSteps, kReadyFrames> frame_steps{};

namespace {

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

} // namespace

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

} // namespace quick_bind

namespace {

constexpr int64_t kCopyBytes = std::max<int64_t>(kMaxStringLength + 1, kPageSize); // as NewVariableStorage takes it

} // namespace

// The blocks of the string parameters that take a copy, as OwnStringBlock takes them, in their order, filled: nothing
// else has been taken for the call, and where one cannot be had those taken before it are given back before the lack
// of memory is reported, so that it leaves nothing behind.
[[gnu::noinline]] void QuickCall::TakeStringBlock()
{
    for (unsigned copies = copies_; copies != 0; copies &= copies - 1) {
        const int index = std::countr_zero(copies);
        Local& local = locals_[index];
        const auto* const from = reinterpret_cast<const uint8_t*>(local.value);
        const std::string_view characters =
            literals_ >> index & 1
                ? std::string_view(reinterpret_cast<const char*>(from), static_cast<uint8_t>(local.head >> 16))
                : StringView(from);
        auto* const storage = static_cast<uint8_t*>(GetMemoryNull(kCopyBytes));
        if (!storage) [[unlikely]]
            GiveBackCopies(index);
        StoreString(storage, characters);
        local.value = reinterpret_cast<uintptr_t>(storage);
        local.head = frame_->locals[index].head;
    }
    // The temporary blocks of the arguments, below any that the call has taken since for a string result.
    if (copies_ & temporary_) {
        for (int at = held_ - 1; at >= temporaries_; --at)
            ClearSpecificTempMemory(g_StrTmp[at]);
    }
}

namespace quick_bind {

// The blocks of the string parameters that the placed way copies, by `copies`, as TakeStringBlock takes them: each
// word the characters' source (a literal's after its quote, whose length the list keeps, or a string's storage), and
// then the block.
[[gnu::noinline]] void TakeCopyBlocks(const QuickList& list, Text p, unsigned copies, uint64_t* words)
{
    for (unsigned rest = copies; rest != 0; rest &= rest - 1) {
        const int index = std::countr_zero(rest);
        const auto* const from = reinterpret_cast<const uint8_t*>(words[index]);
        const QuickArgument& argument = list.arguments[index];
        const std::string_view characters =
            list.lean[index] == static_cast<uint8_t>(LeanArgument::kStringLiteral)
                ? std::string_view(reinterpret_cast<const char*>(p + argument.start + 1),
                                   static_cast<uint8_t>(argument.number_bits))
                : StringView(from);
        auto* const storage = static_cast<uint8_t*>(GetMemoryNull(kCopyBytes));
        if (!storage) [[unlikely]] {
            for (unsigned taken = copies & ((1u << index) - 1); taken != 0; taken &= taken - 1)
                FreeMemory(reinterpret_cast<void*>(words[std::countr_zero(taken)]));
            OutOfMemory(kCopyBytes);
        }
        StoreString(storage, characters);
        words[index] = reinterpret_cast<uintptr_t>(storage);
    }
}

} // namespace quick_bind

// The blocks that TakeStringBlock has taken for the copies before the one at `index`, given back, and the lack of
// memory for that one reported.
[[gnu::noinline]] void QuickCall::GiveBackCopies(int index)
{
    for (unsigned taken = copies_ & ((1u << index) - 1); taken != 0; taken &= taken - 1)
        FreeMemory(reinterpret_cast<void*>(locals_[std::countr_zero(taken)].value));
    OutOfMemory(kCopyBytes);
}

} // namespace fw
