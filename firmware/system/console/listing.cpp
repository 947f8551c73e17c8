/*
 * Lists programs and files on the console, either straight through or page by page, and supplies
 * the row counting that other listings use. Two line sources with the same methods, one for
 * program images and one for files, feed shared templates that print lines, pause and page back. A
 * caller's row counter passes through the printing routines, which raise it at each line break and
 * reset it when the screen is cleared. Redirected output is neither paused nor paged.
 */
#include "firmware/system/console/listing.h"

#include <algorithm>
#include <string_view>

#include "firmware/devices/keyboard/ps2_keyboard.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/graphics/text/text.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/interpreter/text.h"
#include "firmware/interpreter/detokeniser.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/system/console/console.h"
#include "firmware/system/console/console_screen.h"
#include "firmware/system/console/keys.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/statement_calls.h"

namespace fw {
namespace {

// How many page starts are remembered, and so how far Up can go back.
constexpr int kMaxPages = 64;
constexpr int kMaxWidth = 512;
constexpr const char* kAnyKeyPrompt = "PRESS ANY KEY ...";

// A display whose height is a whole number of rows would scroll at the prompt's row.
int PageLimit()
{
    // With VRes 480 and a 12-pixel font the rows fit exactly, so a Height of 40 gives 39. With
    // VRes 320 there are 8 pixels left over and the height stands.
    return Option.Height - (VRes != 0 && gui_font_height != 0 && VRes % gui_font_height == 0);
}

void PauseIfScreenIsFull(int* rows)
{
    if (*rows < PageLimit() || ConsoleRedirect != 0)
        return;
    clearrepeat();
    KXPrintString(kAnyKeyPrompt);
    KXgetchar();
    // The blanks wipe the prompt from the terminal, which the clearing below does not touch.
    KXPrintString("\r                 \r");
    ClearDisplayConsole();
    *rows = kFirstListingRow;
}

// Takes the first row from the text. The space at which it breaks belongs to neither row.
std::string_view TakeRow(std::string_view& text, size_t width)
{
    // "hello world" at width 8 gives "hello" and leaves "world". Without a space among the first
    // `width` characters the row is cut there and nothing is dropped. The width must be at least
    // 1, or callers that loop until the text is empty might not end.
    const size_t space = text.size() > width ? text.rfind(' ', width - 1) : text.npos;
    const std::string_view row = text.substr(0, std::min(space, width));
    text.remove_prefix(row.size() + (space != text.npos));
    return row;
}

// The two kinds of listing are read through these, which differ only in where the lines come from.
class ProgramLines {
public:
    explicit ProgramLines(Text image) : image_(image) { Seek(0); }

    bool AtEnd() const { return *line_ != kLineStart; }
    uint32_t Position() const { return line_ - image_; }

    void Seek(uint32_t position)
    {
        // Header lines are passed over, so the position is that of a line to be listed or of the
        // end.
        for (line_ = image_ + position; HasHeaderLine(line_);)
            line_ = NextLine(line_);
    }

    int RowsOfNextLine() const
    {
        ListedLine listed;
        llist(listed, line_);
        std::string_view text = listed.data();
        int rows = 0;
        // Runs once even for empty text, because such a line still takes a row.
        do {
            TakeRow(text, ListingWidth());
            ++rows;
        } while (!text.empty());
        return rows;
    }

    void PrintNextLine(int* rows, bool all)
    {
        ListedLine listed;
        // Moves on before printing; the line's text is already held in `listed`.
        Seek(llist(listed, line_) - image_);
        const bool on_screen = ConsoleRedirect == 0;
        if (on_screen && Option.continuation)
            format_string(listed.data(), listed.size(), ListingWidth());
        for (const char c : std::string_view(listed.data())) {
            // KXCharPos counts from 1, so at width 80 the break comes before the 81st character.
            // Redirected text is broken only at its own newlines.
            if (c == '\n' || (on_screen && KXCharPos > ListingWidth()))
                ListNewLine(rows, all);
            if (c != '\n')
                KXputchar(c, false);
        }
        ListNewLine(rows, all);
    }

private:
    Text image_;
    Text line_;
};

class FileLines {
public:
    explicit FileLines(int fnbr) : fnbr_(fnbr) {}

    bool AtEnd() const { return FileEOF(fnbr_); }
    uint32_t Position() const { return filegetpos(fnbr_); }
    void Seek(uint32_t position) const { positionfile(fnbr_, position); }

    int RowsOfNextLine() const
    {
        // Counting means reading the line, so the file position is saved and put back for the
        // printing that follows.
        const uint32_t start = Position();
        int rows = 0;
        ReadLine([&](std::string_view) { ++rows; });
        Seek(start);
        return rows;
    }

    void PrintNextLine(int* rows, bool all) const
    {
        // A redirected line is copied without wrapping, and empty lines are kept.
        if (ConsoleRedirect != 0)
            return CopyLine();
        ReadLine([&](std::string_view row) {
            PrintText(row);
            ListNewLine(rows, all);
        });
    }

private:
    // The next character of the line, or -1 at its end.
    int NextCharacter() const
    {
        while (!AtEnd()) {
            const uint8_t c = FileGetChar(fnbr_);
            if (c != '\r')
                return c == '\n' ? -1 : c;
        }
        // A last line without a newline ends here, at the end of the file.
        return -1;
    }

    void CopyLine() const
    {
        for (int c; (c = NextCharacter()) >= 0;)
            KXputchar(c, false);
        KXPrintString("\r\n");
    }

