/*
 * Resets the simulated board to a preset and prints its settings back as OPTION lines. A preset is
 * a list of ordinary statements: ApplyOptionResetBoard puts the DISABLE lines in front of the
 * board's own and RunPresetLines executes each through the normal dispatcher, so a preset goes
 * through the same parsing as typed input. StmtOptionList works the other way, from g_BoardOptions
 * to text. The rest are small parsers and names shared with other statements, with output going to
 * channel 0.
 */
#include "host/interpreter/hardware/board_statements.h"

#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/devices/models/board.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/frontend.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/statements/dispatcher.h"
#include "host/interpreter/frontend.h"

#include <utility>

namespace host {
namespace {

constexpr int kFlashSlotCount = 3;
constexpr std::string_view kDefaultHostName = "Netwren";

// Run before the lines of a preset. In the other order they would switch off what the preset had
// just set up.
constexpr std::string_view kResetLines[] = {
    "OPTION LCDPANEL DISABLE",   "OPTION SDCARD DISABLE",     "OPTION AUDIO DISABLE",
    "OPTION SYSTEM I2C DISABLE", "OPTION SYSTEM SPI DISABLE",
};

// Statement text, parsed when the preset runs, so a mistake here shows up as a log line and not at
// build time. The LCDPANEL line gives three pins, which leaves the backlight pin unset.
constexpr std::string_view kJoyBrickLines[] = {
    "OPTION CPUSPEED 252000",
    "OPTION SYSTEM SPI GP6, GP3, GP4",
    "OPTION LCDPANEL ILI9341, RLANDSCAPE, GP2, GP1, GP0",
    "OPTION TOUCH GP5, GP7",
    "OPTION SDCARD GP22",
    "OPTION AUDIO GP20, GP21",
};

constexpr std::string_view kSlatewiseLines[] = {
    "OPTION CPUSPEED 252000",
    "OPTION SYSTEM SPI GP10, GP11, GP12",
    "OPTION LCDPANEL ST7365P, PORTRAIT, GP14, GP15, GP13",
    "OPTION SDCARD GP17, GP18, GP19, GP16",
    "OPTION AUDIO GP26, GP27",
    "OPTION SYSTEM I2C GP6, GP7, SLOW",
};

// The boards that the chosen edition's firmware has a preset for, one a line.
std::string_view GetPresetBoardNames()
{
    // The tests run from the most specific edition down: a board flagged both hdmi and video gets
    // the HDMI names. The result is one text with line breaks, which PrintMultiLine prints.
    if (g_Board.hdmi)
        return g_Board.usb ? "HDMIUSB\nORCHARD USB\nTALLIS DESK\nHDMIUSBI2S" : "ORCHARD";
    if (g_Board.video)
        return g_Board.usb ? "LDS1.5" : "Plainview";
    if (g_Board.usb)
        return "Portside V1.0";
    if (g_Board.network)
        return "Joy*Brick\nGlassboard-3.5\nGlassboard-2.8\nSlatewise";
    return "Joy*Brick\nGlassboard-3.5\nGlassboard-2.8\nSlatewise\nRoundel-1.28\nStripel-0.96\nStickling";
}

void ListResetBoards()
{
    if (!g_Board.video)
        PrintMultiLine(0, GetPresetBoardNames());
    else if (!g_Board.usb)
        PrintMultiLine(0, "Plainview");
}

// A line that fails is logged, and the rest still run.
void RunPresetLines(const std::vector<std::string>& lines)
{
    // The lines run as if typed at the prompt, so that forms which call RequirePrompt are accepted
    // even when a program started the reset. The old flag is put back at the end.
    const bool was_at_prompt = std::exchange(g_AtCommandPrompt, true);
    for (const std::string& line : lines) {
        // An error left by the previous line would otherwise be taken for a failure of this one.
        // The clear after the loop does the same for the caller, so a failed line never makes the
        // reset itself fail.
        ClearInterpreterError();
        ExecuteStatement(common::ToUtf16(line));
        if (ErrorPending())
            AddSimulationLogLine("OPTION RESET: " + line + " - " + g_InterpError.message);
    }
    ClearInterpreterError();
    g_AtCommandPrompt = was_at_prompt;
}

std::string Gp(int pin)
{
    return "GP" + std::to_string(pin);
}

// The text is built by the caller even when the option is unset, so a string such as "GP-1" may be
// formed; is_set is what keeps it from being printed.
void ListOption(bool is_set, const std::string& text)
{
    if (is_set)
        PrintToChannel(0, "OPTION " + text);
}

void ListServer(const std::string& protocol, int port, int timeout_ms)
{
    // Port 0 means no server. The timeout is printed only when it differs from the default, so the
    // line matches the shortest form that sets the same values.
    ListOption(port != 0, protocol + " SERVER PORT " + std::to_string(port) +
                              (timeout_ms == kDefaultServerTimeoutMs ? "" : ", " + std::to_string(timeout_ms)));
}

void ListNetworkOptions(const BoardOptions& options)
{
    // The password is shown as one asterisk for each UTF-16 unit. Counting UTF-8 bytes would give
    // too many: "é" is two bytes but one asterisk.
    ListOption(!options.wifi_ssid.empty(),
               "WIFI " + options.wifi_ssid + ", " + std::string(common::ToUtf16(options.wifi_password).size(), '*') +
                   ", " + std::string(options.wifi_host_name.empty() ? kDefaultHostName : options.wifi_host_name));
    ListServer("TCP", options.tcp_server_port, options.tcp_server_timeout_ms);
    ListServer("UDP", options.udp_server_port, options.udp_server_timeout_ms);
    ListOption(options.telnet_console == TelnetConsole::On, "TELNET CONSOLE ON");
    ListOption(options.telnet_console == TelnetConsole::Only, "TELNET CONSOLE ONLY");
    ListOption(options.tftp_off, "TFTP OFF");
}

} // namespace

void StmtConfigure()
{
    if (ExpectKeyword("LIST", "CONFIGURE board is not simulated by the interpreter: CONFIGURE LIST is") &&
        ExpectStatementEnd())
        PrintMultiLine(0, GetPresetBoardNames());
}

void StmtOptionList()
{
    if (!ExpectStatementEnd())
        return;
    const BoardOptions& options = g_BoardOptions;
    PrintMultiLine(0, GetPlatformName() + " Kestrel " + (g_Board.rp2350 ? "RP2350A" : "RP2040") + " Edition V7.00.00");
    ListOption(options.sys_spi_clk >= 0, "SYSTEM SPI " + Gp(options.sys_spi_clk) + "," + Gp(options.sys_spi_mosi) +
                                             "," + Gp(options.sys_spi_miso));
    ListOption(options.sys_i2c_sda >= 0, "SYSTEM I2C " + Gp(options.sys_i2c_sda) + "," + Gp(options.sys_i2c_scl) +
                                             (options.sys_i2c_slow ? ", SLOW" : ""));
    ListOption(options.gui_controls != 0, "GUI CONTROLS " + std::to_string(options.gui_controls));
    ListOption(g_Board.rp2350 && options.psram_pin >= 0, "PSRAM PIN " + Gp(options.psram_pin));
    ListOption(!common::EqualsIgnoringCase(options.autorun, "OFF"), "AUTORUN " + common::UpperCase(options.autorun));
    ListOption(!options.lcd_panel.empty(), "LCDPANEL " + options.lcd_panel + ", " + options.lcd_orientation);
    if (g_Board.network)
        ListNetworkOptions(options);
    // Built in advance but added only when the card has its own clock pin; otherwise the line
    // names the chip select alone.
    const std::string card_bus = ", " + Gp(options.sd_clk) + ", " + Gp(options.sd_mosi) + ", " + Gp(options.sd_miso);
    ListOption(options.sd_cs >= 0, "SDCARD " + Gp(options.sd_cs) + (options.sd_clk >= 0 ? card_bus : ""));
    ListOption(!options.audio.empty(), "AUDIO " + options.audio);
    ListOption(options.gps_tx >= 0,
               "GPS " + Gp(options.gps_tx) + "," + Gp(options.gps_rx) + ", " + std::to_string(options.gps_baud));
    ListOption(!options.platform.empty(), "PLATFORM " + options.platform);
}

void StmtFm()
{
    std::string error;
    // The checks run left to right, so the file manager is opened only when the statement is
    // complete and was typed. The flag tested is not the one that RunPresetLines raises.
    if (ExpectStatementEnd() && Require(g_PromptCommandTyped, "Invalid in a program") && !OpenCoreFileManager(error))
        SetInterpreterError("FM needs the firmware core (" + error + ")");
}

void ApplyOptionResetBoard(std::string_view board_text)
{
    // Quotes are removed, so OPTION RESET Slatewise and OPTION RESET "Slatewise" mean the same.
    const std::string board = common::ReplaceAll(common::Trim(board_text), "\"", "");
    if (common::EqualsIgnoringCase(board, "LIST"))
        return ListResetBoards();

    const std::span<const std::string_view> preset = GetBoardPresetOptions(board);
    // Both refusals come before any line runs, so a wrong name leaves every option as it was. An
    // empty name passes both and gives a plain reset without a preset.
    if (!board.empty() && preset.empty())
        return SetInterpreterError(
            "OPTION RESET " + board +
            ": Quillon sets up Joy*Brick and Slatewise (OPTION RESET LIST shows the firmware's names)");
    if (!board.empty() && (g_Board.video || g_Board.usb))
        return SetInterpreterError("Invalid board for this firmware: " + board + " is a Corvalis / Netwren LCD board");

    std::vector<std::string> lines(std::begin(kResetLines), std::end(kResetLines));
    lines.insert(lines.end(), preset.begin(), preset.end());
    RunPresetLines(lines);
    // Set after the lines have run. This is the value that OPTION LIST prints as PLATFORM.
    g_BoardOptions.platform = NormaliseHandheldBoardName(board);
    if (!board.empty())
        AddSimulationLogLine("OPTION RESET " + board + ": " + common::Join(lines, " / "));
    SetStatusText("OPTION RESET " + board + " done (a real Zedu restarts here)");
}

std::span<const std::string_view> GetBoardPresetOptions(std::string_view name)
{
    const std::string board = NormaliseHandheldBoardName(name);
    if (board.empty())
        return {};
    // The spans point at constant arrays and stay valid for the whole run. Both arrays have six
    // lines, and std::span puts that length in its type, so the two branches agree only while the
    // lengths are equal: a line added to one array alone stops this from compiling. Any recognised
    // name other than Slatewise gets the Joy*Brick lines.
    return board == "Slatewise" ? std::span(kSlatewiseLines) : std::span(kJoyBrickLines);
}

std::string ParseKeyboardOptionArgument(const std::string& old_value)
{
    const std::string rest = common::UpperCase(common::ToUtf8(GetRestOfStatement()));
    SkipRestOfStatement();
    // These forms tune a device without choosing one, so the stored choice stays. DISABLE gives an
    // empty text, and anything else is stored in capitals as it was written.
    if (rest.starts_with("REPEAT") || rest.starts_with("PINS") || rest.starts_with("SENSITIVITY"))
        return old_value;
    return rest.starts_with("DISABLE") ? "" : rest;
}

int CheckFlashSlotNumber()
{
    const int64_t slot = EvalInteger();
    // The range is checked on the 64-bit value before it is narrowed, so 4294967297 is refused and
    // not cut down to 1. Zero is no valid slot, so callers can use it as the failure result.
    return Require(slot >= 1 && slot <= kFlashSlotCount, "Flash slot must be 1 to 3") ? static_cast<int>(slot) : 0;
}

std::string GetPlatformName()
{
    // A name without " (" is used as it is, less any RP2040. Otherwise the name is built from the
    // flags: a video board with the newer chip gives "CorvalisVGARP2350".
    if (g_Board.name.find(" (") == std::string::npos)
        return common::ReplaceAll(g_Board.name, "RP2040", "");
    return std::string(g_Board.video ? "CorvalisVGA" : "Corvalis") + (g_Board.rp2350 ? "RP2350" : "");
}

} // namespace host
