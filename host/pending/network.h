// Placeholders for the simulated network.
#pragma once

#include "host/devices/models/board_options.h"
#include "host/devices/models/sim_wifi.h"
#include "host/pending/not_built.h"

// clang-format off
namespace host {

// To register in run/hooks.h: a reset, and the interrupts WebRequest and NetworkMessage.

} // namespace host
