/*
 * Dispatches the word after OPTION to a handler, which reads its own arguments from the shared
 * scan position and stores the outcome in g_BoardOptions. TryBoardOption is the entry: it tries
 * the prompt forms, then the network forms, then PSRAM and last the general table. Failure is not
 * returned by a handler but left as a pending error, so handlers such as OptionLcdPanel and
 * OptionPsram parse and check all their arguments before they store one. Where an option also
 * affects pins or the display, the handler stores it first and then calls ApplyOptionPins, or
 * draws on the display picture and asks for a refresh.
 */
#include "host/interpreter/hardware/board_option_statement.h"

#include "common/text/encoding.h"
#include "host/devices/models/board.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/display/colour_modes.h"
#include "host/devices/models/display/display.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/graphics/text.h"
#include "host/interpreter/hardware/board_statements.h"
#include "host/interpreter/hardware/option_pins.h"
#include "host/interpreter/hardware/pins/pin_argument.h"
#include "host/devices/models/sim_wifi.h"

#include <array>

namespace host {
namespace {

constexpr int kFlashSlots = 3;
constexpr int kConsoleColumns = 29; // the fewest that a console on the panel may have
// Pixel width of one character, indexed by font number less one. Its size also sets the highest
// font number that OPTION LCDPANEL CONSOLE accepts, so an added entry widens that range by itself.
constexpr std::array kConsoleFontWidths = {8, 12, 16, 10, 24, 32, 6, 4};
constexpr int64_t kWhite = 0xFFFFFF;

// Turns a form away inside a program by leaving an error. Callers test it before they change an
// option, so a refused statement has no effect.
bool RequirePrompt()
{
    return Require(g_AtCommandPrompt, "Invalid in a program");
}

// OPTION RESET [board]
void OptionReset()
{
    // The board name is taken as raw text, not evaluated, because names such as Joy*Brick or
    // Stripel-0.96 would not survive as expressions. The rest of the statement is then consumed,
    // so nothing is left over when the reset runs.
    const std::string board = common::ToUtf8(GetRestOfStatement());
    SkipRestOfStatement();
    ApplyOptionResetBoard(board);
}

// OPTION AUTORUN ON | OFF | slot
void OptionAutorun()
{
    if (AcceptKeyword("ON")) {
        // AUTORUN is held as text: "On", "Off" or the slot number, such as "2". OPTION LIST
        // compares it with OFF without regard to case and prints it in capitals, so a new value
        // must stay readable in that form.
        g_BoardOptions.autorun = "On";
    } else if (AcceptKeyword("OFF")) {
        g_BoardOptions.autorun = "Off";
    } else {
        const int64_t slot = EvalInteger();
        // An error from the expression is tested first, so that the range check cannot judge a
        // number that was never read. The old setting stays after either failure.
        if (!ErrorPending() &&
            Require(slot >= 1 && slot <= kFlashSlots,
                    "OPTION AUTORUN must be ON, OFF or a flash slot 1 to " + std::to_string(kFlashSlots)))
            g_BoardOptions.autorun = std::to_string(slot);
    }
    RefreshDrivePane();
}

// Asks for the window only when the module flag is off, so a display that is already flagged as
// shown is left alone.
void ShowDisplayWindow()
{
    if (!GetModuleFlag(Module::Display))
        ShowModuleWindow(Module::Display, true);
}

// An argument that may be left out between commas keeps `value`.
void ScanConsoleArgument(int64_t& value, int64_t low, int64_t high)
{
    // A comma or the end of the statement means that the argument was left out. In "CONSOLE
    // 2,,255" the foreground is skipped this way and stays white, while the background becomes
    // 255. The separating comma is left for the caller to read.
    if (PeekChar() != ',' && !AtStatementEnd())
        value = EvalIntInRange(low, high);
}

// Sets the option and the live echo state together, then paints the whole panel in the background
// colour so that the text starts on a clean field. The fill changes only the picture;
// RefreshNeeded marks it for redrawing.
void StartConsoleEcho(int font, int64_t foreground, int64_t background)
{
    g_BoardOptions.lcd_console = true;
    g_ConsoleEcho = {.on = true, .font = font, .foreground = foreground, .background = background};
    PictureOf(Surface::Display).Fill(PictureOf(Surface::Display).Bounds(), ColourToScreenRgb(background));
    g_DisplayState.RefreshNeeded = true;
    ShowDisplayWindow();
}

// OPTION LCDPANEL CONSOLE [font [, fc [, bc [, blight [, NOSCROLL]]]]] | NOCONSOLE
void OptionLcdConsole(bool on)
{
    // Copied before any scanning, since the scan below moves on through the same text. The whole
    // text is stored later, so it also keeps the backlight and NOSCROLL parts that
    // StartConsoleEcho is not given.
    const std::string arguments = common::ToUtf8(GetRestOfStatement());
    if (!RequirePrompt() || !Require(!g_DisplayState.PanelName.empty(), "Display not configured"))
        return;
    if (!on) {
        SkipRestOfStatement();
        g_BoardOptions.lcd_console = false;
        g_BoardOptions.lcd_console_arguments = arguments;
        // Resetting the whole echo state drops the font and colours too, so the next CONSOLE
        // starts from its own defaults and not from the last ones used.
        g_ConsoleEcho = {};
        PictureOf(Surface::Display).Fill(PictureOf(Surface::Display).Bounds(), ColourToScreenRgb(0));
        g_DisplayState.RefreshNeeded = true;
        return;
    }
    // These defaults apply to a bare CONSOLE and to each argument left out: font 1 in white on
    // black.
    int64_t font = 1;
    int64_t foreground = kWhite;
    int64_t background = 0;
    if (!AtStatementEnd()) {
        // The font may be written as "#2" or "2"; the sign is optional, so the result is not
        // looked at.
        AcceptText("#");
        int64_t backlight = 0;
        ScanConsoleArgument(font, 1, static_cast<int64_t>(kConsoleFontWidths.size()));
        // Each later argument can exist only after the comma before it, hence the nesting. The
        // first missing comma ends the list, and the statement-end check below then rejects any
        // other text.
        if (AcceptText(",")) {
            ScanConsoleArgument(foreground, 0, kWhite);
            if (AcceptText(",")) {
                ScanConsoleArgument(background, 0, kWhite);
                if (AcceptText(",")) {
                    ScanConsoleArgument(backlight, 0, 100);
                    if (AcceptText(","))
                        ReadKeyword("NOSCROLL", "Syntax error");
                }
            }
        }
        // The order matters: the end check comes first, so the table is not indexed after a failed
        // scan. The width rule asks for 29 columns: font 3 is 16 pixels wide and needs 16 * 29 =
        // 464, which fits a panel 480 wide, while font 5 needs 24 * 29 = 696 and is refused.
        if (!ExpectStatementEnd() ||
            !Require(kConsoleFontWidths[font - 1] * kConsoleColumns <= g_DisplayState.Width,
                     "Font too wide for console mode") ||
            !Require(foreground != background, "Same colours"))
            return;
    }
    g_BoardOptions.lcd_console_arguments = arguments;
    StartConsoleEcho(static_cast<int>(font), foreground, background);
}

void SetBacklightPin(int gp)
{
    g_BoardOptions.lcd_backlight_pin = gp;
}

// OPTION LCDPANEL name [, orientation] [, pins] | DISABLE | CONSOLE ... | NOCONSOLE
void OptionLcdPanel()
{
    // The console words are tried before anything else, because ScanName below would otherwise
    // take CONSOLE or NOCONSOLE as the name of a panel.
    if (bool on = false; ScanLcdConsoleWord(on))
        return OptionLcdConsole(on);
    if (AcceptKeyword("DISABLE")) {
        // An empty panel name stands for no display, which is also what OptionLcdConsole tests
        // for. The orientation is passed on unchanged.
        SetupDisplayPanel("", g_BoardOptions.lcd_orientation);
        SetBacklightPin(kNoPin);
        return;
    }
    const std::string name = ScanName();
    std::string orientation = "LANDSCAPE";
    // The orientation is optional, so the word after the first comma may already be a pin. In
    // "ILI9341, GP2, GP1, GP0" the word GP2 is not an orientation, and the scan goes back to
    // before the comma because ParseLcdPanelPins expects to read that comma itself. The
    // orientation then stays LANDSCAPE.
    const size_t before_comma = g_StatementText.position;
    if (AcceptText(",")) {
        if (std::string word = ScanName(); !word.empty() && !word.starts_with("GP"))
            orientation = word;
        else
            g_StatementText.position = before_comma;
    }
    const int backlight = ParseLcdPanelPins();
    // The name is judged only after the pins are parsed, and nothing has been stored by then, so
    // an unknown panel or a bad pin leaves the current display as it was.
    if (ErrorPending() || !Require(FindPanelType(name) != nullptr, "OPTION LCDPANEL: " + name +
                                                                       " is not a panel Quillon knows (see View > "
                                                                       "Display)"))
        return;
    SetBacklightPin(backlight);
    SetupDisplayPanel(name, orientation);
    ShowDisplayWindow();
}

// OPTION KEYBOARD ... and OPTION MOUSE ..., which only the prompt takes.
void OptionKeyboard()
{
    // The old value is passed in because some forms, such as REPEAT, must leave the setting as it
    // is.
    g_BoardOptions.keyboard = ParseKeyboardOptionArgument(g_BoardOptions.keyboard);
}

void OptionMouse()
{
    g_BoardOptions.mouse = ParseKeyboardOptionArgument(g_BoardOptions.mouse);
}

// OPTION SYSTEM I2C ... | SPI ...; the board's other SYSTEM options change nothing here.
void OptionSystem()
{
    if (AcceptKeyword("I2C"))
        StmtOptionSystemI2c();
    else if (AcceptKeyword("SPI"))
        StmtOptionSystemSpi();
    else
        SkipRestOfStatement();
}

// OPTION PSRAM PIN gp | DISABLE
void OptionPsram()
{
    if (!ExpectKeyword("PIN", "Syntax"))
        return;
    // DISABLE is handled before the prompt check, so a program may use it too; only choosing a pin
    // is kept to the prompt.
    if (AcceptKeyword("DISABLE")) {
        g_BoardOptions.psram_pin = kNoPin;
        ApplyOptionPins();
        return;
    }
    if (!RequirePrompt())
        return;
    const int gp = ParsePinArgument();
    // Must come before the lookup below, which uses gp as an index into the pin states.
    if (ErrorPending() || !ExpectStatementEnd())
        return;
    const PinState& pin = g_PinState[gp];
    // A pin that already has the PSRAM CS role passes, so giving the same option twice is not
    // refused as a pin in use.
    if (!Require(pin.mode == PinMode::Off || pin.role == "PSRAM CS",
                 "Pin " + std::to_string(GetPhysicalPin(gp)) + " is in use") ||
        !Require(gp == 0 || gp == 8 || gp == 19 || gp == 47, "Invalid pin for PSRAM chip select (GP0,GP8,GP19,GP47)"))
        return;
    g_BoardOptions.psram_pin = gp;
    ApplyOptionPins();
}

// OPTION GUI CONTROLS n
void OptionGui()
{
    if (!ExpectKeyword("CONTROLS", "Syntax") || !RequirePrompt())
        return;
    // Zero is allowed and means no controls; OPTION LIST then leaves the line out.
    const int64_t controls = EvalIntInRange(0, 200);
    if (!ErrorPending() && ExpectStatementEnd()) {
        g_BoardOptions.gui_controls = static_cast<int>(controls);
        ApplyOptionPins();
    }
}

// OPTION TCP | UDP SERVER PORT n [, timeout]
void OptionServerPort(int& port, int& timeout_ms)
{
    if (!RequirePrompt() || !ExpectKeyword("SERVER", "Syntax") || !ExpectKeyword("PORT", "Syntax"))
        return;
    const int64_t new_port = EvalInteger();
    // A timeout left out goes back to the default; it does not keep the one set earlier.
    int64_t new_timeout = kDefaultServerTimeoutMs;
    if (AcceptText(","))
        new_timeout = EvalInteger();
    if (!ErrorPending()) {
        port = ClampToInt(new_port);
        timeout_ms = ClampToInt(new_timeout);
    }
}

// OPTION TELNET CONSOLE ON | ONLY | OFF
void OptionTelnet()
{
    if (!RequirePrompt() || !ExpectKeyword("CONSOLE", "Syntax"))
        return;
    if (AcceptKeyword("ON"))
        g_BoardOptions.telnet_console = TelnetConsole::On;
    else if (AcceptKeyword("ONLY"))
        g_BoardOptions.telnet_console = TelnetConsole::Only;
    else if (ExpectKeyword("OFF", "Syntax"))
        g_BoardOptions.telnet_console = TelnetConsole::Off;
}

// OPTION TFTP ON | OFF
void OptionTftp()
{
    if (!RequirePrompt())
        return;
    if (AcceptKeyword("OFF"))
        g_BoardOptions.tftp_off = true;
    else if (ExpectKeyword("ON", "Syntax"))
        g_BoardOptions.tftp_off = false;
}

// OPTION WIFI ssid$ [, password$ [, hostname$ [, ip$]]]
void OptionWifi()
{
    if (!Require(g_Board.network, "OPTION WIFI is only on the Netwren"))
        return;
    const std::string ssid = EvalUtf8String();
    std::string password;
    if (AcceptText(",")) {
        password = EvalUtf8String();
        if (AcceptText(",")) {
            const std::string host_name = EvalUtf8String();
            if (!ErrorPending())
                g_BoardOptions.wifi_host_name = host_name;
            if (AcceptText(",")) {
                const std::string address = EvalUtf8String();
                if (!ErrorPending() && !address.empty())
                    g_BoardOptions.wifi_ip_address = address;
            }
        }
    }
    if (ErrorPending())
        return;
    // The network name and password are stored before the connection is tried and stay stored if
    // it fails. A failure is shown only as status text, so the statement itself does not raise an
    // error.
    g_BoardOptions.wifi_ssid = ssid;
    g_BoardOptions.wifi_password = password;
    if (!ConnectSimWifi(ssid, password, true).empty())
        SetStatusText("OPTION WIFI: could not connect to " + ssid + " (see the WiFi Sim window)");
}

// Forms that only a network edition knows; elsewhere they are words that no OPTION has.
bool TryNetworkOption()
{
    // Without a network the words are not consumed here, so the caller goes on to its other forms.
    if (!g_Board.network)
        return false;
    static constexpr Subcommand kForms[] = {
        {"TCP", [] { OptionServerPort(g_BoardOptions.tcp_server_port, g_BoardOptions.tcp_server_timeout_ms); }},
        {"UDP", [] { OptionServerPort(g_BoardOptions.udp_server_port, g_BoardOptions.udp_server_timeout_ms); }},
        {"TELNET", OptionTelnet},
        {"TFTP", OptionTftp},
    };
    return TrySubcommand(kForms);
}

bool TryPromptOption()
{
    // Inside a program KEYBOARD and MOUSE are not matched at all, unlike the forms that match and
    // then fail in RequirePrompt.
    if (!g_AtCommandPrompt)
        return false;
    static constexpr Subcommand kForms[] = {{"KEYBOARD", OptionKeyboard}, {"MOUSE", OptionMouse}};
    return TrySubcommand(kForms);
}

} // namespace

bool ScanLcdConsoleWord(bool& on)
{
    if (AcceptKeyword("NOCONSOLE"))
        on = false;
    else if (AcceptKeyword("CONSOLE"))
        on = true;
    else
        return false;
    return true;
}

int ParseLcdPanelPins()
{
    constexpr int kPanelPins = 4;
    int backlight = kNoPin;
    for (int i = 0; i < kPanelPins && !ErrorPending() && AcceptText(","); ++i) {
        const int gp = ParsePinArgument();
        // Only the fourth pin is kept. With "GP14, GP15, GP13" the loop ends after three and the
        // result is kNoPin; the first three are still parsed, so a bad one among them raises its
        // error.
        if (i == kPanelPins - 1)
            backlight = gp;
    }
    return ErrorPending() ? kNoPin : backlight;
}

bool TryBoardOption()
{
    static constexpr Subcommand kForms[] = {
        {"LIST", StmtOptionList},     {"RESET", OptionReset}, {"AUTORUN", OptionAutorun},
        {"LCDPANEL", OptionLcdPanel}, {"GPS", StmtOptionGps}, {"AUDIO", StmtOptionAudio},
        {"SYSTEM", OptionSystem},     {"GUI", OptionGui},     {"SDCARD", StmtOptionSdcard},
        {"WIFI", OptionWifi},
    };
    // WIFI is in the general table and not among the network forms, so a board without a network
    // gets the message from OptionWifi and not a plain "no such option" result.
    if (TryPromptOption() || TryNetworkOption())
        return true;
    // The board is tested before the keyword is read, so on other chips the word PSRAM stays
    // unread.
    if (g_Board.rp2350 && AcceptKeyword("PSRAM")) {
        OptionPsram();
        return true;
    }
    return TrySubcommand(kForms);
}

} // namespace host
