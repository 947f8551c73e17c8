// Copies of pieces of the program's text that stay where they are until the program changes, such as the statement
// between THEN and ELSE, which needs an end of its own. What is kept for places of the program may be kept for places
// in them too, as they change with it and only with it.
#pragma once

#include "firmware/interpreter/program/images.h"

#include <cstdint>

#pragma GCC visibility push(hidden)

namespace fw {

inline constexpr int kKeptCopiesSize = 2048;

struct KeptCopies {
    uint32_t generation; // of the program that the copies were made from
    int used;
    int running; // statements running from a copy: the store is not emptied under them
    uint8_t bytes[kKeptCopiesSize];
};
extern KeptCopies g_KeptCopies;

inline bool InKeptCopy(Text position)
{
    return static_cast<uintptr_t>(position - g_KeptCopies.bytes) < sizeof g_KeptCopies.bytes;
}

// For a run of the tests that compare a program's results with and without what is kept for the places of the
// program (QLN_NO_KEPT_FACTS=1, set for the test drivers): nothing is kept, so that every statement works out what it
// needs from the text as at its first run. It is looked at only where a fact would be kept, never where one is used.
extern bool g_KeptFactsOff;

#ifdef QUILLON_EDITION
// Whether what is worked out from the text at `position` may be kept for that place.
inline bool InKeptText(Text position)
{
    return (InProgramMemory(position) || InLibrary(position) || InKeptCopy(position)) && !g_KeptFactsOff;
}
#endif

// A copy of the text from `start` to `end` with the two zeros that end a statement behind it; null where the store has
// no room for it.
Text KeepCopy(Text start, Text end);

// A statement that ran from a copy has ended. One left by an error counts as running until the next command line.
inline void LeaveCopy()
{
    --g_KeptCopies.running;
}

// Nothing runs from a copy any more.
inline void ForgetRunningCopies()
{
    g_KeptCopies.running = 0;
}

} // namespace fw

#pragma GCC visibility pop
