/*
 * Turns g_BoardOptions into lines for the core's prompt. PlanCoreSetup walks kSetupSteps; each
 * step's function works out the wanted value, compares it with the memo through the Planner and
 * queues lines if they differ. The memo takes the new values while planning, before a line is
 * typed. Each answer therefore has to go through JudgeSetupAnswer, which marks a failed option as
 * unknown, and FinishCoreSetup has to follow the last one. The chosen board must not change in
 * between, as the memo's entries depend on it.
 */
#include "host/bridge/setup/setup_lines.h"

#include "common/basic/error_report.h"
#include "common/text/split.h"
#include "host/bridge/setup/option_memo.h"
#include "host/devices/models/board.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/sim_wifi.h"
#include "host/interpreter/text/source_line.h"

namespace host {
namespace {

// No option but a mark in the memo: it is there from a plan with lines until FinishCoreSetup.
constexpr std::string_view kOpenKey = "OPEN";
constexpr std::string_view kCorePanels =
    "ILI9341 ILI9488 ILI9163 ST7735 ST7735S ST7789 ST7789_135 ST7789_320 GC9A01 ST7365P";

// Collects the lines of one option after another.
class Planner {
public:
    explicit Planner(SetupPlan& plan) : plan_(plan) {}

    // Comes before the other calls for an option, which use this key. The queued lines keep a view
    // of it, so it must outlive the plan; the literals in kSetupSteps do.
    void BeginOption(std::string_view key) { key_ = key; }
    std::string Remembered() const { return LookupBoardSetting(key_); }

    // Whether the core holds another value. From now on the memo holds this one.
    bool Changes(const std::string& wanted)
    {
        // A bar would split the memo's entry. Only the remembered value is altered, so "a|b" and
        // "a/b" count as the same.
        const std::string value = common::ReplaceAll(wanted, "|", "/");
        if (Remembered() == value)
            return false;
        StoreBoardSetting(key_, value);
        return true;
    }

    void Send(const std::string& text) { Send(text, text); }
    void Send(const std::string& text, const std::string& shown) { plan_.lines.push_back({key_, text, shown}); }
    void Refuse(const std::string& reason) { plan_.refusals.push_back(reason); }

    // Searches the lines of all options planned so far, not just those of the present one.
    bool IsPlanned(std::string_view beginning) const
    {
        return std::ranges::any_of(plan_.lines,
                                   [&](const SetupLine& line) { return line.text.starts_with(beginning); });
    }

