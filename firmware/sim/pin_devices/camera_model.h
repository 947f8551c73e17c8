// The OV7670 camera of the simulated board: its register port on I2C address 0x21, and its pixel bus, which each
// read of the GPIO inputs moves on by one step. Firmware thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace fw {

extern std::atomic<bool> qln_cam_on;

// A register transfer; returns `length`.
int qln_cam_xfer(uint8_t* bytes, size_t length, bool is_read);

} // namespace fw
