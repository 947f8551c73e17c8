#pragma once

// clang-format off
namespace fw { // for firmware/interpreter
inline bool qln_dbg_on = false;
inline void qln_line_hook(const unsigned char* /*line*/) {}
} // namespace fw (for firmware/interpreter)
// clang-format on (interpreter)
