// The OPTIONs of the simulated board as the prompt takes them, and as a program may not.

#include "common/text/encoding.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/display/display.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/options.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/statements/dispatcher.h"
#include "host/interpreter/graphics/text.h"
#include "tests/support/host/headless_host.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// What the line reports: empty when it succeeds.
std::string Typed(std::string_view line, bool at_prompt = true)
{
    // The flag is swapped for this one line and put back below, so a line tried as a program's
    // does not make the next one look like a program's too.
    const bool was_at_prompt = std::exchange(g_AtCommandPrompt, at_prompt);
    // An error still pending from earlier work would otherwise be read below as this line's own
    // message.
    ClearInterpreterError();
    ExecuteStatement(common::ToUtf16(line));
    g_AtCommandPrompt = was_at_prompt;
    // The text is copied into a string here because the error is cleared before the function
    // returns.
    const std::string message = ErrorPending() ? g_InterpError.message : "";
    ClearInterpreterError();
    return message;
}

// A row with two values is typed at the prompt; a third value of false runs the same line as a
// program would.
struct TypedLine {
    const char* line;
    const char* message;
    bool at_prompt = true;
};

// The lines run in order on one host, so what an accepted row sets is still there for the rows
// after it. Moving a row can change the message another one reports. A mismatch is printed with
// its line and the rest still run.
void ExpectReports(std::span<const TypedLine> lines)
{
    for (const TypedLine& typed : lines)
        EXPECT_EQ(Typed(typed.line, typed.at_prompt), typed.message) << typed.line;
}

// CONSOLE is refused until the ILI9341 row has set up a panel; after that the same statement gets
// as far as its checks of place, font, colours and keywords. Only the last row turns the console
// on.
TEST(BoardOption, TheConsoleOnThePanelChecksItsFontAndColours)
{
    test::HeadlessHost host;
    const TypedLine kLines[] = {
        {"OPTION LCDPANEL CONSOLE", "Display not configured"},
        {"OPTION LCDPANEL ILI9999", "OPTION LCDPANEL: ILI9999 is not a panel Quillon knows (see View > Display)"},
        {"OPTION LCDPANEL ILI9341, PORTRAIT, GP2, GP1, GP0, GP3", "", false},
        {"OPTION LCDPANEL CONSOLE", "Invalid in a program", false},
        {"OPTION LCDPANEL CONSOLE 6", "Font too wide for console mode"},
        {"OPTION LCDPANEL CONSOLE , 255, 255", "Same colours"},
        {"OPTION LCDPANEL CONSOLE 9", "9 is invalid (valid is 1 to 8)"},
        {"OPTION LCDPANEL CONSOLE 1, 0, 1, 50, SCROLL", "Syntax error"},
        {"OPTION LCDPANEL CONSOLE #8, , &H00FF00, 50, NOSCROLL", ""},
    };
    ExpectReports(kLines);
    // PORTRAIT makes the short side the width, hence 240. The fourth pin in the row, GP3, is kept
    // as the backlight's.
    EXPECT_EQ(g_DisplayState.Width, 240);
    EXPECT_EQ(g_BoardOptions.lcd_backlight_pin, 3);
    EXPECT_TRUE(g_BoardOptions.lcd_console);
    // The arguments are kept as they were typed, empty place included. The refused CONSOLE rows
    // before it have left nothing of theirs here.
    EXPECT_EQ(g_BoardOptions.lcd_console_arguments, "#8, , &H00FF00, 50, NOSCROLL");
    EXPECT_EQ(g_ConsoleEcho.font, 8);
    // The foreground was left empty between its commas, and white stands in for it.
    EXPECT_EQ(g_ConsoleEcho.foreground, 0xFFFFFF);
    EXPECT_EQ(g_ConsoleEcho.background, 0x00FF00);

    EXPECT_EQ(Typed("OPTION LCDPANEL NOCONSOLE"), "");
    EXPECT_FALSE(g_BoardOptions.lcd_console);
    // DISABLE takes away the panel itself, so the width returns to 0 and the backlight pin to
    // kNoPin, while NOCONSOLE above ended just the console.
    EXPECT_EQ(Typed("OPTION LCDPANEL DISABLE"), "");
    EXPECT_EQ(g_DisplayState.Width, 0);
    EXPECT_EQ(g_BoardOptions.lcd_backlight_pin, kNoPin);
}

