// A block that a program has opened reaches the simulated user device; any other reaches the panel and its touch
// screen.
#include "firmware/sim/sdk/spi.h"

#include "firmware/sim/buses/spi_user_device.h"
#include "firmware/sim/display/panel_decoder.h"
#include "firmware/sim/display/touch_controller.h"

#include <algorithm>

namespace fw {
namespace {

// What is read from a line that nothing drives.
constexpr uint8_t kIdleByte = 0xFF;
constexpr uint16_t kIdleWord = 0xFFFF;

// Only a user device takes 16-bit frames. Either buffer may be null.
int TransferWords(int spi, const uint16_t* source, uint16_t fill, uint16_t* destination, size_t n)
{
    if (const int device = qln_spi_user(spi); device >= 0)
        qln_spi_user_xfer16(device, source, fill, destination, n);
    else if (destination)
        std::fill_n(destination, n, kIdleWord);
    return static_cast<int>(n);
}

} // namespace

uint32_t spi_init(int spi, uint32_t baud)
{
    qln_spi_user_open(spi);
    return baud;
}

int spi_write_blocking(int spi, const uint8_t* source, size_t n)
{
    if (const int device = qln_spi_user(spi); device >= 0)
        qln_spi_user_xfer(device, source, 0, nullptr, n);
    else
        qln_lcd_bytes(source, n);
    return static_cast<int>(n);
}

int spi_read_blocking(int spi, uint8_t fill, uint8_t* destination, size_t n)
{
    if (const int device = qln_spi_user(spi); device >= 0)
        qln_spi_user_xfer(device, nullptr, fill, destination, n);
    else if (!qln_lcd_read(destination, n))
        std::fill_n(destination, n, kIdleByte);
    return static_cast<int>(n);
}

int spi_write_read_blocking(int spi, const uint8_t* source, uint8_t* destination, size_t n)
{
    if (const int device = qln_spi_user(spi); device >= 0) {
        qln_spi_user_xfer(device, source, 0, destination, n);
    } else {
        qln_lcd_bytes(source, n);
        if (!qln_touch_xfer(source, destination, n))
            std::fill_n(destination, n, kIdleByte);
    }
    return static_cast<int>(n);
}

int spi_write16_blocking(int spi, const uint16_t* source, size_t n)
{
    return TransferWords(spi, source, 0, nullptr, n);
}

int spi_read16_blocking(int spi, uint16_t fill, uint16_t* destination, size_t n)
{
    return TransferWords(spi, nullptr, fill, destination, n);
}

int spi_write16_read16_blocking(int spi, const uint16_t* source, uint16_t* destination, size_t n)
{
    return TransferWords(spi, source, 0, destination, n);
}

} // namespace fw
