// One cycle of a sine in 4096 levels, round(2000 + 1900 × sin(2π × i / 4096)): TONE and the S wave of SOUND.
#pragma once

#include <array>
#include <cstdint>

namespace fw {

extern const std::array<uint16_t, 4096> SineTable;
extern const std::array<uint16_t, 4096> triangletable;

} // namespace fw
