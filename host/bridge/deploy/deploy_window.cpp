/*
 * Builds the Check and Deploy window, fills it from the saved settings and gives the steps of a
 * run small functions to report through. CreateDeployWindow copies g_DeploySettings into the
 * controls once, and ReadDeployControls copies them back; between the two, a changed tick box
 * lives in the control alone. The port goes another way: its box starts from g_DeployPortName and
 * is read by ChosenDeployPort. The Deploy command shows the window, refreshes the port list and
 * starts a run if the saved port is in it. During a run, results come back by step number, counted
 * from 0.
 */
#include "host/bridge/deploy/deploy_window.h"

#include "common/text/ascii.h"
#include "host/bridge/core/core_library.h"
#include "host/bridge/deploy/check_and_deploy.h"
#include "host/bridge/deploy/deploy_connection.h"
#include "host/bridge/link/monitor.h"
#include "host/devices/models/board_catalogue.h"
#include "host/interpreter/frontend.h"
#include "host/toolkit/desktop.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/window.h"

namespace host {
namespace {

// These constants are handles, a window and an id fixed at compile time. The controls behind them
// come into being when CreateDeployWindow calls their Create functions.
constexpr ui::Window kWindow{ui::HostWindowId::Deploy};
constexpr ui::Combo kPort{kWindow, 321};
constexpr ui::Button kRefresh{kWindow, 322};
constexpr ui::Combo kMethod{kWindow, 324};
constexpr ui::Label kHardware{kWindow, 325};
constexpr ui::CheckBox kVerify{kWindow, 326};
constexpr ui::CheckBox kRun{kWindow, 327};
constexpr ui::Combo kSaveTo{kWindow, 329};
constexpr ui::List kSteps{kWindow, 330};
constexpr ui::Log kLog{kWindow, 332};
constexpr ui::Button kStart{kWindow, 333};
constexpr ui::Button kCancel{kWindow, 334};
constexpr ui::Button kCopyLog{kWindow, 335};
constexpr ui::Button kClose{kWindow, 336};
constexpr ui::Label kPortCount{kWindow, 337};
constexpr ui::CheckBox kLibrary{kWindow, 338};
constexpr ui::CheckBox kCrunch{kWindow, 339};
constexpr ui::CheckBox kOptionList{kWindow, 340};

// The order is a contract: SetDeployStepResult takes an index into this list, so a new entry in
// the middle shifts the results of the steps after it. Index 3, which ShowWriteProgress uses, is
// the writing step.
constexpr const char* kStepNames[] = {
    "1. Connect and identify the Zedu", "2. Check the program",       "3. Confirm",
    "4. Write it to the Zedu",          "5. Read it back and compare", "6. RUN on the Zedu",
    "7. Also save it (flash slot / drive A:)"};

std::string SelectedEditionName()
{
    // A negative index means that no board is selected, and it must not reach the boards list.
    const BoardCatalogue& catalogue = g_BoardCatalogue;
    return catalogue.selected >= 0 ? catalogue.boards[catalogue.selected].name : "";
}

void BindSettings(ui::Settings& settings)
{
    DeploySettings& s = g_DeploySettings;
    // The limits follow the controls: DeployMethod runs from Xmodem to Zmodem, and save_to from 0
    // to 4, as many values as its box has entries. A method added after Zmodem needs a new upper
    // limit here. The line delay has no control in this window, so ReadDeployControls leaves it
    // alone.
    settings.Group("Options")
        .Bind("DeployPort", g_DeployPortName)
        .Bind("DeployMethod", s.method, DeployMethod::Xmodem, DeployMethod::Zmodem)
        .Bind("DeployVerify", s.verify)
        .Bind("DeployRun", s.run)
        .Bind("DeploySaveTo", s.save_to, 0, 4)
        .Bind("DeployLibrary", s.library)
        .Bind("DeployCrunch", s.crunch)
        .Bind("DeployOptionList", s.option_list)
        .Bind("DeployLineDelay", s.line_delay_ms, 0, 10'000);
}

void CopyLog()
{
    ui::SetClipboardText(g_DeployLog);
    SetStatusText("Deploy log copied to the clipboard");
}

void CreateDeployWindow()
{
    // The two option boxes are preset by index, so their entries must stand in the order of the
    // values: XMODEM, AUTOSAVE, ZMODEM as in DeployMethod, and for save_to no saving, slots 1 to
    // 3, then drive A:. With save_to at 2, the box shows FLASH slot 2.
    const DeploySettings& s = g_DeploySettings;
    const ui::Item options = ui::Column(
        {ui::Row({ui::Caption("Zedu port:"), kPort.CreateEditable({}, g_DeployPortName).Grow(),
                  kRefresh.Create("Refresh").OnClick(RefreshComPortList)}),
         kPortCount.Create(),
         ui::Row({ui::Caption("Method:"),
                  kMethod
                      .Create({"XMODEM (checked blocks)", "AUTOSAVE (types the text in)",
                               "ZMODEM (exact length, checked)"},
                              static_cast<int>(s.method))
                      .Grow()}),
         kHardware.Create(),
         ui::Row({kVerify.Create("Read it back and compare", s.verify), kRun.Create("RUN it afterwards", s.run)}),
         ui::Row({ui::Caption("Also save:"),
                  kSaveTo
                      .Create({"No (memory only)", "FLASH slot 1", "FLASH slot 2", "FLASH slot 3",
                               "A file on drive A:"},
                              s.save_to)
                      .Tip("After writing: FLASH OVERWRITE n, or SAVE the program as a file on the Zedu's drive A: "
                           "(named as in Quillon)")
                      .Grow()}),
         ui::Row({kLibrary.Create("Send Quillon's LIBRARY first", s.library)
                      .Tip("LIBRARY DELETE on the Zedu, then Quillon's library is sent and LIBRARY SAVE: the Zedu's "
                           "library is replaced"),
                  kCrunch.Create("CRUNCH the program", s.crunch)
                      .Tip("XMODEM / ZMODEM / AUTOSAVE CRUNCH: no comments, blank lines or spare spaces on the Zedu "
                           "(more room)")}),
         kOptionList.Create("Show the Zedu's OPTION LIST", s.option_list)
             .Tip("OPTION LIST is run on the Zedu and put in the log")});
    // Cancel has no click handler here: its press is recognised by IsDeployCancelEvent, and it
    // stays disabled until EnableTransferControls(true). Close hides the window and does not
    // destroy it, so the log and the choices are still there at the next showing.
    kWindow.Create(
        "Quillon - Check and Deploy to Zedu", {600, 626}, ui::WindowStyle::Tool,
        ui::Column({options, kSteps.Create({{"Step", 300}, {"Result", 260}}).Height(150),
                    ui::Caption("Serial log (also saved as deploy_log.txt in the Quillon folder):"),
                    kLog.Create(5000).WithFont(ui::FixedFont(9)).Grow(),
                    ui::Row({kStart.CreateDefault("Check and Deploy").OnClick(RunCheckAndDeploy),
                             kCancel.Create("Cancel").Disabled(), kCopyLog.Create("Copy Log").OnClick(CopyLog),
                             ui::Stretch(), kClose.Create("Close").OnClick([] { kWindow.Hide(); })})}));
    static constexpr ui::Shortcut kShortcuts[] = {{ui::Key::F2, ui::Command::Deploy}};
    kWindow.AddShortcuts(kShortcuts);
    // This needs the list and the log box to exist, so it follows kWindow.Create.
    ResetDeploySteps();
}

// The pseudo-port is not counted, but where it is the only entry the line must not read as if there were none.
std::string PortCountText(size_t ports, bool has_core_port)
{
    const std::string edition = " Quillon is set to " + SelectedEditionName() + ".";
    if (ports > 0)
        return std::to_string(ports) + " serial port(s) found." + edition;
    if (has_core_port)
        return std::string(kCorePortName) + " stands in for a board (no serial port found)." + edition;
    return "No serial ports found. Plug the Zedu in, then click Refresh.";
}

void ShowDeployWindow()
{
    // The board can change between two showings, so the line is written anew at each one.
    kHardware.SetText("Quillon hardware: " + SelectedEditionName() + "   (change it with Simulate > Hardware)");
    RefreshComPortList();
    kWindow.Activate();
}

void Start()
{
    // The window comes first, since the command's handler writes to its controls straight away.
    CreateDeployWindow();
    ui::OnCommand(ui::Command::Deploy, StartDeployOnSavedPort);
}

const ui::Feature kFeature({.settings = BindSettings, .start = Start});

} // namespace

void RefreshComPortList()
{
    // Taken before SetEntries replaces the list, so that the choice can be put back afterwards,
    // even when that port is unplugged at the moment. Text in the box wins over the saved name.
    const std::string wanted = kPort.Text().empty() ? g_DeployPortName : kPort.Text();
    const std::vector<std::string> ports = ListComPorts();
    std::vector<std::string> entries;
    // The pseudo-port goes in first, which leaves a real port at the end whenever there is one.
    // With the pseudo-port, COM3 and COM7 the last index is 2, so COM7 is picked when nothing was
    // wanted.
    if (CoreDllExists())
        entries.emplace_back(kCorePortName);
    entries.insert(entries.end(), ports.begin(), ports.end());
    kPort.SetEntries(entries);
    // With nothing chosen yet, a board that was just plugged in is the likeliest one; where the list holds one entry
    // alone, that one is the only choice there is.
    if (!wanted.empty())
        kPort.SetText(wanted);
    else if (!ports.empty() || entries.size() == 1)
        kPort.Select(static_cast<int>(entries.size()) - 1);
    kPortCount.SetText(PortCountText(ports.size(), CoreDllExists()));
}

void StartDeployOnSavedPort()
{
    ShowDeployWindow();
    // With no saved port the window stays open for a choice, and nothing is started.
    if (g_DeployPortName.empty())
        return;
    for (const std::string& entry : kPort.Entries()) {
        // Case is ignored, so a saved com3 finds COM3, and the box then gets the spelling of the
        // list. If the port is not listed, the loop runs out and no run begins.
        if (common::EqualsIgnoringCase(entry, g_DeployPortName)) {
            kPort.SetText(entry);
            RunCheckAndDeploy();
            return;
        }
    }
}

std::string ChosenDeployPort()
{
    // The box is editable, so blanks may have been typed around the name.
    return std::string(common::Trim(kPort.Text()));
}

void ReadDeployControls()
{
    DeploySettings& s = g_DeploySettings;
    // Without a window there is nothing to read, and the settings keep the values they have.
    if (!kWindow.Exists())
        return;
    // A box with nothing selected may give a negative index; it becomes 0, which is XMODEM here
    // and no saving for save_to below.
    s.method = static_cast<DeployMethod>(std::max(0, kMethod.Selected()));
    s.verify = kVerify.IsTicked();
    s.run = kRun.IsTicked();
    s.save_to = std::max(0, kSaveTo.Selected());
    s.library = kLibrary.IsTicked();
    s.crunch = kCrunch.IsTicked();
    s.option_list = kOptionList.IsTicked();
}

void ResetDeploySteps()
{
    std::vector<ui::ListRow> rows;
    for (const char* name : kStepNames)
        rows.push_back({name, ""});
    kSteps.SetRows(rows);
    kLog.Clear();
}

void EnableTransferControls(bool busy)
{
    // The gadgets are of several types, so the list holds them as their common ui::Gadget. Copy
    // Log is not among them and keeps its state during a run.
    for (const ui::Gadget gadget : std::initializer_list<ui::Gadget>{kStart, kPort, kRefresh, kMethod, kVerify, kRun,
                                                                     kLibrary, kCrunch, kOptionList, kClose, kSaveTo})
        gadget.Enable(!busy);
    kCancel.Enable(busy);
}

void SetDeployStepResult(int step, std::string_view text)
{
    // A step outside the list is ignored, but the events are pumped all the same, so each report
    // gives the window its turn.
    if (kSteps.Exists() && step >= 0 && step < kSteps.RowCount())
        kSteps.SetCell(step, 1, text);
    PumpDeployEvents();
}

void ShowDeployLogLine(std::string_view line)
{
    kLog.Append(line);
}

bool IsDeployCancelEvent(int window, int gadget, bool close_requested)
{
    // A request to close the deploy window counts as Cancel. The window is compared too, so that a
    // gadget or a close request of another window does not stop the run.
    return window == static_cast<int>(ui::HostWindowId::Deploy) && (gadget == kCancel.id || close_requested);
}

void ShowWriteProgress(std::string_view text)
{
    SetDeployStepResult(3, text);
}

} // namespace host
