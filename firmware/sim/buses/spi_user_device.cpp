/*
 * Passes the SPI frames of a program to one of two simulated converters, one for each controller,
 * and gives each exchange the current time in milliseconds.
 */
#include "firmware/sim/buses/spi_user_device.h"

#include <array>

#include "common/sensors/spi_adc.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/sim/sdk/time.h"

namespace fw {
namespace {

constinit std::array<common::SpiAdc, 2> devices{};

double ClockMs()
{
    return time_us_64() / 1000.0;
}

} // namespace

int qln_spi_user(int spi)
{
    // The range test comes first, so ProgramOwnsSpi is asked only about controllers 0 and 1.
    return spi >= 0 && spi <= 1 && ProgramOwnsSpi(spi) ? spi : -1;
}

void qln_spi_user_open(int spi)
{
    if (spi == 0 || spi == 1)
        devices[spi].Reset();
}

void qln_spi_user_xfer(int device, const uint8_t* tx, uint8_t fill, uint8_t* rx, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        // Only the low bit of device is used, which keeps the index inside the array.
        const uint8_t answer = devices[device & 1].Exchange(tx ? tx[i] : fill, ClockMs());
        if (rx)
            rx[i] = answer;
    }
}

void qln_spi_user_xfer16(int device, const uint16_t* tx, uint16_t fill, uint16_t* rx, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        const uint8_t answer = devices[device & 1].Exchange(static_cast<uint8_t>(tx ? tx[i] : fill), ClockMs());
        if (rx)
            rx[i] = answer;
    }
}

} // namespace fw
