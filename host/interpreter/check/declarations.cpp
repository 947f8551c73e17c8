/*
 * Gathers the names that a prepared program declares, so that later checks can judge a use that
 * stands before its declaration. Every program line is put in upper case and sorted by its first
 * keyword, and its names go into sets shared by the whole program, whatever their scope. The
 * queries at the end read those sets together with the labels and the language's own words.
 */
#include "host/interpreter/check/declarations.h"

#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/devices/models/board_keywords.h"
#include "host/interpreter/check/word_lists.h"
#include "host/interpreter/core/program/preparation.h"
#include "host/interpreter/core/statements/dispatcher.h"
#include "host/interpreter/text/source_line.h"

namespace host {
namespace {

using source::TakeName;

void Declare(ProgramDeclarations& declarations, std::string_view name, bool is_array = false)
{
    // An item without a name, as in an empty list, declares nothing.
    if (name.empty())
        return;
    declarations.names.emplace(source::WithoutSuffix(name));
    if (is_array)
        declarations.arrays.emplace(source::WithoutSuffix(name));
}

// [[AS] type] name [(bounds)] ..., ...   Returns the number of items.
int DeclareList(ProgramDeclarations& declarations, std::string_view list)
{
    const std::vector<std::string_view> items = source::SplitArguments(list);
    for (std::string_view item : items) {
        std::string_view name = TakeName(item);
        // Skips the words before the name: "AS INTEGER N" ends at N. AS, BYVAL and BYREF are
        // skipped just when another name follows, so they can be names themselves. In "N AS
        // INTEGER" the first word is the name already.
        while (source::IsOneOf(name, "INTEGER FLOAT STRING") ||
               (source::IsOneOf(name, "AS BYVAL BYREF") && !source::NameAt(item, 0).empty()))
            name = TakeName(item);
        Declare(declarations, name, item.starts_with('('));
    }
    return common::Trim(list).empty() ? 0 : static_cast<int>(items.size());
}

// name [(parameters)] [AS type]; a SUB may leave the brackets out.
void DeclareRoutine(ProgramDeclarations& declarations, bool is_sub, std::string_view header, int source_line)
{
    const std::string name(TakeName(header));
    if (name.empty())
        return;
    // What follows the brackets is the result's type and must not count as a parameter. For the
    // same reason "FUNCTION F AS INTEGER" gets an empty list; otherwise its type would make one
    // parameter.
    if (header.starts_with('('))
        header = source::BracketContents(header, 0);
    else if (!is_sub)
        header = {};
    // The count is kept under the name with its suffix, whereas Declare drops the suffix. A later
    // routine of the same name replaces the count.
    declarations.parameter_counts[name] = DeclareList(declarations, header);
    Declare(declarations, name);

    if (g_BoardKeywordsLoaded && (IsCommandOfSomeBoard(name) || IsPioMnemonic(name)))
        AddCheckProblem(source_line, name + " is a reserved word (an Kestrel command), so a SUB or FUNCTION can't be "
                                            "called that: rename it");
}

void CollectFromStatement(ProgramDeclarations& declarations, std::string_view rest, int source_line)
{
    // The order of lines matters for FOR: its variable counts as declared just while no OPTION
    // EXPLICIT has been read. In the PIO test each TakeName moves on by a word, so the buffer's
    // name is next when all have matched.
    const std::string_view keyword = TakeName(rest);
    if (keyword == "OPTION" && source::StartsWithWord(rest, "EXPLICIT"))
        declarations.explicit_on = true;
    else if (keyword == "SUB" || keyword == "FUNCTION")
        DeclareRoutine(declarations, keyword == "SUB", rest, source_line);
    else if (source::IsOneOf(keyword, "DIM LOCAL CONST STATIC"))
        DeclareList(declarations, rest);
    else if (keyword == "TYPE" || (keyword == "FOR" && !declarations.explicit_on))
        Declare(declarations, TakeName(rest));
    else if (keyword == "PIO" && TakeName(rest) == "MAKE" && TakeName(rest) == "RING" && TakeName(rest) == "BUFFER")
        Declare(declarations, TakeName(rest), true);
}

bool IsPinName(std::string_view name)
{
    // GP with one or two digits, GP0 to GP99; whether the board has such a pin is not tested.
    return name.starts_with("GP") && (name.size() == 3 || name.size() == 4) &&
           std::ranges::all_of(name.substr(2), common::IsDigit<char>);
}

} // namespace

bool ProgramDeclarations::IsArray(std::string_view name) const
{
    return arrays.contains(source::WithoutSuffix(name));
}

bool ProgramDeclarations::IsMember(std::string_view name) const
{
    // Looks at what stands before the first dot; the member's own name is not checked.
    const size_t dot = name.find('.');
    return dot != std::string_view::npos && names.contains(name.substr(0, dot));
}

bool ProgramDeclarations::IsDeclaredName(std::string_view name) const
{
    return IsLanguageWord(name) || IsMember(name) || names.contains(source::WithoutSuffix(name)) ||
           g_Labels.contains(name) || IsPinName(name);
}

ProgramDeclarations CollectDeclarations()
{
    ProgramDeclarations declarations;
    // The program's lines count from 1. Problems carry the record's source_line, not this index.
    for (int index = 1; index <= g_LineCount; ++index) {
        const ProgramLine& record = g_ProgramLines[index];
        CollectFromStatement(declarations, common::UpperCase(common::ToUtf8(record.text)), record.source_line);
    }
    return declarations;
}

} // namespace host
