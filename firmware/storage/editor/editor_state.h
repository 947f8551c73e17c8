// The state of the full-screen editor, shared by its key loop, its screen, its commands and its start and leaving.
// It exists only while EDIT or EDIT FILE runs. Firmware thread only.
#pragma once

#include <cstdint>

namespace fw {

// The text: NUL-terminated, lines separated by LF, with no CR and no final LF. It may grow until it is
// kEditReserve bytes short of EdBuffSize.
extern char* EdBuff;
extern int EdBuffSize;
inline constexpr int kEditReserve = 10;

extern char* txtp;      // the character under the cursor
extern int curx, cury;  // cursor column and row in the text window
extern int edx;         // columns of the cursor's line hidden at the left
extern int edy;         // the text line shown on row 0
extern int tempx;       // the column that vertical moves aim for
extern int VWidth;      // text window width, the console's
extern int VHeight;     // text window height: two rows stay for the separator and the key bar
extern int nbrlines;    // lines in the buffer, at least 1
extern int insert;      // 1 insert, 0 overwrite
extern int TextChanged;
extern int drawstatusline; // a message covers the key bar until the next key
extern int EdKeyNow;       // the key being processed, -1 before the first
extern bool edit_is_bas;   // the program or a ".bas" file: long lines are refused

// The clipboard that mark mode fills and paste types, and the text that find looks for.
inline constexpr int kClipboardSize = 1024;
extern char EdClipboard[kClipboardSize + 1];
extern char EdSearch[256];
extern bool EdReplaceArmed;

// --- Text helpers

// The start of the line that holds `p`, and the position of its LF or of the terminator.
char* LineStartOf(char* p);
char* LineEndOf(char* p);
// The start of line `n`, from 0; the buffer's end when there are fewer lines.
char* FindLineStart(int n);
int LineNumberOf(const char* p);
int TextLength();

// Inserts at `txtp` and advances it. Refuses with " OUT OF MEMORY " when the text is full. `comment_changed` is set
// when the character forms "/*" or "*/" with a neighbour.
bool editInsertChar(char c, bool* comment_changed = nullptr);

// Removes `count` characters at `p`; returns the number of LFs removed.
int EditRemove(char* p, int count);

} // namespace fw
