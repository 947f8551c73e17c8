// SAVE CONTEXT, LOAD CONTEXT and LIST VARIABLES.
#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "host/devices/models/frontend.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/formatting.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/storage/saved_variables.h"

#include <algorithm>

namespace host {
namespace {

// Level 0 as SAVE CONTEXT left it.
std::optional<std::vector<VariableCopy>> g_SavedContext;

std::string TypeWord(const SimVar& value)
{
    const std::string_view type = value.IsString() ? "STRING" : value.IsInteger() ? "INTEGER" : "FLOAT";
    return (value.is_const ? "CONST " : "") + std::string(type);
}

// The key of an array or structure can carry a suffix from "(" or "{" on, which is cut off. A key
// with neither comes back whole, because substr accepts npos as its length.
std::string NameOf(const Variable& variable)
{
    const std::string& key = variable.Key();
    return key.substr(0, key.find_first_of("({"));
}

// Whole formatted lines are sorted, so variables group by their leading word first, such as CONST,
// FLOAT or INTEGER, and by name within it. A level without variables adds nothing, not even its
// heading, and level 0 has no heading.
void AppendLevel(int level, std::string& listing)
{
    std::vector<std::string> lines;
    for (const Variable* variable : g_ScopeTable[level].variables)
        lines.push_back(FormatVariableLine(*variable));
    std::ranges::sort(lines, [](const std::string& a, const std::string& b) { return common::LessIgnoringCase(a, b); });
    if (level > 0 && !lines.empty())
        listing += "LOCAL in " + std::string(g_ScopeTable[level].RoutineName()) + ":\n";
    for (const std::string& line : lines)
        listing += line + "\n";
}

} // namespace

// Structures and arrays are handled first, since they are listed by type or size and not by a
// single value. An array with dims 2, d1 10 and d2 3 gives "FLOAT a(10, 3)"; with one dimension it
// gives "FLOAT a(10)".
std::string FormatVariableLine(const Variable& variable)
{
    const SimVar& value = variable.value;
    if (variable.IsStructure())
        return "STRUCT " + NameOf(variable) + " AS " + common::ToUtf8(value.text);
    if (variable.IsArray()) {
        const ArrayShape& shape = variable.Shape();
        return TypeWord(value) + " " + NameOf(variable) + "(" + std::to_string(shape.d1) +
               (shape.dims == 2 ? ", " + std::to_string(shape.d2) : "") + ")";
    }
    if (value.IsString())
        return TypeWord(value) + " " + variable.Key() + " = \"" + common::ToUtf8(value.text) + "\"";
    return TypeWord(value) + " " + variable.Key() + " = " +
           (value.IsInteger() ? std::to_string(value.integer) : FormatNumber(value.number));
}

// SAVE CONTEXT [CLEAR] | LOAD CONTEXT [KEEP]
void StmtContext(bool is_save)
{
    const bool option = AcceptKeyword(is_save ? "CLEAR" : "KEEP");
    // Both checks come before any change, so a refused statement leaves the variables and the
    // saved copy as they were.
    if (!ExpectStatementEnd() ||
        !Require(g_ScopeLevel == 0, "SAVE / LOAD CONTEXT must be used in the main program, not in a SUB or FUNCTION"))
        return;
    if (is_save) {
        // A second SAVE CONTEXT replaces the earlier copy; emplace starts again from an empty
        // list.
        std::vector<VariableCopy>& copy = g_SavedContext.emplace();
        for (const Variable* variable : g_ScopeTable[0].variables)
            copy.push_back(CopyVariable(*variable));
        // Counted before the scope is cleared, or the log line would not tell how many variables
        // were saved.
        const int64_t count = CountScopeEntries(0);
        if (option)
            ClearScope(0);
        AddSimulationLogLine("SAVE CONTEXT: " + std::to_string(count) + " variables put aside" +
                             (option ? ", and cleared" : ""));
        return;
    }
    // Tested before ClearScope, so that LOAD CONTEXT without a saved copy does not cost the
    // program its present variables.
    if (!Require(g_SavedContext.has_value(), "No saved context (use SAVE CONTEXT first)"))
        return;
    // Variables made since the save go too: the level ends up holding the saved ones and is not a
    // mix of both.
    ClearScope(0);
    for (const VariableCopy& copy : *g_SavedContext)
        RestoreVariable(0, copy);
    // Without KEEP the copy serves once, and a second LOAD CONTEXT raises the error above.
    if (!option)
        g_SavedContext.reset();
    AddSimulationLogLine("LOAD CONTEXT: " + std::to_string(CountScopeEntries(0)) + " variables back" +
                         (option ? ", saved copy kept" : ""));
}

// The globals and, inside a routine, its own locals; not those of its callers.
void ListVariables()
{
    if (!ExpectStatementEnd())
        return;
    std::string listing;
    AppendLevel(0, listing);
    // At level 0 the call above has already listed everything, and a second one would repeat the
    // globals.
    if (g_ScopeLevel > 0)
        AppendLevel(g_ScopeLevel, listing);
    PrintMultiLine(0, listing.empty() ? "No variables\n" : listing);
}

} // namespace host
