// The prepared program: one record for each statement, with the labels and routines that lead to them.
// Every position in the program is an index into g_ProgramLines.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class Source;
class Statement;
struct Routine;

struct ProgramLine {
    std::u16string text;      // trimmed, without its comment
    int source_line = 0;      // in the editor, from 1; the library's lines are negative
    bool starts_line = false; // it is the first statement of its source line
    int start_column = 0;     // from 0, in UTF-16 units
    int end_column = 0;       // one past its last character

    // Written by the pre-scan; 0 for none.
    int link = 0;      // the other end of a loop or routine, or the next branch of an IF or SELECT CASE
    int block_end = 0; // the END IF or END SELECT of a branch
    int enclosing_do = 0;
    int enclosing_for = 0;

    std::shared_ptr<Source> source; // what the text was parsed into, once it has run
    const Statement* statement = nullptr; // source's statement, for the step to reach in one load
};

// Records 1 to g_LineCount. The library's come first. Record 0 stands for a statement typed in the command box.
inline std::vector<ProgramLine> g_ProgramLines(1);
inline int g_LineCount = 0;

inline bool IsInProgram(int index)
{
    return static_cast<unsigned>(index) - 1 < static_cast<unsigned>(g_LineCount);
}

// The record, or the empty record 0 for an index outside the program.
inline const ProgramLine& ProgramLineAt(int index)
{
    return g_ProgramLines[IsInProgram(index) ? index : 0];
}

// The index of statement number `offset` (from 0) of the source line, or of the line's first statement when it has
// fewer, or of the first statement after the line. g_LineCount + 1 when there is none.
int FindLineTableEntry(int source_line, int offset = 0);

template <class Value>
using NameMap = std::map<std::string, Value, std::less<>>;

// A label in upper case, or the digits of a line number, with the index of the statement that follows it.
inline NameMap<int> g_Labels;

// The SUBs and FUNCTIONs by their names in upper case, suffix included. See routines.h.
inline NameMap<std::shared_ptr<Routine>> g_SubTable;

// The CSUBs by name, with the source lines of their headers and with their machine code.
inline NameMap<int> g_CsubNames;
inline NameMap<std::vector<uint32_t>> g_CsubCode;

bool IsRoutineName(std::string_view name);
bool IsFunctionName(std::string_view name);

// The routines' names without their suffixes, which no variable may share.
inline std::set<std::string, std::less<>> g_RoutineBaseNames;

// Whether an interrupt can be sent there.
bool IsSubOrLabel(std::string_view name);

// The LIBRARY's text, which stands in front of every program. UTF-8 with LF line ends.
inline std::string g_LibraryText;

} // namespace host
