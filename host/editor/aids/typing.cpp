#include "host/editor/aids/typing.h"

#include "common/text/split.h"
#include "host/editor/aids/name_case.h"
#include "host/editor/editor_options.h"
#include "host/editor/editor_text.h"
#include "host/editor/text/blocks.h"
#include "host/editor/text/line_edits.h"
#include "host/interpreter/text/source_line.h"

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

void AutoCloseBrackets(char typed)
{
    const int line = CaretLine();
    const int caret = CaretPosition();
    const AutoCloseAction action = DecideAutoClose(GetEditorLine(line), caret - LineStart(line));
    if (action == AutoCloseAction::None)
        return;
    const UndoStep step;
    if (action == AutoCloseAction::DeleteNext)
        ReplaceRange(caret, caret + 1, "");
    else
        ReplaceRange(caret, caret, typed == '(' ? ")" : "\"");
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
