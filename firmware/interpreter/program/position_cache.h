// What a statement works out from the program's own text, such as the line that GOTO 100 goes to, kept by the place
// of that text. The prepared program's generation changes with every edit, RUN, NEW, CHAIN and LIBRARY change, and an
// entry of an earlier generation counts as empty. Text outside the program and the library, such as a line typed at
// the prompt, changes in place, so it is never kept, unless it is a copy of the program's that stays until the program
// changes (kept_copies.h).
#pragma once

#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/kept_copies.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#pragma GCC visibility push(hidden)

namespace fw {

extern uint32_t g_ProgramGeneration;

// The RP2350 has the room to keep more places, and its programs are the longer ones: there, a loop of a few hundred
// statements keeps what it works out for all of them.
inline constexpr bool kLargerChip = kChip == Chip::RP2350;

// The program text may have changed: forget what every cache holds.
inline void ForgetProgramPositions()
{
    ++g_ProgramGeneration;
}

// With `kWays` above 1, a position may take any of that many entries, the last kept first, so that places whose
// entries coincide do not keep pushing each other out.
template <typename Value, int kEntries, int kWays = 1>
class PositionCache {
    static_assert((kEntries & (kEntries - 1)) == 0 && kEntries % kWays == 0);
    static constexpr int kSets = kEntries / kWays;

public:
    // The value kept for `position`, or null.
    Value* Find(Text position)
    {
        Entry* const set = &entries_[Index(position) * kWays];
        for (int way = 0; way < kWays; ++way) {
            if (set[way].position == position)
                return set[way].generation == g_ProgramGeneration ? &set[way].value : nullptr;
        }
        return nullptr;
    }

    // The entry that `position` takes, for a caller that keeps it beside the position to look there again without
    // working out the index.
    const void* SlotOf(Text position) const
    {
        static_assert(kWays == 1);
        return &entries_[Index(position)];
    }

    // As Find, for an entry that SlotOf gave, which holds the value for `position` only if SlotOf gave it for
    // `position`.
    Value* FindInSlot(const void* slot, Text position)
    {
        Entry* const entry = static_cast<Entry*>(const_cast<void*>(slot));
        return entry->position == position && entry->generation == g_ProgramGeneration ? &entry->value : nullptr;
    }

    // Whether `value`, which Find gave for `position`, is still the value kept for it, for a caller that keeps the
    // value's address beside its own entry: false once another position or program has taken the entry, or the
    // position has moved to another way of its set.
    bool Holds(const Value* value, Text position) const
    {
        static_assert(std::is_standard_layout_v<Entry>);
        const auto* const entry =
            reinterpret_cast<const Entry*>(reinterpret_cast<const char*>(value) - offsetof(Entry, value));
        return entry->position == position && entry->generation == g_ProgramGeneration;
    }

    void Keep(Text position, const Value& value)
    {
        if (!InKeptText(position))
            return;
        Entry* const set = &entries_[Index(position) * kWays];
        if constexpr (kWays > 1) {
            // The others move down one, over the position's own entry if it has one.
            int way = 0;
            while (way < kWays - 1 && set[way].position != position)
                ++way;
            for (; way > 0; --way)
                set[way] = set[way - 1];
        }
        set[0] = {position, g_ProgramGeneration, value};
    }

private:
    struct Entry {
        Text position;
        uint32_t generation;
        Value value;
    };

    static int Index(Text position)
    {
        const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(position));
        return (address ^ address >> 9) & (kSets - 1);
    }

    std::array<Entry, kEntries> entries_{};
};

} // namespace fw

#pragma GCC visibility pop
