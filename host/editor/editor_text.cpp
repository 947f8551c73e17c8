/*
 * Turns calls for text, lines, the caret and the selection into messages to the one code editor
 * gadget, and keeps no copy of the text. Reads give views into the editor's own memory, except
 * GetEditorText, which builds a new string. The one piece of state is a flag that tells a
 * protected text from one that is read-only for another reason.
 */
#include "host/editor/editor_text.h"

#include "common/text/split.h"
#include "host/interpreter/frontend.h"

namespace host {

std::string_view GetEditorChars()
{
    return GetEditorChars(0, Sci(sci::SCI_GETLENGTH));
}

std::string_view GetEditorChars(int from, int to)
{
    if (to <= from)
        return {};
    // The pointer leads into the editor's own buffer, which a change may move or overwrite, so
    // copy what is still needed before editing.
    const intptr_t address = ui::kCodeEditor.Send(sci::SCI_GETRANGEPOINTER, from, to - from);
    return {reinterpret_cast<const char*>(address), static_cast<size_t>(to - from)};
}

std::string_view GetEditorLine(int line)
{
    return line >= 0 && line < GetEditorLineCount() ? GetEditorChars(LineStart(line), LineEnd(line)) : "";
}

std::string GetEditorText()
{
    return common::WithLineEnds(GetEditorChars(), "\n");
}

int GetEditorLineCount()
{
    return Sci(sci::SCI_GETLINECOUNT);
}

int LineStart(int line)
{
    return Sci(sci::SCI_POSITIONFROMLINE, line);
}

int LineEnd(int line)
{
    return Sci(sci::SCI_GETLINEENDPOSITION, line);
}

int LineAt(int position)
{
    return Sci(sci::SCI_LINEFROMPOSITION, position);
}

int CaretPosition()
{
    return Sci(sci::SCI_GETCURRENTPOS);
}

int CaretLine()
{
    return LineAt(CaretPosition());
}

bool HasEditorSelection()
{
    return Sci(sci::SCI_GETSELECTIONEND) > Sci(sci::SCI_GETSELECTIONSTART);
}

bool IsEditorReadOnly()
{
    return Sci(sci::SCI_GETREADONLY);
}

namespace {
bool g_protected = false;
} // namespace

void ProtectEditorText(bool on)
{
    // Nothing opens or agrees to edit a file while a program runs, so the editor is writable without it.
    g_protected = on;
    Sci(sci::SCI_SETREADONLY, on);
}

bool IsEditorTextProtected()
{
    return g_protected;
}

void GoToLine(int line)
{
    Sci(sci::SCI_GOTOLINE, std::max(line, 0));
}

void SelectRange(int from, int to)
{
    Sci(sci::SCI_SETSEL, from, to);
}

void ReplaceRange(int from, int to, std::string_view text)
{
    Sci(sci::SCI_SETTARGETRANGE, from, to);
    // An empty view may hold a null pointer, so an empty text is sent as a real "" of length 0,
    // which deletes the range.
    ui::kCodeEditor.SendPointer(sci::SCI_REPLACETARGET, text.size(), text.empty() ? "" : text.data());
}

void FocusCodeEditor()
{
    ui::kMainWindow.Activate();
    ui::kCodeEditor.Focus();
}

} // namespace host
