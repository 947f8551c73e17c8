// Bytes from the operating system's generator, for initialisation vectors and other values that must differ from
// one start of the program to the next. Any thread; never fails.
#pragma once

#include <cstdint>
#include <span>

namespace platform {

void FillRandomBytes(std::span<std::uint8_t> bytes);

} // namespace platform
