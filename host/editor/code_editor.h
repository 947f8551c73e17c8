// The code editor as a whole: its set-up, and what follows from each change of its text.
#pragma once

#include <string_view>

namespace host {

// Replaces the program. The text may have any line ends; the undo history and all marks are lost.
void SetEditorText(std::string_view text);

// The text is now what the file holds, and undoing or redoing back to it will make the program unmodified again.
void MarkEditorTextSaved();

// The file no longer holds any text that the editor has had.
void MarkEditorTextUnsaved();

} // namespace host
