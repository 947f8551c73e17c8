/*
 * Changes the case of words in the editor so that they follow the rules in force. The public
 * functions choose how much text to search, one line or the whole program, and which rules apply;
 * Respell then overwrites the words found as one undo step. The rules point into g_DeclaredNames,
 * which is rescanned only when the stale flag is set. A second table, g_followed_spellings, lets
 * FollowChangedDeclarations tell new or respelled declarations from those already dealt with.
 */
#include "host/editor/aids/name_case.h"

#include "host/editor/editor_options.h"
#include "host/editor/editor_text.h"
#include "host/editor/styling.h"
#include "host/editor/text/respelling.h"
#include "host/interpreter/frontend.h"

#include <utility>

namespace host {
namespace {

DeclaredNames g_followed_spellings; // those that all uses are known to have
bool g_names_are_stale = false;
bool g_respelling = false;

// `origin` is where the text that was searched begins. Returns the number of words.
size_t Respell(int origin, const std::vector<Respelling>& respellings)
{
    if (respellings.empty() || IsEditorReadOnly())
        return 0;
    const int anchor = Sci(sci::SCI_GETANCHOR);
    const int caret = CaretPosition();
    const UndoStep step;
    g_respelling = true;
    for (const Respelling& word : respellings) {
        // The old word is as long as the new spelling, so later positions stay valid during the
        // loop. With origin 120 and position 4, a five-letter word covers 124 to 129.
        const int start = origin + static_cast<int>(word.position);
        ReplaceRange(start, start + static_cast<int>(word.spelling.size()), word.spelling);
    }
    g_respelling = false;
    // Replacing a word pushes an end of the selection that lies in it to its start.
    if (CaretPosition() != caret || Sci(sci::SCI_GETANCHOR) != anchor)
        Sci(sci::SCI_SETSELECTION, caret, anchor);
    return respellings.size();
}

size_t RespellProgram(const CaseRules& rules)
{
    return Respell(0, FindRespellings(GetEditorChars(), rules));
}

CaseRules RulesFromOptions()
{
    // Comes first because the rules hold pointers into g_DeclaredNames, not copies. An option that
    // is off gives a null table.
    RefreshDeclaredNames();
    return {g_EditorOptions.auto_caps, g_EditorOptions.auto_caps ? &g_DeclaredNames.routines : nullptr,
            g_EditorOptions.variable_case ? &g_DeclaredNames.variables : nullptr};
}

void ReportRespelled(size_t count, const std::string& noun, const std::string& rest)
{
    if (count > 0)
        SetStatusText(std::to_string(count) + " " + noun + (count == 1 ? " " : "s ") + rest +
                      " (Edit > Undo puts them back)");
}

// The names of `declared` that the uses do not follow yet; from now on they count as followed.
NameTable TakeChangedNames(const NameTable& declared, NameTable& followed)
{
    // A declaration on the caret's line is held back and not recorded as followed, so a later call
    // can still pick it up.
    NameTable changed = declared.ChangedSince(followed, CaretLine());
    followed.Update(changed);
    return changed;
}

} // namespace

void NoteTextChanged()
{
    g_names_are_stale = true;
}

void RefreshDeclaredNames()
{
    if (!std::exchange(g_names_are_stale, false))
        return;
    const NameTable before = std::exchange(g_DeclaredNames, ScanDeclaredNames(GetEditorChars())).routines;
    // The sizes reveal a routine that was removed, which a search for new or respelled names would
    // miss: three routines before, two now.
    if (before.Size() != g_DeclaredNames.routines.Size() || g_DeclaredNames.routines.ChangedSince(before).Size() > 0)
        RestyleAllLines();
}

void AdoptDeclaredNames()
{
    NoteTextChanged();
    RefreshDeclaredNames();
    // Loading alone therefore leaves nothing for FollowChangedDeclarations to change.
    g_followed_spellings = g_DeclaredNames;
}

void CapitaliseWordBefore(int end)
{
    const int line = LineAt(end);
    const int start = LineStart(line);
    const CaseRules rules = RulesFromOptions();
    std::vector<Respelling> respellings = FindRespellings(GetEditorLine(line), rules);
    // Keeps just the word that stops exactly at `end`. In a line starting at 200, a five-letter
    // word at position 4 stays only if `end` is 209.
    std::erase_if(respellings, [&](const Respelling& word) {
        return start + static_cast<int>(word.position + word.spelling.size()) != end;
    });
    Respell(start, respellings);
}

void TidyLineCase(int line)
{
    const CaseRules rules = RulesFromOptions();
    Respell(LineStart(line), FindRespellings(GetEditorLine(line), rules));
}

void FollowChangedDeclarations()
{
    // Must precede TakeChangedNames, which would mark the names as followed although Respell
    // changes nothing in a read-only text.
    if (IsEditorReadOnly())
        return;
    RefreshDeclaredNames();
    if (g_EditorOptions.auto_caps) {
        const NameTable routines = TakeChangedNames(g_DeclaredNames.routines, g_followed_spellings.routines);
        if (routines.Size() > 0)
            ReportRespelled(RespellProgram({.routines = &routines}), "call",
                            "changed to match the SUB / FUNCTION name");
    }
    if (g_EditorOptions.variable_case) {
        const NameTable variables = TakeChangedNames(g_DeclaredNames.variables, g_followed_spellings.variables);
        if (variables.Size() > 0)
            ReportRespelled(RespellProgram({.variables = &variables}), "use", "of a variable changed to match its DIM");
    }
}

void CapitaliseAllKeywords()
{
    if (IsEditorReadOnly())
        return SetStatusText("Stop or pause the program first");
    RefreshDeclaredNames();
    // Ignores the two options, since the user asked for this directly.
    const size_t count = RespellProgram({.capitalise_keywords = true, .routines = &g_DeclaredNames.routines});
    if (count == 0)
        SetStatusText("All the reserved words were in capitals already");
    ReportRespelled(count, "reserved word", "changed to capitals");
}

bool IsRespelling()
{
    return g_respelling;
}

} // namespace host
