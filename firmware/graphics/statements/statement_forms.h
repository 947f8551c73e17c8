// Forms of the drawing statements that have files of their own. Each takes the text behind its keyword.
#pragma once

#include "firmware/interpreter/text.h"

namespace fw {

// The bracketed syntax of OPTION LEGACY ON.
void LegacyPixel(Text text);
void LegacyLine(Text text);
void LegacyCircle(Text text);

// LINE GRAPH
void DrawPolyline(Text text);

// TRIANGLE SAVE and TRIANGLE RESTORE
void cmd_ReadTriangle(Text text);
void cmd_RestoreTriangle(Text text);

} // namespace fw
