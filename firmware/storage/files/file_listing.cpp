// FILES: a directory, sorted and paged on the console, or written as it comes to a file.

#include "common/text/ascii.h"
#include "common/time/fat_time.h"
#include "firmware/devices/keyboard/ps2_keyboard.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/text/display_console.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/graphics/text/text.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/heap_layout.h"
#include "firmware/interpreter/program/run_state.h"
#include "firmware/network/network.h"
#include "firmware/sim/runtime/kept.h"
#include "firmware/sound/sound.h"
#include "firmware/storage/files/drives.h"
#include "firmware/storage/files/file_errors.h"
#include "firmware/storage/files/sd_card.h"
#include "firmware/system/boot/chip.h"
#include "firmware/system/console/console.h"
#include "firmware/system/console/console_screen.h"
#include "firmware/system/console/listing.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/statement_calls.h"
#include "firmware/system/time/routine_checks.h"
#include "firmware/system/time/timers.h"

#include <algorithm>
#include <cstdio>
#include <span>

namespace fw {
namespace {

// Limits the number of entries; the byte limits below apply as well, and whichever is reached
// first raises the error.
constexpr int kMaxListedFiles = 2048;

// The list lies outside the heap, so that a running program keeps its variables. Its limit is the board's all the
// same: what these sizes come to for the packed entries that it would hold there.
constexpr size_t kListBytesWithPsram = 81920;
constexpr size_t kHeapLeftOver = 24576;
// Static because 2048 entries of more than 256 bytes each take over half a megabyte, too much for
// a stack.
QLN_KEPT_ZEROED DirectoryEntry s_entries[kMaxListedFiles];

size_t PackedSize(const DirectoryEntry& entry)
{
    // Rounds the name length plus 10 up to a multiple of 4: 5 characters give 18, cut to 16; 6
    // give 19, also 16; 7 give 20.
    return (std::string_view(entry.name).size() + 13) & ~size_t{3};
}

using Order = bool (*)(const DirectoryEntry&, const DirectoryEntry&);

// Directories come first, then names without regard to case. The other orders fall back on this
// one for ties, because the sort itself does not keep equal entries in sequence.
bool ByName(const DirectoryEntry& a, const DirectoryEntry& b)
{
    return a.is_directory != b.is_directory ? a.is_directory : common::LessIgnoringCase(a.name, b.name);
}

bool ByTime(const DirectoryEntry& a, const DirectoryEntry& b)
{
    // Newest first: a packed FAT time holds the date in its high bits, so a larger number is
    // later. Directories take the largest value, which puts them ahead and leaves their own order
    // to ByName.
    const auto key = [](const DirectoryEntry& entry) { return entry.is_directory ? UINT32_MAX : entry.fat_time; };
    return key(a) != key(b) ? key(a) > key(b) : ByName(a, b);
}

// Smallest first. Directories have no place of their own here: they are ranked by their size value
// and lead only among equal sizes.
bool BySize(const DirectoryEntry& a, const DirectoryEntry& b)
{
    return a.size != b.size ? a.size < b.size : ByName(a, b);
}

bool ByType(const DirectoryEntry& a, const DirectoryEntry& b)
{
    // A name without a dot makes rfind return npos, which substr would reject with an exception;
    // the minimum turns it into the length and so into an empty extension. "a.b.bas" gives ".bas".
    const auto extension = [](std::string_view name) { return name.substr(std::min(name.rfind('.'), name.size())); };
    if (a.is_directory != b.is_directory || common::EqualsIgnoringCase(extension(a.name), extension(b.name)))
        return ByName(a, b);
    return common::LessIgnoringCase(extension(a.name), extension(b.name));
}

// Prints one listing. The constructor prints the heading and opens the directory, and a single
// call of either print method then uses up the listing and the counters.
class Lister {
public:
    explicit Lister(const FilePattern& files) : drive_(files.directory.drive())
    {
        KXPrintf("%s\r\n", files.directory.WithDrive());
        ErrorCheck(listing_.Open(files.directory, files.pattern));
    }

    // Rows go out as they are read, so neither the entry limits nor the page prompt applies here.
    void PrintUnsorted()
    {
        for (DirectoryEntry entry; Next(entry); CheckAbort())
            FilesEntry(entry);
        PrintTotals();
    }

    void PrintSorted(Order order)
    {
        const std::span<DirectoryEntry> entries = Collect();
        std::ranges::sort(entries, order);

        // Kept so that the change for a display console lasts only for this listing; it is put
        // back after a break at the prompt too.
        const auto no_scroll = Option.NoScroll;
        if (Option.DISPLAY_CONSOLE)
            Option.NoScroll = 0;
        const auto print = [this](const DirectoryEntry& entry) {
            ServeNetwork();
            FilesEntry(entry);
            // Asks for a key only once the page is full. A false result stops all_of, which ends
            // the listing and leaves out the totals.
            return ListCnt < PageRows() || WaitForNextPage();
        };
        if (std::ranges::all_of(entries, print))
            PrintTotals();
        Option.NoScroll = no_scroll;
    }

private:
    static void ServeNetwork()
    {
        if constexpr (kEdition.has_network)
            ProcessWeb(1);
    }

    bool Next(DirectoryEntry& entry)
    {
        ServeNetwork();
        return listing_.Next(entry);
    }

