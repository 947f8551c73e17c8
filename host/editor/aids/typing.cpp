#include "host/editor/aids/typing.h"

#include "common/text/split.h"
#include "host/editor/aids/name_case.h"
#include "host/editor/editor_options.h"
#include "host/editor/editor_text.h"
#include "host/editor/text/blocks.h"
#include "host/editor/text/line_edits.h"
#include "host/interpreter/text/source_line.h"

#include <functional>

namespace host {
namespace {

constexpr std::string_view kIndentStep = "  ";

void AutoCapsAfterChar(char typed)
{
    if (typed == '\n')
        CapitaliseWordBefore(LineEnd(CaretLine() - 1));
    else if (typed != '\r' && !source::IsIdentifierChar(typed) && !source::IsSuffix(typed))
        CapitaliseWordBefore(CaretPosition() - 1);
}

// Here an opener gets its closer; a closer typed over one that the editor put in is TypeWithAids' business.
void AutoCloseBrackets(char typed)
{
    const int line = CaretLine();
    const int caret = CaretPosition();
    if (DecideAutoClose(GetEditorLine(line), caret - LineStart(line)) == AutoCloseAction::InsertCloser)
        ReplaceRange(caret, caret, typed == '(' ? ")" : "\"");
}

// The line as it will be once the character is typed at the caret, and where the caret will then stand in it.
std::pair<std::string, size_t> LineAfterTyping(char typed)
{
    const int caret = CaretPosition();
    const size_t column = caret - LineStart(CaretLine());
    std::string line(GetEditorLine(CaretLine()));
    line.insert(std::min(column, line.size()), 1, typed);
    return {std::move(line), column + 1};
}

bool IsOnlyCaret()
{
    return Sci(sci::SCI_GETSELECTIONS) == 1 && Sci(sci::SCI_GETSELECTIONEMPTY) && !Sci(sci::SCI_GETOVERTYPE);
}

// Whether an aid will change the text once the character is in: a closer to add, a word to capitalise, or a new
// line to indent or a block to close.
bool MayBeAided(char typed)
{
    if (typed == '\r')
        return g_EditorOptions.auto_caps || g_EditorOptions.auto_indent || g_EditorOptions.auto_complete;
    if (g_EditorOptions.auto_close && (typed == '(' || typed == '"'))
        return true;
    const int caret = CaretPosition();
    return g_EditorOptions.auto_caps && caret > 0 && !source::IsIdentifierChar(typed) && !source::IsSuffix(typed) &&
           source::IsIdentifierChar(static_cast<char>(Sci(sci::SCI_GETCHARAT, caret - 1)));
}

// Fills the new line up to the caret with `indent`, and puts `below` after it.
void FillNewLine(int from, int to, const std::string& indent, const std::string& below = "")
{
    const UndoStep step;
    ReplaceRange(from, to, indent + below);
    Sci(sci::SCI_GOTOPOS, from + static_cast<int>(indent.size()));
    Sci(sci::SCI_CHOOSECARETX);
}

// True when the line above opens a block, so that the new line has been indented here.
bool AutoCompleteBlockEnd(int line)
{
    const std::string opener(GetEditorLine(line - 1));
    const std::optional<BlockCloser> closer = GetBlockCloser(opener, g_EditorOptions.auto_caps);
    if (!closer || !common::Trim(GetEditorLine(line)).empty())
        return false;

    const std::string indent = common::ReplaceAll(LeadingBlanks(opener), "\t", kIndentStep);
    const bool is_open = BlockNeedsClosing(GetEditorChars(), line - 1, closer->kind);
    FillNewLine(LineStart(line), LineEnd(line), indent + std::string(kIndentStep),
                is_open ? "\r\n" + indent + closer->text : "");
    return true;
}

void AutoIndentNewLine(int line)
{
    const std::string_view above = GetEditorLine(line - 1);
    const std::string indent(LeadingBlanks(above));
    if (!indent.empty() && indent.size() < above.size())
        FillNewLine(LineStart(line), LineStart(line), indent);
}

} // namespace

bool TypeWithAids(int character, const std::function<void()>& type)
{
    if (IsEditorReadOnly() || character > 127)
        return false;
    const char typed = static_cast<char>(character);
    if (g_EditorOptions.auto_close && (typed == ')' || typed == '"') && IsOnlyCaret()) {
        const auto [line, caret] = LineAfterTyping(typed);
        if (DecideAutoClose(line, caret) == AutoCloseAction::DeleteNext) {
            Sci(sci::SCI_CHARRIGHT);
            if (g_EditorOptions.auto_caps)
                AutoCapsAfterChar(typed);
            return true;
        }
    }
    if (!MayBeAided(typed))
        return false;
    const UndoStep step;
    type();
    return true;
}

void OnCharacterTyped(int character)
{
    if (IsEditorReadOnly() || character > 127)
        return;
    const char typed = static_cast<char>(character);
    if (g_EditorOptions.auto_caps)
        AutoCapsAfterChar(typed);
    if (g_EditorOptions.auto_close)
        AutoCloseBrackets(typed);
    if (typed != '\n' || (g_EditorOptions.auto_complete && AutoCompleteBlockEnd(CaretLine())))
        return;
    if (g_EditorOptions.auto_indent)
        AutoIndentNewLine(CaretLine());
}

} // namespace host
