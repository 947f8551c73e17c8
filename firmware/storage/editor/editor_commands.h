// The editor's commands that work on more than one character: find and replace, mark mode, import and export, and
// beautify. They run inside the key loop and change its state.
#pragma once

namespace fw {

// With `ask`, asks for the text first; otherwise looks again for the last one.
void EdFind(bool ask);
void EdReplace(bool ask);

void MarkMode();

void EdImport();
void EdExportClipboard();
// Asks for a name and writes the characters from `start` up to `end`; the result is left in `EdMsg`.
void EdExport(const char* start, const char* end);

// Shows " %s: %s " with the text and the last file error, and keeps it in `EdMsg`.
extern char EdMsg[80];
void EdFileMsg(const char* text);

void Beautify();

} // namespace fw
