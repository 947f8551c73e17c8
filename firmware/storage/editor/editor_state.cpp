/*
 * Keeps the text as one flat NUL-terminated string and finds places in it by scanning: a line
 * number is a count of the LFs in front of a position, so no line table has to follow an edit.
 * Inserting and removing shift the tail together with its terminator. Neither adjusts nbrlines;
 * that is left to the callers, who know the inserted character or get the LF count back.
 */
#include "firmware/storage/editor/editor_state.h"

#include <cstring>

#include "firmware/storage/editor/editor_screen.h"

namespace fw {

constinit char* EdBuff = nullptr;
constinit int EdBuffSize = 0;
constinit char* txtp = nullptr;
constinit int curx = 0, cury = 0, edx = 0, edy = 0, tempx = 0;
constinit int VWidth = 0, VHeight = 0, nbrlines = 1;
constinit int insert = 1, TextChanged = 0, drawstatusline = 0, EdKeyNow = -1;
constinit bool edit_is_bas = false;
constinit char EdClipboard[kClipboardSize + 1] = {};
constinit char EdSearch[256] = {};
constinit bool EdReplaceArmed = false;

char* LineStartOf(char* p)
{
    while (p > EdBuff && p[-1] != '\n')
        --p;
    return p;
}

char* LineEndOf(char* p)
{
    while (*p && *p != '\n')
        ++p;
    return p;
}

char* FindLineStart(int n)
{
    char* p = EdBuff;
    // With n = 2 in "a\nb\nc", n reaches 0 at the second LF and the loop's ++p still steps over
    // it, onto "c".
    for (; n > 0 && *p; ++p)
        if (*p == '\n')
            --n;
    return p;
}

int LineNumberOf(const char* p)
{
    int line = 0;
    for (const char* q = EdBuff; q < p; ++q)
        line += *q == '\n';
    return line;
}

int TextLength()
{
    return static_cast<int>(std::strlen(EdBuff));
}

bool editInsertChar(char c, bool* comment_changed)
{
    const int length = TextLength();
    if (length >= EdBuffSize - kEditReserve) {
        editDisplayMsg(" OUT OF MEMORY ");
        return false;
    }
    // The 1 takes the terminator along: in "abc" with txtp on "b", 3 + 1 - 1 = 3 bytes move.
    std::memmove(txtp + 1, txtp, EdBuff + length + 1 - txtp);
    *txtp = c;
    if (comment_changed) {
        const char before = txtp > EdBuff ? txtp[-1] : 0, after = txtp[1];
        *comment_changed = (c == '*' && (before == '/' || after == '/')) || (c == '/' && (before == '*' || after == '*'));
    }
    ++txtp;
    return true;
}

int EditRemove(char* p, int count)
{
    int lines = 0;
    for (int i = 0; i < count; ++i)
        lines += p[i] == '\n';
    std::memmove(p, p + count, std::strlen(p + count) + 1);
    return lines;
}

} // namespace fw
