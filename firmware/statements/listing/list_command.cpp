// The LIST statement.

#include <algorithm>
#include <span>
#include <string_view>

#include "common/text/ascii.h"
#include "firmware/devices/buses/i2c_bus.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/keywords/typed_names.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/tokeniser.h"
#include "firmware/statements/io/print.h"
#include "firmware/statements/listing/list_variables.h"
#include "firmware/storage/files/drives.h"
#include "firmware/storage/files/paths.h"
#include "firmware/storage/programs/program_files.h"
#include "firmware/system/boot/chip.h"
#include "firmware/system/console/console.h"
#include "firmware/system/console/console_screen.h"
#include "firmware/system/console/listing.h"
#include "firmware/system/options/option_listing.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

// The names of a keyword listing, in columns.
class NameTable {
public:
    // Only the pointer is kept, so the name must outlive the table, which has room for 256.
    void Add(const char* name) { names_[count_++] = name; }

    // `unlisted` keywords are counted in the total without being shown.
    void Print(const char* what, int unlisted)
    {
        constexpr int kNameWidth = 15;
        constexpr int kDisplayColumnWidth = 20;
        // On the display the columns follow its width, 20 characters each and at least one: 50
        // characters give 2 columns. A serial console gets 5.
        const int columns = Option.DISPLAY_CONSOLE ? std::max(ListingWidth() / kDisplayColumnWidth, 1) : 5;
        ClearSlowScreen();
        const auto names = std::span(names_, count_);
        std::ranges::sort(names, [](const char* a, const char* b) { return SortsBefore(a, b); });

        int rows = RowBelowCursor();
        for (int i = 0; i < count_; ++i) {
            // The last name ends its row even when the row is not full, so that the total starts
            // on a line of its own.
            const bool ends_row = (i + 1) % columns == 0 || i + 1 == count_;
            // The first character is printed apart because its typed form can differ from the
            // stored one, which leaves 14 columns for the rest. A name at the end of a row is not
            // padded.
            KXPrintf("%c%-*s", TypedInitial(names[i]), ends_row ? 0 : kNameWidth - 1, names[i] + 1);
            if (ends_row)
                ListNewLine(&rows, !Option.DISPLAY_CONSOLE);
        }
        KXPrintf("Total of %d %s\r\n", count_ + unlisted, what);
    }

private:
    // Orders by the initial as it is typed, then by the stored name, both without regard to case,
    // so the order matches what is shown.
    static bool SortsBefore(const char* a, const char* b)
    {
        const char first_a = common::ToLower(TypedInitial(a));
        const char first_b = common::ToLower(TypedInitial(b));
        return first_a != first_b ? first_a < first_b : common::LessIgnoringCase(a, b);
    }

    const char* names_[256];
    int count_ = 0;
};

void ListCommands(Text)
{
    NameTable table;
    ForEachTypedCommand([&](const char* name, int) { table.Add(name); });
    table.Print("commands", 0);
}

// The names as they are typed, in place of the functions that they are stored as.
void ListFunctions(Text)
{
    NameTable table;
    ForEachTypedFunction([&](const char* name, int) { table.Add(name); });
    table.Print("functions and operators", 1);
}

// The rows of the pin table that fit on a screen; 0 when it need not pause.
int PreparePinScreen()
{
    constexpr int kNarrowConsole = 40;
    constexpr int kSpareRows = 3;
    if (ConsoleRedirect != 0)
        return 0;
    if (!Option.DISPLAY_CONSOLE)
        return Option.Height - kSpareRows;
    ClearDisplayConsole();
    if (ListingWidth() <= kNarrowConsole)
        SetFont(FontCode(7));
    // Worked out after SetFont, since the font's height decides how many rows fit: 320 pixels at
    // 12 per row give 26 - 3 = 23.
    return VRes / gui_font_height - kSpareRows;
}

// LIST PINS [#n]
void ListPins(Text arguments)
{
    // The redirection has to be handled before PreparePinScreen, which tests ConsoleRedirect to
    // decide whether to pause.
    checkend(OutputRedirect(arguments));
    const int page = PreparePinScreen();
    for (int gpio = 0; gpio <= HighestGpio(); ++gpio) {
        char status[kPinStatusSize];
        PinStatusText(PINMAP[gpio], status);
        // The space flag in the second format keeps a column for the sign, so positive and
        // negative pin numbers line up.
        KXPrintf("GP%d\t% d\t", gpio, PINMAP[gpio]);
        KXPrintString(status);
        KXPrintString("\r\n");
        // The test for a positive page comes first: it turns pausing off and keeps zero out of the
        // remainder. GP0 is left out because 0 is a multiple of every page size. With a page of 21
        // the listing stops after GP21 and GP42.
        if (page > 0 && gpio > 0 && gpio % page == 0) {
            KXPrintString("Press any key to continue");
            KXgetchar();
            KXPrintString("\r\n");
        }
    }
    // ConsoleRedirect is shared state, so it is cleared here lest later output follow the same
    // redirection.
    ConsoleRedirect = 0;
}

// LIST SYSTEM I2C
void ListSystemI2c(Text)
{
    constexpr int kAddresses = 128;
    constexpr int kPerRow = 16;
    // One reserved bus is enough; with neither there is nothing to probe.
    if (!I2C0locked && !I2C1locked)
        error("System I2c not defined");
    KXPrintString(" HEX  0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F\r\n");
    for (int row = 0; row < kAddresses; row += kPerRow) {
        KXPrintf(" %02X: ", row);
        for (int address = row; address < row + kPerRow; ++address) {
            // Address 0 is probed like the others but is shown as "--" whatever the answer.
            if (SystemI2cDeviceAnswers(address) && address != 0)
                KXPrintf("%02X ", address);
            else
                KXPrintString("-- ");
        }
        KXPrintString("\r\n");
    }
}

// LIST ALL [#n,] [file$]
void ListAll(Text arguments)
{
    const Text name = OutputRedirect(arguments);
    ClearSlowScreen();
    // Without a name the program in memory is listed. A name here goes straight to
    // PathWithExtension, while ListNamedFile first looks for the file as typed.
    if (AtStatementEnd(name))
        ListProgram(ProgMemory, true);
    else
        ListFile(PathWithExtension(getFstring(name)).WithDrive(), true);
    ConsoleRedirect = 0;
}

// LIST file$
void ListNamedFile()
{
    const char* name = getFstring(cmdline);
    // A file that exists under the typed name wins; only otherwise is the name passed on to get an
    // extension.
    const FilePath path = ExistsFile(name) > 0 ? getfullfilename(name) : PathWithExtension(name);
    ClearSlowScreen();
    ListFilePaged(path.WithDrive(), false);
}

} // namespace

void cmd_list()
{
    static constexpr Subcommand kForms[] = {
        {"ALL", ListAll},
        {"OPTIONS", [](Text) { printoptions(); }},
        {"VARIABLES", ListVariables},
        {"COLLISIONS", ListCollisions},
        {"TYPE", ListTypes},
        {"PINS", ListPins},
        {"SYSTEM I2C", ListSystemI2c},
        {"COMMANDS", ListCommands},
        {"FUNCTIONS", ListFunctions},
    };
    // The keywords are tried before the rest is read as a file name, so the expression behind LIST
    // is evaluated as a string only when no form matches.
    if (AtStatementEnd(cmdline))
        ListProgramPaged(ProgMemory);
    else if (!TrySubcommand(cmdline, kForms))
        ListNamedFile();
}

} // namespace fw
