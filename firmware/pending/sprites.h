#pragma once

#include "firmware/interpreter/errors.h"

// clang-format off
namespace fw { // for firmware/storage
inline void FlashLoadImage(const uint8_t*) { error("Not built yet"); } // FLASH LOAD IMAGE, over storage/slots/slot.h
} // namespace fw (for firmware/storage)
// clang-format on (storage)
