// Decides whether the firmware core can run a program on the simulated hardware.
#include "host/bridge/core/core_library.h"
#include "host/bridge/core/core_table.h"
#include "host/bridge/devices/core_camera.h"
#include "host/bridge/engine/feature_scan.h"
#include "host/interpreter/engine.h"
#include "host/bridge/frontend.h"
#include "host/bridge/setup/setup_lines.h"
#include "host/devices/models/board.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/peripherals/game_controllers.h"
#include "host/interpreter/core/run/debugging.h"
#include "host/interpreter/text/device_scan.h"

#include <filesystem>

namespace host {
namespace {

CoreAbilities GetCoreAbilities()
{
    const bool has_panel = !CoreLcdPanelOption().empty();
    return {
        .display = has_panel || !IsLcdPanelFirmware(),
        .touch = has_panel,
        .network = g_Board.network,
        .usb_devices = g_Board.usb && g_CoreApi.qln_usb_mouse,
        .ps2_mouse = g_CoreApi.qln_ps2_mouse != nullptr,
        .sensors = g_CoreApi.qln_sensor_pin != nullptr,
        .has_foreign_gamepad = HasForeignGamepad(),
        .system_i2c = g_BoardOptions.sys_i2c_sda != kNoPin,
    };
}

std::string FindDeviceBeyondCore(std::string_view program)
{
    const std::string reason = g_CoreApi.qln_sensor_pin ? ScanProgramForSensors(program, false) : "";
    return reason.empty() ? ScanProgramForCameraModel(program, CoreHasCamera()) : reason;
}

std::string FindObstacle()
{
    if (g_Board.core_suffix.empty())
        return "no firmware core for " + g_Board.name + " yet";
    if (!CoreDllExists())
        return "no x64/ folder, or no " + std::filesystem::path(BuildCoreDllPath()).filename().string() + " in it";
    return {};
}

std::string ScanWithCore(std::string_view program)
{
    if (g_BreakOnActive && (!g_CoreApi.qln_dbg_watch_set || !NoBreakRowOnPin()))
        return "Break On rows on a pin";
    const std::string reason = FindDeviceBeyondCore(program);
    return reason.empty() ? FindFeatureBeyondCore(program, GetCoreAbilities()) : reason;
}

} // namespace

std::string ScanProgramForEngine(std::string_view program)
{
    if (std::string obstacle = FindObstacle(); !obstacle.empty())
        return obstacle;
    if (!LoadCore())
        return "the firmware core didn't start: " + g_CoreError;
    return ScanWithCore(program);
}

// The same, without loading or starting a core: what a core library that is not loaded yet exports is not known, so
// the words that depend on it count as beyond the core.
std::string PredictProgramEngine(std::string_view program)
{
    if (std::string obstacle = FindObstacle(); !obstacle.empty())
        return obstacle;
    return ScanWithCore(program);
}

} // namespace host
