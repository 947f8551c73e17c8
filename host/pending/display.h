// Placeholders for the host's display.
#pragma once

#include <string_view>

namespace host {

inline void SetupDisplayPanel(std::string_view /*panel*/, std::string_view /*orientation*/) {}

} // namespace host
