// What a statement works out from the program's own text, such as the line that GOTO 100 goes to, kept by the place
// of that text. The prepared program's generation changes with every edit, RUN, NEW, CHAIN and LIBRARY change, and an
// entry of an earlier generation counts as empty. Text outside the program and the library, such as a line typed at
// the prompt, changes in place, so it is never kept.
#pragma once

#include "firmware/interpreter/program/images.h"

#include <array>
#include <cstdint>

namespace fw {

extern uint32_t g_ProgramGeneration;

// The program text may have changed: forget what every cache holds.
inline void ForgetProgramPositions()
{
    ++g_ProgramGeneration;
}

template <typename Value, int kEntries>
class PositionCache {
    static_assert((kEntries & (kEntries - 1)) == 0);

public:
    // The value kept for `position`, or null.
    const Value* Find(Text position) const
    {
        const Entry& entry = entries_[Index(position)];
        return entry.position == position && entry.generation == g_ProgramGeneration ? &entry.value : nullptr;
    }

    void Keep(Text position, const Value& value)
    {
        if (InProgramMemory(position) || InLibrary(position))
            entries_[Index(position)] = {position, g_ProgramGeneration, value};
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
        return (address ^ address >> 9) & (kEntries - 1);
    }

    std::array<Entry, kEntries> entries_{};
};

} // namespace fw
