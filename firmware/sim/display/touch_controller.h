// The simulated resistive touch controller on the system SPI bus. The host presses it through `qln_touch`.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fw {

// False, with `received` untouched, while the controller is not selected.
bool qln_touch_xfer(const uint8_t* sent, uint8_t* received, size_t count);

} // namespace fw
