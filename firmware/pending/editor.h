#pragma once

// clang-format off
namespace fw { // for firmware/system
inline bool fm_program_launched_from_fm = false;
inline bool fm_relaunch_status_valid = false;
} // namespace fw (for firmware/system)
// clang-format on
