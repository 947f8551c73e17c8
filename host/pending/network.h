// Placeholders for the simulated network.
#pragma once

#include "host/devices/models/board_options.h"

namespace host {

// The password of the simulated network with this name; empty for an open one.
inline std::string GetSimWifiPassword(const std::string& /*ssid*/)
{
    return g_BoardOptions.wifi_password;
}

} // namespace host
