// The large blocks that the layer gives the firmware. All lie below 4 GB, since the firmware keeps addresses in 32
// bits, and all keep their contents across reboots unless said otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fw {

inline constexpr size_t kSimFlashSize = 16 << 20;
// The flash. Read it freely; change it only through sdk/flash.h.
extern uint8_t sim_flash[kSimFlashSize];

inline constexpr size_t kFirmwareStackSize = 4 << 20;
// The firmware's stack. Its lowest address is what the firmware calls the start of the heap area.
uint8_t* StackAreaStart();
// 2 KB above StackAreaStart.
uint8_t* StackLimit();
uint8_t* StackTop();

inline constexpr size_t kSimMiscSize = 64 << 10;
// Scratch, zeroed at every boot: where `cmdline` points before the first statement.
extern uint8_t sim_misc[kSimMiscSize];

inline constexpr uintptr_t kSramBase = 0x20000000;
inline constexpr size_t kSramSize = 0x82000;

// One 8 MB part, seen twice in each window.
inline constexpr uintptr_t kPsramCachedBase = 0x11000000;
inline constexpr uintptr_t kPsramUncachedBase = 0x15000000;
inline constexpr size_t kPsramPartSize = 8 << 20;
// Whether the PSRAM could be mapped.
extern bool host_psram_ok;

// The vector table to which the VTOR register points.
inline constexpr int kVectorCount = 64;
extern uint32_t g_fake_vtor_table[kVectorCount];

inline constexpr size_t kFrameMemoryWords = 1'966'080;
// The picture memory that the host reads.
uint32_t* host_frame_buffers();

inline uint32_t AddressOf(const volatile void* pointer)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

template <typename T = uint8_t>
T* PointerTo(uintptr_t address)
{
    return reinterpret_cast<T*>(address);
}

} // namespace fw