    // Hands over the rows of one line; an empty line has none.
    template <typename Visitor>
    void ReadLine(Visitor visit_row) const
    {
        const size_t width = ListingWidth();
        char row[kMaxWidth];
        size_t length = 0;
        for (int c; (c = NextCharacter()) >= 0;) {
            // Zero bytes are dropped, and a tab becomes a single space, so one stored character is
            // one column.
            if (c != 0)
                row[length++] = c == '\t' ? ' ' : c;
            // `ListingWidth` is at most kMaxWidth, so the row is handed over before the buffer can
            // overflow.
            if (length == width) {
                const size_t space = std::string_view(row, length).rfind(' ');
                visit_row({row, std::min(space, length)});
                // The word that was cut moves to the front of the next row: at width 8, "hello wo"
                // shows "hello" and keeps "wo" with length 2.
                length = space == std::string_view::npos ? 0 : std::copy(row + space + 1, row + length, row) - row;
            }
        }
        if (length > 0)
            visit_row({row, length});
    }

    int fnbr_;
};

template <typename Lines>
void ListStraight(Lines lines, bool all)
{
    // Rows already on the screen count towards the first pause.
    int rows = RowBelowCursor();
    while (!lines.AtEnd()) {
        lines.PrintNextLine(&rows, all);
        CheckAbort();
    }
}

template <typename Lines>
void PrintPage(Lines& lines)
{
    int rows = kFirstListingRow;
    // The first line of a page is printed even if it is taller than the page, or paging would
    // never get past it. Later ones must fit whole. Passing true below keeps the printing from
    // pausing by itself.
    while (!lines.AtEnd() && (rows == kFirstListingRow || rows + lines.RowsOfNextLine() < PageLimit())) {
        lines.PrintNextLine(&rows, true);
        CheckAbort();
    }
}

int AskForPage(int page, bool at_end)
{
    clearrepeat();
    KXPrintString(page == 0 ? kAnyKeyPrompt : at_end ? "UP=prev  ANY KEY=quit ..." : "UP=prev  ANY KEY=next ...");
    const int key = KXgetchar();
    KXPrintString("\r                              \r");
    return key;
}

template <typename Lines>
void ListPaged(Lines lines, bool prompt_at_end)
{
    if (ConsoleRedirect != 0)
        return ListStraight(lines, true);

    uint32_t page_starts[kMaxPages];
    for (int page = 0;;) {
        page_starts[page] = lines.Position();
        PrintPage(lines);
        const bool at_end = lines.AtEnd();
        // A listing that fits on one page can end without a prompt.
        if (at_end && page == 0 && !prompt_at_end)
            return;

        // Up is tested before the end, so it also works from the last page. On the first page it
        // shows that page again.
        if (AskForPage(page, at_end) == kKeyUp) {
            page = std::max(page - 1, 0);
            lines.Seek(page_starts[page]);
        } else if (at_end) {
            return;
        } else if (++page == kMaxPages) { // go on, forgetting the oldest page
            // The starts move down one place and `page` stays at 63, where the next turn stores
            // the new start.
            std::copy(page_starts + 1, page_starts + kMaxPages, page_starts);
            --page;
        }
        ClearDisplayConsole();
    }
}

} // namespace

int RowBelowCursor()
{
    return kFirstListingRow + (gui_font_height != 0 ? CurrentY / gui_font_height : 0);
}

int ListingWidth()
{
    // The upper limit protects the row buffer in `FileLines`; a width of 0 or 1 counts as not set.
    return Option.Width > 1 ? std::min<int>(Option.Width, kMaxWidth) : kDefaultConsoleColumns;
}

void ClearSlowScreen()
{
    if (ConsoleRedirect == 0 && (SpiPanelCanBeRead(Option.DISPLAY_TYPE) || Option.NoScroll))
        ClearDisplayConsole();
}

void ListNewLine(int* rows, bool all)
{
    // The pause clears the screen, so until then the display must scroll and not clear itself.
    const auto no_scroll = Option.NoScroll;
    // NoScroll is lifted for this one line break and then put back.
    if (!all && CanReadDisplay())
        Option.NoScroll = false;
    KXPrintString("\r\n");
    Option.NoScroll = no_scroll;

    ++*rows;
    if (!all)
        PauseIfScreenIsFull(rows);
}

void perf_print(const char* text, int* rows)
{
    KXPrintString(text);
    *rows += std::ranges::count(std::string_view(text), '\n');
    // The text is printed whole, so a pause can come only after its last row.
    PauseIfScreenIsFull(rows);
}

void printWrappedText(std::string_view text, int width, int* rows, bool all)
{
    // Empty text still gives one blank row.
    do {
        PrintText(TakeRow(text, width));
        ListNewLine(rows, all);
    } while (!text.empty());
}

void ListProgram(Text image, bool all)
{
    ListStraight(ProgramLines(image), all);
}

void ListProgramPaged(Text image)
{
    ListPaged(ProgramLines(image), false);
}

void ListFile(const char* name, bool all)
{
    // A file number of 0 means that there is nothing to list or close.
    if (const int fnbr = OpenOnFreeNumber(name, FileMode::Input)) {
        ListStraight(FileLines(fnbr), all);
        FileClose(fnbr);
    }
}

void ListFilePaged(const char* name, bool prompt_at_end)
{
    if (const int fnbr = OpenOnFreeNumber(name, FileMode::Input)) {
        ListPaged(FileLines(fnbr), prompt_at_end);
        FileClose(fnbr);
    }
}

} // namespace fw