// Most options here are tried with a refused form before an accepted one, so the values checked at
// the end also show that a refusal stores nothing.
TEST(BoardOption, PromptOnlyFormsAreRefusedInAProgramAndStoredAtThePrompt)
{
    test::HeadlessHost host;
    const TypedLine kLines[] = {
        {"OPTION AUTORUN 4", "OPTION AUTORUN must be ON, OFF or a flash slot 1 to 3"},
        {"OPTION AUTORUN 2", ""},
        {"OPTION GUI CONTROLS 50", "Invalid in a program", false},
        {"OPTION GUI CONTROL 50", "Syntax"},
        {"OPTION GUI CONTROLS 201", "201 is invalid (valid is 0 to 200)"},
        {"OPTION GUI CONTROLS 50", ""},
        {"OPTION PSRAM GP8", "Syntax"},
        {"OPTION PSRAM PIN GP8", "Invalid in a program", false},
        {"OPTION PSRAM PIN GP9", "Invalid pin for PSRAM chip select (GP0,GP8,GP19,GP47)"},
        {"OPTION PSRAM PIN GP8", ""},
        {"OPTION KEYBOARD US", "", false},
        {"OPTION TCP SERVER PORT 80", ""}, // not a network edition: no such option here
        {"OPTION WIFI \"home\", \"secret\"", "OPTION WIFI is only on the Netwren"},
        {"OPTION FOOBAR 1, 2", ""},
        {"OPTION ANGLE GRADS", "Syntax"},
        {"OPTION BASE 2", "OPTION BASE must be 0 or 1"},
    };
    ExpectReports(kLines);
    // The slot is kept as text, so it is compared with "2" and not with a number.
    EXPECT_EQ(g_BoardOptions.autorun, "2");
    EXPECT_EQ(g_BoardOptions.gui_controls, 50);
    EXPECT_EQ(g_BoardOptions.psram_pin, 8);
    // An empty message does not prove that an option was stored: the TCP row reports nothing on
    // this edition, yet the port stays 0.
    EXPECT_EQ(g_BoardOptions.tcp_server_port, 0);
    // Disabling is accepted with the prompt flag off, although choosing GP8 that way was refused
    // above.
    EXPECT_EQ(Typed("OPTION PSRAM PIN DISABLE", false), "");
    EXPECT_EQ(g_BoardOptions.psram_pin, kNoPin);
}

TEST(BoardOption, TheNetworkServicesAreTheNetwrensOwn)
{
    test::HeadlessHost host("NetwrenRP2040");
    const TypedLine kLines[] = {
        {"OPTION TCP SERVER PORT 80", "Invalid in a program", false},
        {"OPTION TCP SERVER 80", "Syntax"},
        {"OPTION TCP SERVER PORT 8080, 2500", ""},
        {"OPTION UDP SERVER PORT 5005", ""},
        {"OPTION TELNET CONSOLE SOMETIMES", "Syntax"},
        {"OPTION TELNET CONSOLE ONLY", ""},
        {"OPTION TFTP OFF", ""},
        {"OPTION WIFI \"home\", \"secret\", \"kitchen\", \"10.0.0.7\"", "", false},
    };
    ExpectReports(kLines);
    const BoardOptions& options = g_BoardOptions;
    // Port 80 was refused as a program's line, so 8080 comes from the later row, along with its
    // 2500 ms. The UDP row gives no timeout and gets the default.
    EXPECT_EQ(options.tcp_server_port, 8080);
    EXPECT_EQ(options.tcp_server_timeout_ms, 2500);
    EXPECT_EQ(options.udp_server_timeout_ms, kDefaultServerTimeoutMs);
    EXPECT_EQ(options.telnet_console, TelnetConsole::Only);
    EXPECT_TRUE(options.tftp_off);
    EXPECT_EQ(options.wifi_ssid, "home");
    EXPECT_EQ(options.wifi_host_name, "kitchen");
    EXPECT_EQ(options.wifi_ip_address, "10.0.0.7");
    // A failed connection is no error of the statement: its row expects an empty message, the
    // settings are stored all the same, and the outcome goes to the host's status.
    EXPECT_EQ(host.status, "OPTION WIFI: could not connect to home (see the WiFi Sim window)");
}

} // namespace
} // namespace host
