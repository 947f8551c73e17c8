// The two I2C blocks (0 and 1), as masters.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace fw {

inline constexpr int kI2cNoAnswer = -1;
inline constexpr int kI2cTimeout = -2;

inline uint32_t i2c_init(int /*i2c*/, uint32_t baud)
{
    return baud;
}
inline void i2c_deinit(int /*i2c*/) {}
inline void i2c_set_slave_mode(int /*i2c*/, bool /*slave*/, uint8_t /*address*/) {}

// Return the count or one of the codes above. The stop flag and the deadline make no difference.
int i2c_write_blocking_until(int i2c, uint8_t address, const uint8_t* source, size_t n, bool no_stop, uint64_t until);
int i2c_read_blocking_until(int i2c, uint8_t address, uint8_t* destination, size_t n, bool no_stop, uint64_t until);

// The simulated Wii controller, which answers on either block: its kind and its report. The host sets both.
inline constexpr int kNoWii = 0;
inline constexpr int kWiiClassic = 1; // any other kind is the nunchuk
extern std::atomic<int> s_wii_kind;
extern std::array<std::atomic<uint8_t>, 6> s_wii_data;

} // namespace fw
