// The simulated board starts: after a power cycle, CPU RESTART or a watchdog.
#include "host/devices/models/board_options.h"
#include "host/devices/models/boot_mode.h"
#include "host/devices/models/frontend.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/run/deferred.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/hardware/device_reset.h"
#include "host/interpreter/hardware/watchdog.h"
#include "host/interpreter/storage/drive_paths.h"
#include "host/interpreter/storage/program_commands.h"
#include "host/interpreter/storage/slots.h"

#include <utility>

namespace host {
namespace {

// Two forms of the option start something: "On" takes the text in the editor, and a single digit
// takes that flash slot. Any other text returns without a message.
void StartAutorunProgram()
{
    const std::string& option = g_BoardOptions.autorun;
    if (option == "On") {
        const std::string program = GetEditorText();
        // An editor holding only spaces and line feeds counts as empty, so nothing is announced or
        // queued.
        if (program.find_first_not_of(" \n") == program.npos)
            return;
        ConsolePrint("OPTION AUTORUN ON: running the program in program memory");
        return QueueAutorunProgram();
    }
    // The length test turns away "10" as well as the empty text, and the range test turns away
    // "0". With "2", slot becomes '2' - '0' = 2.
    if (option.size() != 1 || option[0] < '1' || option[0] > '0' + kFlashSlots)
        return;
    const int slot = option[0] - '0';
    // While library text is loaded, the library's slot is not run as a program.
    if (slot == kLibrarySlot && !g_LibraryText.empty())
        return;
    const std::optional<std::string> text = ReadTextFile(GetFlashSlotPath(slot));
    if (!text)
        return;
    ConsolePrint("OPTION AUTORUN " + option + ": running flash slot " + option);
    // A load that fails shows its message here and clears the error, so that it does not stay
    // pending after the restart.
    if (!LoadNewProgram(*text, "", true, false, {})) {
        ConsolePrint("Error: " + g_InterpError.message);
        return ClearInterpreterError();
    }
    QueueAutorunProgram();
}

} // namespace

void RunAutorun()
{
    // The old run ends before the resets below, which would otherwise change the console and the
    // devices under a running program.
    if (IsProgramRunning()) {
        FlushPendingConsoleText();
        HighlightLine(0);
        EndRun(RunEnd::Stopped, "Reset");
    }
    RebootLoadedFirmware();
    g_BootselMode = false;
    // Taking the reason also empties it, so a later start that sets none reads "Power On" again.
    g_BootReason = g_PendingRestartReason.empty() ? "Power On" : std::exchange(g_PendingRestartReason, "");
    StopWatchdog();

    ClearConsole();
    g_ConsolePendingText.clear();
    ResetConsoleLineState();
    ResetDeviceSimulations();
    g_DriveFolders[kDriveA].current_directory = "/";

    ConsolePrint(g_FirmwareBanner + "  (simulated by Quillon)");
    if (g_BootReason.find("Watchdog") != std::string::npos)
        ConsolePrint("Watchdog timeout: the Zedu restarted (KX.WATCHDOG = 1)");
    AddSimulationLogLine("Reset (" + g_BootReason + ")");
    SetStatusText("Reset");
    // This follows the resets and the clearing of the console, so that its message stays visible
    // below the banner.
    StartAutorunProgram();
    RefreshDrivePane();
    // The slot's program may have taken the editor's place, and whether the editor takes edits with it.
    UpdateRunControls();
}

} // namespace host
