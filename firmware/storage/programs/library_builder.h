// The image that LIBRARY SAVE stores: the library in flash, if there is one, with the program added to it.
#pragma once

#include <cstdint>
#include <span>

namespace fw {

// Builds it in `buffer` and returns the part in use; "Library too big" when it does not fit there or in the flash.
std::span<const uint8_t> BuildExtendedLibrary(std::span<uint8_t> buffer);

} // namespace fw
