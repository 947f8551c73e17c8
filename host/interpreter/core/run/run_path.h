// The records that a run has begun, as the step notes them for the Step Back history and the TRACE ring.
//
// A run mostly begins one record after the other, and the lines that the history and the ring take from such a stretch
// follow from the records themselves. So the step notes only where the run jumped: a stretch of records begun in a
// row is kept as its first and last record, and the history and the ring are written from the stretches when either
// is read, when the records are about to change, when TRACE is switched, and when the log of stretches is full. The
// lines written are those that noting each record as it began would have written; of a full log, only the stretches
// whose lines the history and the ring can still hold are written.
#pragma once

#include "host/interpreter/core/program/program_lines.h"

#include <array>
#include <climits>

namespace host {

struct RunPath {
    static constexpr int kSize = 32768;
    static constexpr int kNoStretch = INT_MIN; // no record's index

    struct Stretch {
        int first;
        int end; // one past its last record
    };

    std::array<Stretch, kSize> stretches;
    int count = 0;                // stretches ended and not yet written
    Stretch going{0, kNoStretch}; // the stretch going on; its end is kNoStretch when none goes on
    bool at_once = false;         // each record is noted as it begins: see NoteRecordsAtOnce
};

inline RunPath g_RunPath;

// For the record that begins a stretch with none going on, or with the log full.
[[gnu::noinline]] void BeginStretchSlowly(int index);

// The step's note of a record that it begins.
[[gnu::always_inline]] inline void NoteRecordInPath(int index)
{
    RunPath& path = g_RunPath;
    if (index == path.going.end) [[likely]] {
        path.going.end = index + 1;
        return;
    }
    const int count = path.count;
    if (path.going.end == RunPath::kNoStretch || count == RunPath::kSize) [[unlikely]]
        return BeginStretchSlowly(index);
    path.stretches[count] = path.going;
    path.count = count + 1;
    path.going = {index, index + 1};
}

// Writes what the stretches hold into the history and the ring, which are then as noting each record would have left
// them. The next record begins a stretch afresh.
void WriteOutRunPath();

// Whether each record is noted as it begins, for a traced line is shown as it begins. With nothing kept (KeptFactsOff)
// each is too, for the tests to hold the stretches against.
void NoteRecordsAtOnce(bool traced);

} // namespace host
