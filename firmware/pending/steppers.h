#pragma once

// clang-format off
namespace fw { // for firmware/system
inline void stepper_poll_events() {}
} // namespace fw (for firmware/system)
// clang-format on
