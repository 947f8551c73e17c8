#pragma once

// clang-format off
namespace fw { // for firmware/system
inline void PollGps() {} // background: processgps while a GPS is open or configured
} // namespace fw (for firmware/system)
// clang-format on
