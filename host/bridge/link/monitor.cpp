#include "host/bridge/link/monitor.h"

#include "host/bridge/core/core_console.h"
#include "host/bridge/core/core_library.h"
#include "host/bridge/frontend.h"
#include "host/devices/models/program_folders.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/main_gadgets.h"
#include "host/toolkit/menus.h"

namespace host {
namespace {

constexpr size_t kBytesPerTurn = 4096;
constexpr std::string_view kCoreDialogTitle = "Quillon - Firmware Core";

std::unique_ptr<BoardLink> g_link;

void ShowMonitorControls()
{
    const bool open = IsMonitorOpen();
    ui::kConsoleMonitor.SetTicked(open);
    ui::EnableCommand(ui::Command::ConsoleSendCtrlC, open);
    SetConsoleInputMode(open            ? ConsoleInputMode::Monitor
                        : IsRunActive() ? ConsoleInputMode::Keys
                                        : ConsoleInputMode::Idle);
    SetConsoleRunShortcuts(open);
    UpdateConsoleTitle();
}

void PumpConsoleMonitor()
{
    if (g_link) {
        if (const std::string text = LinkBytesToText(g_link->Read(kBytesPerTurn)); !text.empty())
            ConsumeTerminalText(text);
    }
    if (g_CoreRunning && !g_CoreRunActive && !IsMonitoringCore())
        g_CoreConsole.Collect();
}

void Start()
{
    ui::OnEveryTurn(PumpConsoleMonitor);
}

const ui::Feature kFeature({.start = Start, .stop = [] { g_link.reset(); }});

} // namespace

BoardLink* MonitoredLink()
{
    return g_link.get();
}

bool IsMonitoringCore()
{
    return g_link && g_link->IsCore();
}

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

bool StopConsoleMonitor(std::string_view reason)
{
    if (!g_link)
        return true;
    if (HasUnfinishedTerminalLine())
        FlushConsoleStatusLine();
    const std::string port = g_link->PortName();
    g_link.reset();
    ConsolePrint("--- Stopped monitoring " + port + " (" + std::string(reason.empty() ? "port released" : reason) +
                 ") ---");
    ShowMonitorControls();
    return false;
}

bool OpenCoreConsole()
{
    if (IsMonitoringCore())
        return true;
    if (!CoreDllExists()) {
        ShowMessageDialog(kCoreDialogTitle, "The firmware core isn't installed:\n" + BuildCoreDllPath() + "\n\nSee " +
                                                GetAppFolder() + "README_CORE.txt.");
        return false;
    }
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
