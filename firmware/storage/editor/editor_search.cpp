// Find and replace.

#include <algorithm>
#include <cctype>
#include <cstring>

#include "firmware/storage/editor/editor_commands.h"
#include "firmware/storage/editor/editor_screen.h"
#include "firmware/storage/editor/editor_state.h"
#include "firmware/storage/editor/key_queue.h"
#include "firmware/system/console/keys.h"

namespace fw {
namespace {

bool MatchesAt(const char* p, const char* text)
{
    // The terminator of the buffer fails the test, so a match cannot run past the text. The casts
    // are needed because toupper is undefined for negative values.
    for (; *text; ++p, ++text)
        if (!*p || std::toupper(static_cast<unsigned char>(*p)) != std::toupper(static_cast<unsigned char>(*text)))
            return false;
    return true;
}

// From one character behind the cursor to the end, then from the start; the cursor's own place does not count.
char* SearchFromCursor()
{
    // An empty search text would match at every place.
    if (!EdSearch[0])
        return nullptr;
    char* p = *txtp ? txtp + 1 : EdBuff;
    // With five characters in the buffer and the cursor at 3, the places tried are 4, 5 (the
    // terminator), 0, 1 and 2.
    while (p != txtp) {
        if (MatchesAt(p, EdSearch))
            return p;
        p = *p ? p + 1 : EdBuff;
    }
    return nullptr;
}

void ShowMatch(char* match)
{
    txtp = match;
    const int line = LineNumberOf(match);
    edy = std::max(line - VHeight / 2, 0);
    edx = 0;
    printScreen();
    const int column = static_cast<int>(match - LineStartOf(match));
    const int end = column + static_cast<int>(std::strlen(EdSearch));
    if (end >= VWidth - 3) {
        // Shifts only the row of the match: with 80 columns, a match at column 90 of length 5 ends
        // at 95, so edx = min(95 - 76, 90) = 19 and it shows at columns 71 to 75. The limit to
        // column keeps the start visible when the match is wider than the window.
        edx = std::min(end - (VWidth - 4), column);
        SCursor(0, line - edy);
        printLine(line);
    }
    PositionCursor(txtp);
    PrintStatus();
    EdReplaceArmed = true;
}

// Replacing only queues keys for the editor to handle later. F5 is queued only if the deletes were
// accepted, so nothing is pasted beside text that was not removed.
void ReplaceAgain()
{
    if (!EdReplaceArmed) {
        editDisplayMsg(" NOTHING TO REPLACE ");
        return;
    }
    if (!EdClipboard[0]) {
        editDisplayMsg(" CLIPBOARD IS EMPTY ");
        return;
    }
    // The found text goes as Delete does and the clipboard is typed in its place, in the current mode.
    if (EdKeys.PushRepeated(kKeyDelete, static_cast<int>(std::strlen(EdSearch))))
        EdKeys.Push(kKeyF5);
}

} // namespace

void EdFind(bool ask)
{
    if (ask) {
        GetInputString("Find (Use SHIFT-F3 to repeat): ");
        if (!EdInput[0] || InputIsKey(kKeyEscape))
            return;
        // F3 or SHIFT-F3 as the answer keeps the earlier search text.
        if (!InputIsKey(kKeyF3) && !InputIsKey(kKeyShiftF3))
            std::strcpy(EdSearch, EdInput);
    }
    if (char* match = SearchFromCursor())
        ShowMatch(match);
    else
        editDisplayMsg(" NOT FOUND ");
}

void EdReplace(bool ask)
{
    if (ask) {
        GetInputString("Replace: ");
        if (!EdInput[0] || InputIsKey(kKeyEscape))
            return;
        if (!InputIsKey(kKeyF3) && !InputIsKey(kKeyShiftF3)) {
            // The answer takes the place of the clipboard's content. strncpy adds no terminator
            // when it cuts the text, hence the next line.
            std::strncpy(EdClipboard, EdInput, kClipboardSize);
            EdClipboard[kClipboardSize] = 0;
        }
    }
    ReplaceAgain();
}

} // namespace fw
