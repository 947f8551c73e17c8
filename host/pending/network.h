// Placeholders for the simulated network.
#pragma once

#include "host/devices/models/board_options.h"
#include "host/pending/not_built.h"

// clang-format off
namespace host {

// The password of the simulated network with this name; empty for an open one.
inline std::string GetSimWifiPassword(const std::string& /*ssid*/)
{
    return g_BoardOptions.wifi_password;
}
inline void StmtWeb() { NotBuiltYet(); }
// Joins the WiFi Sim window's network: empty on success, else the reason.
inline std::string ConnectSimWifi(const std::string&, const std::string&, bool) { return "Not built yet"; }
// To register in run/hooks.h: a reset, and the interrupts WebRequest and NetworkMessage.

} // namespace host
