#include "host/bridge/setup/board_reset.h"

#include "host/bridge/setup/option_memo.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/display/display.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/storage/drive_paths.h"

namespace host {

// A board fresh from the factory has no network to join and no card configured; the other values are those that
// OPTION RESET gives.
void ResetBoardOptions()
{
    BoardOptions options;
    options.wifi_ssid.clear();
    options.wifi_password.clear();
    options.wifi_connected = false;
    options.sd_inserted = false;
    g_BoardOptions = options;

    g_CurrentDrive = kDriveA;
    for (DriveFolder& drive : g_DriveFolders)
        drive.current_directory = "/";
    g_CoreOptionMemo.clear();
    g_CoreLcdPanelMemo.clear();

    SetupDisplayPanel("", "LANDSCAPE");
    ResetPinStates(); // which hands the option pins to the pin panel again
    RefreshDrivePane();
}

} // namespace host
