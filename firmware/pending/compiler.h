#pragma once

// clang-format off
namespace fw { // for firmware/system
inline void ApplyCompileOption() {} // RBMode = Option.Compile when that is 0 to 2, else 0; also after OPTION COMPILE
} // namespace fw (for firmware/system)
// clang-format on

// clang-format off
namespace fw { // for firmware/system
inline const char* RBStatus() { return "Not built yet"; } // KX.INFO(COMPILE)
} // namespace fw (for firmware/system)
// clang-format on

// clang-format off
namespace fw { // for firmware/statements
inline bool RBLive = false;
inline void RBPrepare() {} // at the end of a preparation for running
} // namespace fw (for firmware/statements)
// clang-format on (statements)
