#pragma once

// clang-format off
namespace fw { // for firmware/system
inline bool fm_program_launched_from_fm = false;
inline bool fm_relaunch_status_valid = false;
} // namespace fw (for firmware/system)
// clang-format on

// clang-format off
namespace fw { // for firmware/interpreter
inline const unsigned char* StartEditPoint = nullptr; // where EDIT opens after an error
inline int StartEditChar = 0;
inline bool fm_suppress_error_output = false;
inline bool fm_error_location_valid = false;
inline int fm_error_line = 0, fm_error_char = 0;
inline char fm_error_file[128] = "", fm_last_launched_bas[128] = "", fm_relaunch_status[256] = "";
} // namespace fw (for firmware/interpreter)
// clang-format on (interpreter)
