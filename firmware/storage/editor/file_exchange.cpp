// Import and export: reading a file into the text at the cursor, and writing the clipboard or a range to a file.

#include <cstdio>
#include <cstring>

#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/evaluator.h"
#include "firmware/storage/editor/editor_commands.h"
#include "firmware/storage/editor/editor_screen.h"
#include "firmware/storage/editor/editor_session.h"
#include "firmware/storage/editor/editor_state.h"
#include "firmware/storage/files/drives.h"
#include "firmware/storage/files/paths.h"
#include "firmware/system/console/keys.h"

namespace fw {

// Visible outside this file because mark mode shows the message once more after its own redraw.
constinit char EdMsg[80] = {};

namespace {

constinit char editor_io_filename[256] = {};

enum class ImportResult { Done, NotFound, TooLarge, OutOfMemory };

// Asks for a file name; false when the answer is empty or ESC.
bool AskFileName(const char* prompt)
{
    GetInputString(prompt);
    if (!EdInput[0] || InputIsKey(kKeyEscape))
        return false;
    std::snprintf(editor_io_filename, sizeof editor_io_filename, "%s", EdInput);
    return true;
}

// The typed name, tidied as every file name is; it raises what a bad name raises.
void TidyName(char* name)
{
    // The size is written out because `name` is only a pointer here: callers must pass at least
    // 256 bytes. Both call this inside FileTry, since a bad name raises.
    std::snprintf(name, 256, "%s", getfullfilename(CheckedFileName(editor_io_filename)).WithDrive());
}

} // namespace

void EdFileMsg(const char* text)
{
    std::snprintf(EdMsg, sizeof EdMsg, " %s: %s ", text, KXErrMsg[0] ? KXErrMsg : "failed");
    // The message is cut to VWidth - 1 characters: at a width of 40, one of 50 characters keeps
    // its first 39.
    if (VWidth > 1 && static_cast<int>(std::strlen(EdMsg)) >= VWidth)
        EdMsg[VWidth - 1] = 0;
    editDisplayMsg(EdMsg);
}

void EdImport()
{
    if (!AskFileName("Import file: "))
        return;
    // Each insertion advances txtp, so the start is kept to put the cursor back in front of the
    // imported text. The pointer stays good because insertions happen at or behind it.
    char* const start = txtp;
    int inserted = 0;
    // Outcomes with a message of their own are noted here while the lambda returns true; a false
    // return is left for file errors, which EdFileMsg words.
    ImportResult result = ImportResult::Done;
    const bool succeeded = FileTry([&] {
        char name[256];
        TidyName(name);
        // The name is tried as typed first, and only when no such file exists with the default
        // extension.
        if (ExistsFile(name) <= 0) {
            AppendDefaultExtension(name, ".bas");
            if (ExistsFile(name) <= 0) {
                result = ImportResult::NotFound;
                return true;
            }
        }
        // The size still counts the CRs that the loop drops, so this may refuse a CR LF file whose
        // text alone would just fit.
        if (TextLength() + FileSize(name) >= EdBuffSize - kEditReserve) {
            result = ImportResult::TooLarge;
            return true;
        }
        const int fnbr = EdOpen(name, FileMode::Input);
        if (!fnbr)
            return false;
        while (!FileEOF(fnbr)) {
            const char c = static_cast<char>(FileGetChar(fnbr));
            if (c == '\r')
                continue;
            if (!editInsertChar(c)) {
                // What went in so far stays in the text; breaking out, not returning, lets the
                // file be closed below.
                result = ImportResult::OutOfMemory;
                break;
            }
            ++inserted;
            nbrlines += c == '\n';
        }
        FileClose(fnbr);
        return true;
    });
    // Done before success is looked at, because a read error can come after part of the file is
    // already in the text.
    if (inserted > 0)
        TextChanged = 1;
    txtp = start;
    printScreen();
    PositionCursor(txtp);
    PrintStatus();
    if (!succeeded) {
        EdFileMsg("IMPORT FAILED");
        return;
    }
    switch (result) {
    case ImportResult::NotFound: std::snprintf(EdMsg, sizeof EdMsg, " FILE NOT FOUND "); break;
    case ImportResult::TooLarge: std::snprintf(EdMsg, sizeof EdMsg, " FILE TOO LARGE "); break;
    case ImportResult::OutOfMemory:
        // Replaces the plain message that editInsertChar has just shown with one that gives the
        // count.
        std::snprintf(EdMsg, sizeof EdMsg, " OUT OF MEMORY: %d CHARS IMPORTED ", inserted);
        break;
    case ImportResult::Done: std::snprintf(EdMsg, sizeof EdMsg, " IMPORTED %d CHARS ", inserted); break;
    }
    editDisplayMsg(EdMsg);
}

void EdExport(const char* start, const char* end)
{
    if (!AskFileName("Export to file: "))
        return;
    const bool succeeded = FileTry([&] {
        char name[256];
        TidyName(name);
        // Import can test which file exists; here the file may be new, so the extension is added
        // only when the name has none.
        if (!HasExtension(name))
            AppendDefaultExtension(name, ".bas");
        const int fnbr = EdOpen(name, FileMode::Output);
        if (!fnbr)
            return false;
        // `end` is exclusive. Each LF becomes CR LF, the reverse of the import, so "a\nb" is
        // written as four bytes while the message below counts three characters.
        for (const char* p = start; p < end; ++p) {
            if (*p == '\n')
                FilePutText("\r\n", fnbr);
            else
                FilePutChar(static_cast<uint8_t>(*p), fnbr);
        }
        FileClose(fnbr);
        return true;
    });
    if (!succeeded) {
        EdFileMsg("EXPORT FAILED");
        return;
    }
    std::snprintf(EdMsg, sizeof EdMsg, " EXPORTED %d CHARS ", static_cast<int>(end - start));
    editDisplayMsg(EdMsg);
}

void EdExportClipboard()
{
    if (!EdClipboard[0]) {
        editDisplayMsg(" CLIPBOARD IS EMPTY ");
        return;
    }
    EdExport(EdClipboard, EdClipboard + std::strlen(EdClipboard));
}

} // namespace fw
