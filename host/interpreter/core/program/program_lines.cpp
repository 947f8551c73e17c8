/*
 * Looks up statements by editor line and names among the routines and labels, changing nothing in
 * the shared tables.
 */
#include "host/interpreter/core/program/program_lines.h"

#include "host/interpreter/core/run/calls.h"

namespace host {

int FindLineTableEntry(int source_line, int offset)
{
    int index = 1;
    while (index <= g_LineCount && (source_line <= 0 || g_ProgramLines[index].source_line < source_line))
        ++index;
    return IsInProgram(index + offset) && g_ProgramLines[index + offset].source_line == source_line ? index + offset
                                                                                                    : index;
}

bool IsRoutineName(std::string_view name)
{
    return g_SubTable.contains(name);
}

bool IsFunctionName(std::string_view name)
{
    const auto found = g_SubTable.find(name);
    return found != g_SubTable.end() && found->second->is_function;
}

bool IsSubOrLabel(std::string_view name)
{
    return IsRoutineName(name) || g_Labels.contains(name);
}

} // namespace host
