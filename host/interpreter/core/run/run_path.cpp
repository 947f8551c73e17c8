#include "host/interpreter/core/run/run_path.h"

#include "host/interpreter/core/run/debugging.h"
#include "host/interpreter/core/run/execution.h"
#include "host/interpreter/core/run/trace.h"

namespace host {
namespace {

// The history takes a record's line when the record begins its line.
void NoteHistory(const ProgramLine& line)
{
    if (line.starts_line)
        g_RunHistory.Record(line.source_line);
}

struct WriteFrom {
    int history = 0; // the first stretch whose lines the history can still hold
    int trace = 0;   // the same for the ring
};

// Counted from the newest stretch back, until each has as many lines as it holds. A record after the first of its
// stretch begins a line of the ring exactly when it begins its source line and is the program's (a record's
// starts_line is that its source line differs from the record's before it); the first record of a stretch is counted
// only where the record begun before it, the last of the stretch before, is the program's too, which settles it.
WriteFrom FindWhereToWriteFrom()
{
    const RunPath& path = g_RunPath;
    WriteFrom from;
    int history = 0;
    int traced = 0;
    bool history_found = false;
    bool trace_found = false;
    for (int stretch = path.count - 1; stretch >= 0 && !(history_found && trace_found); --stretch) {
        const RunPath::Stretch& s = path.stretches[stretch];
        for (int index = s.end - 1; index > s.first; --index) {
            const ProgramLine& line = g_ProgramLines[index];
            if (line.starts_line) {
                ++history;
                traced += line.source_line > 0;
            }
        }
        const ProgramLine& first = g_ProgramLines[s.first];
        history += first.starts_line;
        if (stretch > 0 && first.source_line > 0) {
            const int before = path.stretches[stretch - 1].end - 1;
            const int line_before = g_ProgramLines[before].source_line;
            traced += line_before > 0 && !(line_before == first.source_line && s.first == before + 1);
        }
        if (!history_found && history >= RunHistory::kSize) {
            history_found = true;
            from.history = stretch;
        }
        if (!trace_found && traced >= TraceRing::kSize) {
            trace_found = true;
            from.trace = stretch;
        }
    }
    return from;
}

// Where the ring stood before the stretch: its line and index are those of the last record of the program begun
// before it. With none in the stretches before it, the ring's own are.
void SetTraceStateBefore(int stretch)
{
    const RunPath& path = g_RunPath;
    for (int earlier = stretch - 1; earlier >= 0; --earlier) {
        const RunPath::Stretch& s = path.stretches[earlier];
        for (int index = s.end - 1; index >= s.first; --index) {
            const int source_line = g_ProgramLines[index].source_line;
            if (source_line > 0) {
                g_TraceRing.last_line = source_line;
                g_TraceRing.last_index = index;
                return;
            }
        }
    }
}

void WriteStretches()
{
    RunPath& path = g_RunPath;
    const WriteFrom from = FindWhereToWriteFrom();
    for (int stretch = from.history; stretch < path.count; ++stretch) {
        for (int index = path.stretches[stretch].first; index < path.stretches[stretch].end; ++index)
            NoteHistory(g_ProgramLines[index]);
    }
    SetTraceStateBefore(from.trace);
    for (int stretch = from.trace; stretch < path.count; ++stretch) {
        for (int index = path.stretches[stretch].first; index < path.stretches[stretch].end; ++index)
            RecordTraceLine(g_ProgramLines[index].source_line, index);
    }
    path.count = 0;
}

} // namespace

void BeginStretchSlowly(int index)
{
    RunPath& path = g_RunPath;
    if (path.going.end != RunPath::kNoStretch) {
        WriteStretches();
        path.stretches[path.count++] = path.going;
    }
    if (path.at_once) {
        path.going.end = RunPath::kNoStretch;
        WriteOutRunPath();
        const ProgramLine& line = g_ProgramLines[index];
        NoteHistory(line);
        return RecordTraceLine(line.source_line, index);
    }
    path.going = {index, index + 1};
}

void WriteOutRunPath()
{
    RunPath& path = g_RunPath;
    if (path.going.end != RunPath::kNoStretch) {
        if (path.count == RunPath::kSize)
            WriteStretches();
        path.stretches[path.count++] = path.going;
        path.going.end = RunPath::kNoStretch;
    }
    if (path.count > 0)
        WriteStretches();
}

void NoteRecordsAtOnce(bool traced)
{
    WriteOutRunPath();
    g_RunPath.at_once = traced || KeptFactsOff();
}

} // namespace host