    // For an option that must be disabled before it can take a new value.
    void Replace(const std::string& option, const std::string& value)
    {
        // An option that is empty and has no entry sends nothing, while one marked "?" differs
        // from any real value and is at least disabled.
        if (!Changes(value))
            return;
        Send(option + " DISABLE");
        if (!value.empty())
            Send(option + " " + value);
    }

private:
    SetupPlan& plan_;
    std::string_view key_;
};

// "GP1,GP2", or empty unless all of them are set.
std::string PinList(std::initializer_list<int> pins)
{
    std::string list;
    for (const int pin : pins) {
        // One unset pin voids the list: 18, 19, 16 gives "GP18,GP19,GP16", but 18, -1, 16 gives
        // "".
        if (pin < 0)
            return "";
        list += (list.empty() ? "GP" : ",GP") + std::to_string(pin);
    }
    return list;
}

std::string SystemSpiLine()
{
    const BoardOptions& options = g_BoardOptions;
    const std::string pins = PinList({options.sys_spi_clk, options.sys_spi_mosi, options.sys_spi_miso});
    return "OPTION SYSTEM SPI " + (pins.empty() ? "GP18,GP19,GP16" : pins);
}

// The signature stands for all the lines below, as in "ILI9341,L;T1;BL9" for backlight pin 9.
// Without a panel it is ";NT2" rather than empty, so a fresh memo differs too and the DISABLE
// lines are sent once. Altering its fixed parts makes every such board send its panel lines again.
void PlanPanel(Planner& planner)
{
    const std::string panel = CoreLcdPanelOption();
    const int backlight = g_BoardOptions.lcd_backlight_pin;
    const std::string signature =
        panel.empty() ? ";NT2" : panel + ";T1" + (backlight < 0 ? "" : ";BL" + std::to_string(backlight));
    if (!planner.Changes(signature))
        return;

    planner.Send("OPTION LCDPANEL DISABLE");
    // PlanPanelConsole runs later in the same plan and, finding "?", sends its setting again for
    // the new panel.
    StoreBoardSetting("LCDCON", kUnknownSetting);
    if (panel.empty()) {
        planner.Send("OPTION TOUCH DISABLE");
        planner.Send("OPTION SDCARD DISABLE");
        planner.Send("OPTION SYSTEM SPI DISABLE");
        // The card has just been disabled along with the bus, so PlanSdCard must not trust what
        // the memo says of it.
        StoreBoardSetting("SD", kUnknownSetting);
        return;
    }
    planner.Send(SystemSpiLine());
    planner.Send("OPTION LCDPANEL " + panel + ",GP14,GP13,GP15" + (backlight < 0 ? "" : "," + PinList({backlight})));
    planner.Send("OPTION TOUCH GP12,GP11");
    planner.Send("GUI CALIBRATE 0,100,100,1250,1250");
}

// Console off is stored as an empty value: a core that never had it on gets no line, but after
// PlanPanel's "?" NOCONSOLE is sent.
void PlanPanelConsole(Planner& planner)
{
    const bool on_panel = g_BoardOptions.lcd_console && !CoreLcdPanelOption().empty();
    const std::string value =
        on_panel ? std::string(common::Trim("CONSOLE " + g_BoardOptions.lcd_console_arguments)) : "";
    if (planner.Changes(value))
        planner.Send("OPTION LCDPANEL " + (on_panel ? value : "NOCONSOLE"));
}

// With all four pins set the card has a bus of its own. Otherwise the select pin alone is sent,
// and the card relies on the system SPI bus.
void PlanSdCard(Planner& planner)
{
    const BoardOptions& options = g_BoardOptions;
    const std::string with_own_bus = PinList({options.sd_cs, options.sd_clk, options.sd_mosi, options.sd_miso});
    const std::string pins = with_own_bus.empty() ? PinList({options.sd_cs}) : with_own_bus;
    if (!planner.Changes(pins))
        return;
    planner.Send("OPTION SDCARD DISABLE");
    if (pins.empty())
        return;
    // With a panel, PlanPanel has already sent the bus, now or in an earlier run. The "GP" in the
    // search keeps its "OPTION SYSTEM SPI DISABLE" from counting as a bus that is set.
    if (with_own_bus.empty() && CoreLcdPanelOption().empty() && !planner.IsPlanned("OPTION SYSTEM SPI GP"))
        planner.Send(SystemSpiLine());
    planner.Send("OPTION SDCARD " + pins);
}

void PlanSystemI2c(Planner& planner)
{
    const std::string pins = PinList({g_BoardOptions.sys_i2c_sda, g_BoardOptions.sys_i2c_scl});
    // SLOW is added to real pins only; otherwise unset pins would give ",SLOW" and not the empty
    // value that disables the option.
    planner.Replace("OPTION SYSTEM I2C", pins + (!pins.empty() && g_BoardOptions.sys_i2c_slow ? ",SLOW" : ""));
}

void PlanGps(Planner& planner)
{
    const std::string pins = PinList({g_BoardOptions.gps_tx, g_BoardOptions.gps_rx});
    // The speed is part of the value, so a new baud rate alone sends the option again.
    planner.Replace("OPTION GPS", pins.empty() ? "" : pins + "," + std::to_string(g_BoardOptions.gps_baud));
}

void PlanKeyboard(Planner& planner)
{
    planner.Replace("OPTION KEYBOARD", g_BoardOptions.keyboard);
}

void PlanMouse(Planner& planner)
{
    planner.Replace("OPTION MOUSE", g_BoardOptions.mouse);
}

// Zero is stored as an empty value, so it needs no line at first, but going from 50 back to 0
// sends "OPTION GUI CONTROLS 0".
void PlanGuiControls(Planner& planner)
{
    const std::string count = std::to_string(g_BoardOptions.gui_controls);
    if (planner.Changes(g_BoardOptions.gui_controls == 0 ? "" : count))
        planner.Send("OPTION GUI CONTROLS " + count);
}

void PlanPsram(Planner& planner)
{
    const std::string pin = PinList({g_BoardOptions.psram_pin});
    if (planner.Changes(pin))
        planner.Send("OPTION PSRAM PIN " + (pin.empty() ? "DISABLE" : pin));
}

void PlanAudio(Planner& planner)
{
    const std::string& audio = g_BoardOptions.audio;
    // Compared without blanks but sent as written, so a change of spacing sends nothing. Replace
    // uses one text for both and would not do here.
    if (!planner.Changes(common::ReplaceAll(audio, " ", "")))
        return;
    planner.Send("OPTION AUDIO DISABLE");
    if (!audio.empty())
        planner.Send("OPTION AUDIO " + audio);
}

// A BASIC string cannot hold a quote, so one is spliced in by its code.
std::string StringExpression(std::string_view text)
{
    // For example, a"b becomes "a"+Chr$(34)+"b".
    return "\"" + common::ReplaceAll(text, "\"", "\"+Chr$(34)+\"") + "\"";
}

// Tells one password from the next, and is too short to give a password away: countless ones share each digest.
std::string PasswordDigest(std::string_view password)
{
    uint32_t hash = 2166136261;
    // The unsigned byte keeps characters above 127 from being sign-extended, and the product wraps
    // at 32 bits. The memo outlives a run, so another formula would make every network with a
    // password be sent once more.
    for (const unsigned char byte : password)
        hash = (hash ^ byte) * 16777619;
    // Folds the top 12 bits into the low 20, so the result is below 1048576.
    return std::to_string((hash >> 20) ^ (hash & 0xFFFFF));
}

void PlanWifi(Planner& planner)
{
    const std::string& ssid = g_BoardOptions.wifi_ssid;
    // Without a connection nothing is sent and the memo stays, so the core keeps the network it
    // has.
    if (!g_BoardOptions.wifi_connected || ssid.empty())
        return;
    const std::string password = GetSimWifiPassword(ssid);
    // Checked before Changes, so a refused network is not remembered as sent. It also rules out a
    // tab in the name, which leaves the tab below as a clear divider between name and digest.
    if (std::ranges::any_of(ssid + password, [](unsigned char ch) { return ch < ' ' || ch == 127; })) {
        planner.Refuse("OPTION WIFI was not sent: the network's name or password holds a control character");
        return;
    }
    if (!planner.Changes(password.empty() ? ssid : ssid + "\t" + PasswordDigest(password)))
        return;
    const std::string start = "OPTION WIFI " + StringExpression(ssid) + ", ";
    planner.Send(start + StringExpression(password), start + (password.empty() ? "\"\"" : "\"********\""));
}

// The servers and switches of the network editions need no line while they have never left their default.
bool StaysAtDefault(const Planner& planner, int value)
{
    // A port set to 80 and then back to 0 has left an entry, so the 0 is sent. The same goes for
    // an entry of "?".
    return value == 0 && planner.Remembered().empty();
}

// The memo holds port and timeout, as in "80,5000", even when the line leaves out a default
// timeout.
void PlanServer(Planner& planner, const std::string& protocol, int port, int timeout_ms)
{
    const std::string timeout = std::to_string(timeout_ms);
    if (!StaysAtDefault(planner, port) && planner.Changes(std::to_string(port) + "," + timeout))
        planner.Send("OPTION " + protocol + " SERVER PORT " + std::to_string(port) +
                     (timeout_ms == kDefaultServerTimeoutMs ? "" : ", " + timeout));
}

void PlanTcpServer(Planner& planner)
{
    PlanServer(planner, "TCP", g_BoardOptions.tcp_server_port, g_BoardOptions.tcp_server_timeout_ms);
}

void PlanUdpServer(Planner& planner)
{
    PlanServer(planner, "UDP", g_BoardOptions.udp_server_port, g_BoardOptions.udp_server_timeout_ms);
}

void PlanTelnet(Planner& planner)
{
    const int value = static_cast<int>(g_BoardOptions.telnet_console);
    if (!StaysAtDefault(planner, value) && planner.Changes(std::to_string(value)))
        planner.Send(std::string("OPTION TELNET CONSOLE ") + (value > 0 ? "ON" : value < 0 ? "ONLY" : "OFF"));
}

void PlanTftp(Planner& planner)
{
    // The flag is true for off, so 0, the value that needs no line, means that TFTP is on.
    const bool off = g_BoardOptions.tftp_off;
    if (!StaysAtDefault(planner, off) && planner.Changes(off ? "1" : "0"))
        planner.Send(off ? "OPTION TFTP OFF" : "OPTION TFTP ON");
}

bool OnEveryBoard()
{
    return true;
}

bool OnNetworkBoards()
{
    return g_Board.network;
}

// A step runs only if `applies` says so for the chosen board. LCD must stay ahead of LCDCON and
// SD, since PlanPanel marks both as unknown for the steps that follow.
struct SetupStep {
    std::string_view key;
    bool (*applies)();
    void (*plan)(Planner&);
};

// In sending order: the panel comes first because the card and the touch controller share its bus.
constexpr SetupStep kSetupSteps[] = {
    {"LCD", IsLcdPanelFirmware, PlanPanel},  {"LCDCON", IsLcdPanelFirmware, PlanPanelConsole},
    {"SD", OnEveryBoard, PlanSdCard},        {"SYSI2C", OnEveryBoard, PlanSystemI2c},
    {"GPS", OnEveryBoard, PlanGps},          {"KBD", OnEveryBoard, PlanKeyboard},
    {"MOUSEOPT", OnEveryBoard, PlanMouse},   {"GUICTRL", OnEveryBoard, PlanGuiControls},
    {"PSRAM", IsRp2350Edition, PlanPsram},   {"AUDIO", OnEveryBoard, PlanAudio},
    {"WIFI", OnNetworkBoards, PlanWifi},     {"TCP", OnNetworkBoards, PlanTcpServer},
    {"UDP", OnNetworkBoards, PlanUdpServer}, {"TELNET", OnNetworkBoards, PlanTelnet},
    {"TFTP", OnNetworkBoards, PlanTftp},
};

std::string_view OrientationLetters(std::string_view orientation)
{
    if (orientation == "PORTRAIT")
        return "P";
    if (orientation == "RLANDSCAPE")
        return "RL";
    // LANDSCAPE and any unknown word give "L".
    return orientation == "RPORTRAIT" ? "RP" : "L";
}

} // namespace

SetupPlan PlanCoreSetup()
{
    // Read before the loop, because the mark is set again below.
    const bool was_interrupted = !LookupBoardSetting(kOpenKey).empty();
    SetupPlan plan;
    Planner planner(plan);
    for (const SetupStep& step : kSetupSteps) {
        if (!step.applies())
            continue;
        // An interrupted set-up leaves values in the memo that the core may never have received.
        // "?" must be stored before the step plans, so that its comparison fails and the lines are
        // sent again.
        if (was_interrupted)
            StoreBoardSetting(step.key, kUnknownSetting);
        planner.BeginOption(step.key);
        step.plan(planner);
    }
    if (!plan.lines.empty())
        StoreBoardSetting(kOpenKey, "1");
    return plan;
}

// Options that failed keep their "?", so the next plan repeats those alone.
void FinishCoreSetup()
{
    StoreBoardSetting(kOpenKey, "");
}

std::string JudgeSetupAnswer(const SetupLine& line, std::string_view answer)
{
    // The answer begins with the echo of the line, which may hold a password, so only the report is shown.
    const std::optional<common::ReportedError> error = common::FindReportedError(answer);
    // "Already configured" counts as success: with a panel chosen, SYSTEM SPI is sent without a
    // DISABLE before it.
    if (!error || error->message.find("already configured") != std::string::npos)
        return "";
    StoreBoardSetting(line.key, kUnknownSetting);
    return line.shown + "  " + (error->message.empty() ? "Error" : "Error : " + error->message);
}

// "ILI9341" with "RPORTRAIT" gives "ILI9341,RP". A panel that is not in kCorePanels is planned as
// no panel at all.
std::string CoreLcdPanelOption()
{
    if (!IsLcdPanelFirmware() || !source::IsOneOf(g_BoardOptions.lcd_panel, kCorePanels))
        return "";
    return g_BoardOptions.lcd_panel + "," + std::string(OrientationLetters(g_BoardOptions.lcd_orientation));
}

} // namespace host
