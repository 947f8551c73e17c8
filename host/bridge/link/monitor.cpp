/*
 * Runs the Console as a terminal on one board link, held in g_link; whether that is null decides
 * whether a monitor is open. On each turn the pump reads the link, remembers the text and hands it
 * to the terminal, and it stops the monitor when the line has gone. Opening goes through
 * OpenBoardMonitor, which ends any earlier monitor first. The menu box, the input mode and the
 * title are derived from g_link, so ShowMonitorControls has to follow each change of it.
 */
#include "host/bridge/link/monitor.h"

#include "common/text/ascii.h"
#include "host/bridge/core/core_console.h"
#include "host/bridge/core/core_library.h"
#include "host/bridge/core/core_table.h"
#include "host/bridge/frontend.h"
#include "host/bridge/run/core_run.h"
#include "host/devices/models/program_folders.h"
#include "host/interpreter/engine.h"
#include "host/toolkit/dialogs.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/main_gadgets.h"
#include "host/toolkit/menus.h"

namespace host {
namespace {

// A limit for one turn, so that a board that prints without pause cannot hold up the main loop;
// the next turn reads on.
constexpr size_t kBytesPerTurn = 4096;
constexpr std::string_view kCoreDialogTitle = "Quillon - Firmware Core";
constexpr std::string_view kMonitorTitle = "Quillon - Monitor";

std::unique_ptr<BoardLink> g_link;
std::string g_recent_text;
constexpr size_t kRecentTextBytes = 4096;

void Remember(std::string_view text)
{
    // The oldest bytes go first: 4000 held and 300 added make 4300, so 204 are cut from the front.
    // The cut counts bytes, so the rest may begin inside a UTF-8 character.
    g_recent_text += text;
    if (g_recent_text.size() > kRecentTextBytes)
        g_recent_text.erase(0, g_recent_text.size() - kRecentTextBytes);
}

// Call it after g_link has been set or reset, as it reads the new state from there. With no
// monitor open, the input box falls back to Keys during a run and to Idle otherwise.
void ShowMonitorControls()
{
    const bool open = IsMonitorOpen();
    ui::kConsoleMonitor.SetTicked(open);
    ui::EnableCommand(ui::Command::ConsoleSendCtrlC, open);
    SetConsoleInputMode(open                      ? ConsoleInputMode::Monitor
                        : CurrentRun().IsActive() ? ConsoleInputMode::Keys
                                                  : ConsoleInputMode::Idle);
    SetConsoleRunShortcuts(open);
    UpdateConsoleTitle();
}

void PumpConsoleMonitor()
{
    // The link is read before it is asked whether it is alive, so that the last bytes of a line
    // that has just gone are still shown.
    if (g_link) {
        if (const std::string text = LinkBytesToText(g_link->Read(kBytesPerTurn)); !text.empty()) {
            Remember(text);
            ConsumeTerminalText(text);
        }
        if (!g_link->Alive())
            StopConsoleMonitor("the line went dead: is the Zedu's cable still in?");
    }
    // With no run active and no monitor on the core, neither of them reads its console, so it is
    // collected here.
    if (g_CoreRunning && !g_CoreRunActive && !IsMonitoringCore())
        g_CoreConsole.Collect();
}

// The user's port for the monitor; empty when the user gave none.
std::string AskForPort()
{
    const std::optional<std::string> answer =
        ui::AskText(kMonitorTitle,
                    "Serial port of the real Zedu (e.g. /dev/ttyACM0).\nCheck and Deploy (F2) remembers the port too.");
    // A cancelled dialog and a blank answer both end up empty, and both leave the remembered port
    // as it was.
    const std::string port(common::Trim(answer.value_or("")));
    if (!port.empty())
        g_DeployPortName = port;
    return port;
}

// Takes back the tick that the user's click has set. It returns false so that a caller can refuse
// in one statement.
bool Refuse()
{
    ui::kConsoleMonitor.SetTicked(false);
    return false;
}

// The box is also ticked and unticked by the monitor itself, so what counts is how it stands now.
void OnMonitorBoxClicked()
{
    // When the monitor has set the box itself, the link already stands as the box says, and both
    // calls return early. The empty name asks for the remembered port.
    if (ui::kConsoleMonitor.IsTicked())
        OpenBoardMonitorOnPort({});
    else
        StopConsoleMonitor("");
}

void Start()
{
    ui::OnEveryTurn(PumpConsoleMonitor);
    ui::kConsoleMonitor.On(ui::EventType::Change, OnMonitorBoxClicked);
}

// Dropping the link at the program's end gives the port back.
const ui::Feature kFeature({.start = Start, .stop = [] { g_link.reset(); }});

} // namespace

BoardLink* MonitoredLink()
{
    return g_link.get();
}

const std::string& RecentMonitorText()
{
    return g_recent_text;
}

void ForgetRecentMonitorText()
{
    g_recent_text.clear();
}

bool IsMonitoringCore()
{
    return g_link && g_link->IsCore();
}

// The link must not be null, as it is used without a check; the callers test it beforehand.
void OpenBoardMonitor(std::unique_ptr<BoardLink> link)
{
    StopConsoleMonitor("");
    g_link = std::move(link);
    const std::string subject = g_link->IsCore()
                                    ? "The firmware core (Kestrel " + LinkBytesToText(g_CoreApi.qln_build_info()) + ")"
                                    : "Monitoring the real Zedu on " + g_link->PortName();
    ConsolePrint("--- " + subject + ". Type in the box below; Ctrl+C breaks. ---");
    ShowMonitorControls();
    ShowConsoleWindow(true);
    ui::kConsoleInput.Focus();
}

// True when there was nothing to stop, false when a monitor was open and has been ended. An empty
// reason is shown as "port released".
bool StopConsoleMonitor(std::string_view reason)
{
    if (!g_link)
        return true;
    // Ends a half-printed line, so that the notice does not run on from the board's text.
    if (HasUnfinishedTerminalLine())
        FlushConsoleStatusLine();
    // The name is copied while the link still exists, as the notice is printed after the port has
    // been released.
    const std::string port = g_link->PortName();
    g_link.reset();
    ConsolePrint("--- Stopped monitoring " + port + " (" + std::string(reason.empty() ? "port released" : reason) +
                 ") ---");
    ShowMonitorControls();
    return false;
}

bool OpenBoardMonitorOnPort(std::string_view name)
{
    // An open monitor counts as success whatever port was named; only the controls are set again.
    if (IsMonitorOpen()) {
        ShowMonitorControls();
        return true;
    }
    if (CurrentRun().IsActive()) {
        ShowMessageDialog(kMonitorTitle, "Stop the simulated program first: the console can show the simulation or "
                                         "the real Zedu, not both.");
        return Refuse();
    }
    // A given name wins over the remembered port, and the user is asked only when the result is
    // blank. A name passed in is not remembered here.
    std::string port(common::Trim(name.empty() ? std::string_view(g_DeployPortName) : name));
    if (port.empty())
        port = AskForPort();
    if (port.empty())
        return Refuse();
    std::string why;
    std::unique_ptr<BoardLink> link = OpenBoardLink(port, why);
    if (!link) {
        ShowMessageDialog(kMonitorTitle, "Could not open " + port + (why.empty() ? "" : " (" + why + ")") +
                                             ".\n\nIs the Zedu plugged in? Is another terminal program (minicom, "
                                             "screen, picocom or the like) using the port? Are you allowed to open "
                                             "it (the dialout group)?\n\nChoose a different port in Check and "
                                             "Deploy (F2).");
        return Refuse();
    }
    OpenBoardMonitor(std::move(link));
    return true;
}

bool OpenCoreConsole()
{
    if (IsMonitoringCore())
        return true;
    // Looked at before loading, so that a missing core gets advice on installing it instead of a
    // load error.
    if (!CoreDllExists()) {
        ShowMessageDialog(kCoreDialogTitle, "The firmware core isn't installed:\n" + BuildCoreDllPath() + "\n\nSee " +
                                                GetAppFolder() + "README_CORE.txt.");
        return false;
    }
    // Stopped here to give its own reason; the stop inside OpenBoardMonitor then finds nothing
    // open. If the core fails to start, the earlier monitor stays closed.
    StopConsoleMonitor("the console now shows the firmware core");
    std::unique_ptr<BoardLink> link = OpenCoreLink();
    if (!link) {
        ShowMessageDialog(kCoreDialogTitle, "The firmware core didn't start:\n" + g_CoreError);
        return false;
    }
    OpenBoardMonitor(std::move(link));
    return true;
}

} // namespace host
