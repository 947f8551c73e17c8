#pragma once

// clang-format off
namespace fw { // for firmware/storage
inline void closeframe() {}
} // namespace fw (for firmware/storage)
// clang-format on (storage)
