// The mouse in the editor's margins: a click or a drag selects whole lines, and a double click sets a breakpoint.
#pragma once

#include "host/toolkit/code_editor.h"

namespace host {

void OnMarginClick(const ui::EditorNotification& click);

// True for a move that belongs to a drag in the margin, which the editor must not see.
bool FilterEditorMouse(const ui::Event& event);

} // namespace host