    std::span<DirectoryEntry> Collect()
    {
        const size_t room = PSRAMsize ? kListBytesWithPsram : heap_memory_size - kHeapLeftOver;
        size_t count = 0;
        size_t used = 0;
        // The entry is stored by the loop's last expression, which runs only after the body has
        // accepted it. An entry over the limit is therefore never written past the array.
        for (DirectoryEntry entry; Next(entry); s_entries[count++] = entry) {
            used += PackedSize(entry);
            // Entry 2048 still fits and the next one raises. With PSRAM, 81920 bytes over 2048
            // entries is 40 each, so longer packed entries on average reach the byte limit first.
            if (count < kMaxListedFiles && used <= room)
                continue;
            // Closed by hand because error leaves the loop before Next can reach the end and do
            // it.
            listing_.Close();
            error(count == kMaxListedFiles ? "Too many files to list, max %" : "Not enough memory for file list",
                  count);
        }
        return {s_entries, count};
    }

    void FilesEntry(const DirectoryEntry& entry)
    {
        // The name takes at most 255 characters, a limit the formats repeat, which leaves 64 bytes
        // for the columns before it and the terminator.
        char line[64 + kMaxEntryNameLength];
        const common::CivilTime time = common::UnpackFatTime(entry.fat_time);
        if (entry.is_directory)
            std::snprintf(line, sizeof line, "   <DIR>  %.255s", entry.name);
        else
            std::snprintf(line, sizeof line, "%02d:%02d %02d-%02d-%d %10u  %.255s", time.hour, time.minute, time.day,
                          time.month, static_cast<int>(time.year), entry.size, entry.name);
        for (const char c : std::string_view(line)) {
            // Long rows are broken here rather than by the console, so that ListNewLine counts the
            // extra lines towards the page. Output to a file is not broken.
            if (!ConsoleRedirect && KXCharPos >= Option.Width)
                ListNewLine(&ListCnt, true);
            KXputchar(c, false);
        }
        ListNewLine(&ListCnt, true);
        ++(entry.is_directory ? directories_ : files_);
    }

    // A display that the rows fill exactly has no spare strip for the prompt.
    static int PageRows() { return Option.Height - (VRes > 0 && VRes % gui_font_height == 0); }

    // False after the break key, which ends the listing but not the program.
    bool WaitForNextPage()
    {
        clearrepeat();
        KXPrintString("PRESS ANY KEY ...");
        // The wait keeps the cursor, the network and the routine checks running, and ends on a key
        // or on the break flag.
        while (!KXAbort && kbhitConsole() == 0) {
            ShowCursor(true);
            ServeNetwork();
            routinechecks();
        }
        ShowCursor(false);
        if (KXAbort) {
            KXAbort = false;
            WDTimer = 0;
            return false;
        }
        // Takes the key that ended the wait, so that it is not left over as input for whatever
        // reads the console next.
        getConsole();
        KXPrintString("\r                 \r");
        ClearDisplayConsole();
        ListCnt = kFirstListingRow;
        return true;
    }

    void PrintTotals() const
    {
        KXPrintf("%d director%s, %d file%s", directories_, directories_ == 1 ? "y" : "ies", files_,
                 files_ == 1 ? "" : "s");
        if (drive_ == Drive::A)
            KXPrintf(", %u bytes free", static_cast<unsigned>(DriveFreeBytes(drive_)));
        KXPrintString("\r\n");
    }

    Drive drive_;
    DirectoryListing listing_;
    int ListCnt = kFirstListingRow + 1; // the heading has been printed
    int directories_ = 0;
    int files_ = 0;
};

} // namespace

// FILES [#n,] [pattern$ [, NAME | TIME | SIZE | TYPE]]
void cmd_files()
{
    static constexpr KeywordValue<Order> kOrders[] = {
        {"NAME", ByName}, {"TIME", ByTime}, {"SIZE", BySize}, {"TYPE", ByType}};

    // OutputRedirect comes first: it deals with a leading #n and passes on the rest, and
    // ConsoleRedirect then tells which of the two branches below applies.
    const Arguments args(OutputRedirect(cmdline), 2);
    const std::string_view name = args.size() > 0 ? args.FileName(0) : "*";
    if (name.size() + TextView(args[1]).size() + 2 + args.Has(1) > kMaxStringLength)
        error("File name too long");
    const FilePattern files = splitfilepath(name);
    const Order order = args.size() == 2 ? GetKeyword(args[1], kOrders) : ByName;
    SetFont(PromptFont);

    if (ConsoleRedirect) {
        if (args.size() == 2)
            error("No sort order with #n");
        RequireDrive(files.directory.drive());
        Lister(files).PrintUnsorted();
        // Without this reset, later console output would still go to the file.
        ConsoleRedirect = 0;
        return;
    }
    // Within a program only the audio is closed, so its variables survive; at the prompt the
    // runtime is cleared.
    if (CurrentLinePtr)
        CloseAudio(true);
    else
        ClearRuntime(true);
    // Comes before the screen is cleared, so a drive that is not ready raises its error with the
    // old contents still showing.
    RequireDrive(files.directory.drive());
    ClearDisplayConsole();
    Lister(files).PrintSorted(order);
}

} // namespace fw
