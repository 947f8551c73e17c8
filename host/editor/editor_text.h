// Reading and changing the text in the code editor. It is UTF-8 with CR LF line ends; positions count bytes, and
// lines count from 0. GetEditorText, which gives LF line ends, is declared in the interpreter's frontend.h.
#pragma once

#include "host/toolkit/main_gadgets.h"

#include <string_view>

namespace host {

namespace sci = ui::sci;

// Sends one of the editor's messages.
inline int Sci(int message, intptr_t wparam = 0, intptr_t lparam = 0)
{
    return static_cast<int>(ui::kCodeEditor.Send(message, wparam, lparam));
}

// The views are good until the text changes.
std::string_view GetEditorChars();
std::string_view GetEditorChars(int from, int to);
std::string_view GetEditorLine(int line); // without its end; empty for a line that does not exist

int GetEditorLineCount();
int LineStart(int line);
int LineEnd(int line); // before the line end
int LineAt(int position);
int CaretPosition();
int CaretLine();
bool HasEditorSelection();

// While a program runs, unless the host interpreter is paused, and while the text is protected.
bool IsEditorReadOnly();

// A file that is no program is shown read-only until the user agrees to change it: an attempt to type then asks
// ConfirmEditingProtectedText (editor/frontend.h).
void ProtectEditorText(bool on);
bool IsEditorTextProtected();

// Scrolls the line, or the last one if there is no such line, into view and puts the caret at its start.
void GoToLine(int line);

// Selects the range, with the caret at `to`, and scrolls it into view.
void SelectRange(int from, int to);

void ReplaceRange(int from, int to, std::string_view text);

// The changes made while one exists are undone together.
class UndoStep {
public:
    UndoStep() { Sci(sci::SCI_BEGINUNDOACTION); }
    ~UndoStep() { Sci(sci::SCI_ENDUNDOACTION); }
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;
};

} // namespace host
