/*
 * Reads the definition line of a SUB, FUNCTION or CSUB into a RoutineLayout that holds names as
 * offsets from the definition and the list, result bounds and body as positions in the program.
 * BuildLayout takes the name and suffix, then the parameters, then a function's result, each
 * reader handing on the position where the next one starts. NoteScalar then sorts each declaration
 * by its suffix and AS type. The definition pointer is set last, so it marks an entry that was
 * read to its end.
 */
#include "firmware/interpreter/calls/routine_layout.h"

#include <algorithm>
#include <utility>

#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program/kept_copies.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/preparation.h"
#include "firmware/interpreter/variables.h"
#include "firmware/interpreter/declarations.h"

namespace fw {
namespace {

using Passing = LocalDeclaration::Passing;

// BYVAL and BYREF may also be written as two words.
Passing ReadPassingMark(Text& p)
{
    static constexpr KeywordValue<Passing> kMarks[] = {{"BYVAL", Passing::ByValue}, {"BYREF", Passing::ByReference}};
    static constexpr KeywordValue<Passing> kAfterBy[] = {{"VAL", Passing::ByValue}, {"REF", Passing::ByReference}};
    if (const auto* mark = MatchKeyword(p, kMarks))
        return mark->value;
    // Matched on a copy, so that p stays where it was when BY is not followed by VAL or REF.
    if (Text rest = checkstring(p, "BY")) {
        if (const auto* mark = MatchKeyword(rest, kAfterBy)) {
            p = rest;
            return mark->value;
        }
    }
    return Passing::Automatic;
}

// [AS type]
Text ReadTypeClause(Text p, LocalDeclaration& declaration)
{
    // Set ahead of the early return, so that a declaration without AS holds -1 as well.
    declaration.struct_type = -1;
    if (*p != tokenAS)
        return p;
    int type = 0;
    p = CheckIfTypeSpecified(SkipSpaces(p + 1), &type, false);
    declaration.type = type;
    declaration.struct_type = g_StructArg;
    return p;
}

// Whether the name, its suffix and its AS type make it a numeric scalar that MakeLocalScalar can declare, a string
// scalar, or for a parameter (`parameter`) a numeric array "name()".
void NoteScalar(Text definition, LocalDeclaration& declaration, bool parameter = false)
{
    // Needs offset and length, so the caller sets them first.
    const Text name = definition + declaration.offset;
    if (!IsSymbolReference(*name))
        return;
    const Text suffix = name + SymbolReferenceSize(*name);
    const int suffix_type = SuffixType(*suffix);
    const int declared = declaration.type & kValueTypeMask;
    const Text name_end = suffix + (suffix_type != 0);
    const bool is_array = parameter && name_end[0] == '(' && name_end[1] == ')';
    // Suffix and brackets must use up the whole name: a reference of n bytes with a suffix and
    // "()" has to be n + 3 long. A suffix that contradicts the AS type also leaves the declaration
    // unsorted.
    if (name_end + (is_array ? 2 : 0) != name + declaration.length || (suffix_type && declared && suffix_type != declared))
        return;
    if (suffix_type == kTypeString || declared == kTypeString) {
        // With the tests' switch of kept facts, a call makes it the full way, as every string was made before.
        if (!is_array && !g_KeptFactsOff) {
            declaration.scalar_type = kTypeString;
            declaration.has_suffix = suffix_type != 0;
        }
        // A string array leaves here too, with nothing noted.
        return;
    }
    if (declared & ~kTypeNumber)
        return;
    declaration.is_scalar = !is_array;
    declaration.is_array = is_array;
    // Stays 0 where neither a suffix nor AS names a type.
    declaration.scalar_type = static_cast<uint8_t>(suffix_type ? suffix_type : declared);
    declaration.has_suffix = suffix_type != 0;
}

// [BYVAL | BYREF] name [()] [AS type]
Text ReadParameter(Text p, Text definition, LocalDeclaration& parameter)
{
    parameter.passing = ReadPassingMark(p);
    const Text end = skipexpression(p);
    // The search starts behind the variable, so that no byte of the name is taken for AS. Without
    // a clause it gives end, where ReadTypeClause finds no AS.
    const Text type_clause = std::find(skipvar(p), end, tokenAS);
    // Without the spaces in front of AS, which are no part of the name.
    Text name_end = type_clause;
    while (name_end > p && name_end[-1] == ' ')
        --name_end;
    if (name_end == p)
        error("Argument list");
    parameter.offset = p - definition;
    parameter.length = name_end - p;
    ReadTypeClause(type_clause, parameter);
    NoteScalar(definition, parameter, true);
    return end;
}

// Returns the position behind the list.
Text ReadParameterList(Text definition, RoutineLayout& layout)
{
    // Also counts as 0 or 1 below, to step over the brackets only where there are some.
    const bool bracketed = *layout.list == '(';
    Text p = SkipSpaces(layout.list + bracketed);
    for (bool more = !AtStatementEnd(p) && *p != ')'; more;) {
        if (layout.parameter_count == kMaxParameters)
            SyntaxError();
        p = ReadParameter(SkipSpaces(p), definition, layout.parameters[layout.parameter_count++]);
        more = *p == ',';
        p += more;
    }
    // Both brackets or neither: "(a" and "a)" are errors alike.
    if (bracketed != (*p == ')'))
        SyntaxError();
    return SkipSpaces(p + bracketed);
}

// [AS type [(bounds)]]
void ReadResultClause(Text p, Text definition, RoutineLayout& layout)
{
    p = ReadTypeClause(p, layout.result);
    // Bounds count only behind an AS type; any other result is tried as a scalar.
    if (layout.result.type == 0 || *p != '(')
        return NoteScalar(definition, layout.result);
    if (!(layout.result.type & kTypeNumber))
        error("Variable type");
    layout.result_bounds = p;
}

void BuildLayout(Text definition, RoutineLayout& layout)
{
    layout = {};
    layout.following.resting = g_KeptFactsOff; // with the tests' switch, no call follows its level
    layout.line = LineOf(definition);
    layout.body = StatementEnd(definition);
    // Errors met while reading then refer to the definition's line; the caller's line is put back
    // at the end.
    const Text caller = std::exchange(CurrentLinePtr, layout.line);

    const int command = commandtbl_at(definition);
    const Text name = SkipSpaces(definition + kCommandTokenSize);
    Text p = SkipName(name);
    // The suffix is stepped over here, so the result's length includes it, as NoteScalar expects.
    if (IsTypeSuffix(*p))
        layout.suffix = *p++;
    if (layout.suffix && command != cmdFUN)
        error("Type specification is invalid: @", layout.suffix);
    layout.result.offset = name - definition;
    layout.result.length = p - name;
    layout.list = SkipSpaces(p);
    layout.is_csub = command == cmdCSUB;

    // A CSUB's list is only located, and its parameter count stays 0.
    if (command == cmdFUN) {
        if (*layout.list != '(')
            error("Function definition");
        ReadResultClause(ReadParameterList(definition, layout), definition, layout);
    } else if (command == cmdSUB) {
        ReadParameterList(definition, layout);
    }
    // Also true for an empty list; one array is enough to make it false.
    layout.quick_parameters =
        std::all_of(layout.parameters, layout.parameters + layout.parameter_count,
                    [](const LocalDeclaration& parameter) { return parameter.is_scalar || parameter.IsString(); });
    layout.definition = definition;
    CurrentLinePtr = caller;
}

} // namespace

// Indexed as subfun is. KeptReadyFrame takes the index modulo 16, so entries 3 and 19 share a
// ready frame and are told apart by their address.
RoutineLayout g_RoutineLayouts[kMaxRoutines];

void SubLayoutBuild(int index)
{
    BuildLayout(subfun[index], g_RoutineLayouts[index]);
}

// Clears only the mark; the other fields keep their old values until BuildLayout resets the entry.
void SubLayoutForget()
{
    for (RoutineLayout& layout : g_RoutineLayouts)
        layout.definition = nullptr;
}

} // namespace fw
