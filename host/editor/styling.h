// The editor's colours, fonts and block guides.
#pragma once

#include "host/editor/appearance/appearance.h"
#include "host/toolkit/code_editor.h"

namespace host {

enum CodeMargin { kLineNumberMargin, kMarkerMargin, kBlockGuideMargin };

// Colours the lines from the last one that is up to date to the one at the position. The editor asks for this
// whenever it is about to show such lines.
void StyleEditorUpTo(int position);

// After a change of the keywords or of the routine names.
void RestyleAllLines();

void ApplyCodeStyles(ui::CodeEditor editor, const CodeAppearance& appearance);
void SetLineNumberWidth(ui::CodeEditor editor);

// Gives the code editor g_CodeAppearance, the code font and the hover delay.
void ApplyCodeFont();

void ApplyBlockGuideSetting();
void UpdateBlockGuides();

} // namespace host
