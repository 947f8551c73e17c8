// The two SPI blocks (0 and 1). Transfers are complete when they return; each returns its count.
#pragma once

#include <cstddef>
#include <cstdint>

#include "firmware/sim/chip/registers.h"

namespace fw {

// Returns the rate.
uint32_t spi_init(int spi, uint32_t baud);
inline void spi_deinit(int /*spi*/) {}
// Echoes the request without storing it, so spi_get_baudrate goes on answering 1,000,000 whatever
// rate is passed here.
inline uint32_t spi_set_baudrate(int /*spi*/, uint32_t baud)
{
    return baud;
}
inline uint32_t spi_get_baudrate(int /*spi*/)
{
    return 1'000'000;
}

// The size field holds one less than the frame length: 8-bit frames store 7, 16-bit frames 15. A
// false flag writes its bit as 0, so a mode set earlier does not linger.
inline void spi_set_format(int spi, int bits, bool idle_high, bool second_edge)
{
    hw_write_masked(spi_hw(spi).cr0,
                    (bits - 1) | (idle_high ? SpiRegisters::kPolarity : 0) | (second_edge ? SpiRegisters::kPhase : 0),
                    SpiRegisters::kDataSizeMask | SpiRegisters::kPolarity | SpiRegisters::kPhase);
}

int spi_write_blocking(int spi, const uint8_t* source, size_t n);
// `fill` goes to a user device only. Without one, a panel that gives no answer leaves
// `destination` filled with 0xFF.
int spi_read_blocking(int spi, uint8_t fill, uint8_t* destination, size_t n);
int spi_write_read_blocking(int spi, const uint8_t* source, uint8_t* destination, size_t n);
int spi_write16_blocking(int spi, const uint16_t* source, size_t n);
int spi_read16_blocking(int spi, uint16_t fill, uint16_t* destination, size_t n);
int spi_write16_read16_blocking(int spi, const uint16_t* source, uint16_t* destination, size_t n);

inline int spi_write_fast(int spi, const uint8_t* source, size_t n)
{
    return spi_write_blocking(spi, source, n);
}
inline void spi_finish(int /*spi*/) {}

} // namespace fw
