// The 4-bit pictures in flash and RAM slots, which BLIT FLASH and the tile maps draw from.
#pragma once

#include "firmware/graphics/memory/nibble_image.h"
#include "firmware/interpreter/text.h"

#include <optional>

namespace fw {

inline constexpr int kHighestImageSlot = 8;

// None when the slot holds something else. The pixels must not be changed.
std::optional<NibbleImage> SlotPicture(int slot);

// FLASH LOAD IMAGE slot, file$ [, O | OVERWRITE]
void FlashLoadImage(Text text);

} // namespace fw
