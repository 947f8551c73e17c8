// The sounds that announce USB devices, and the PSRAM self-test of these editions. Firmware thread.
#pragma once

#include <array>
#include <cstdint>

namespace fw {

// After every USB poll: plays the connect or disconnect sound once nothing else plays.
void USB_sound_service();

// The two sounds: mono 8-bit WAV images at 8000 samples per second, a rising and a falling chirp.
const std::array<uint8_t, 3224>& ConnectSound();
const std::array<uint8_t, 3979>& RemoveSound();

// 0x600000 when the PSRAM window holds what is written to it, else 0.
int testPSRAM();

} // namespace fw
