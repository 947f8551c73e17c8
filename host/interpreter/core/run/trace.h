// The TRACE statement and the record of executed lines that it shows.
#pragma once

#include "host/interpreter/core/run/run_state.h"

#include <array>

namespace host {

// The ring outlives runs, so that TRACE LIST can be typed after one has failed.
struct TraceRing {
    static constexpr int kSize = 256;

    std::array<int, kSize> lines{};
    uint64_t count = 0; // ever recorded
    int last_line = 0;
    int last_index = 0;
    bool is_on = false;
};

inline TraceRing g_TraceRing;

void ShowTracedLine(int source_line);

// A line counts once for each pass through it, however many statements it holds. The library's do not count.
inline void RecordTraceLine(int source_line, int index)
{
    if (source_line <= 0)
        return;
    TraceRing& ring = g_TraceRing;
    const bool continues_line = source_line == ring.last_line && index == ring.last_index + 1;
    ring.last_index = index;
    if (continues_line)
        return;
    ring.last_line = source_line;
    ring.lines[ring.count++ % TraceRing::kSize] = source_line;
    if (ring.is_on)
        ShowTracedLine(source_line);
}

void StmtTrace();

} // namespace host
