/*
 * Hands out room in one fixed buffer, front to back, and empties it as a whole once the program's
 * generation has moved on and no statement runs from a copy.
 */
#include "firmware/interpreter/program/kept_copies.h"

#include "firmware/interpreter/program/position_cache.h"

#include <algorithm>

namespace fw {

constinit KeptCopies g_KeptCopies{};
constinit bool g_KeptFactsOff = false;

Text KeepCopy(Text start, Text end)
{
    KeptCopies& copies = g_KeptCopies;
    if (copies.generation != g_ProgramGeneration && copies.running == 0) {
        copies.generation = g_ProgramGeneration;
        copies.used = 0;
    }
    const int length = static_cast<int>(end - start);
    // A generation that still differs here means that a copy is running, so nothing is added to
    // the old store.
    if (copies.generation != g_ProgramGeneration || length + 2 > kKeptCopiesSize - copies.used)
        return nullptr;
    uint8_t* const copy = copies.bytes + copies.used;
    std::fill_n(std::copy(start, end, copy), 2, 0);
    copies.used += length + 2;
    return copy;
}

} // namespace fw
