// Placeholders for the simulated network.
#pragma once

#include "host/devices/models/board_options.h"
#include "host/devices/models/sim_wifi.h"
#include "host/pending/not_built.h"

// clang-format off
namespace host {

inline void StmtWeb() { NotBuiltYet(); }
// Joins the WiFi Sim window's network: empty on success, else the reason.
inline std::string ConnectSimWifi(const std::string&, const std::string&, bool) { return "Not built yet"; }
// To register in run/hooks.h: a reset, and the interrupts WebRequest and NetworkMessage.

} // namespace host
