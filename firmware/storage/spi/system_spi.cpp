/*
 * Moves bytes over the shared SPI bus, either through a hardware block or by toggling pins.
 * SPISpeedSet chooses the way for a row of the panel table, leaves it in block_in_use and records
 * the row, so that a repeated call costs nothing. The transfer functions look at block_in_use
 * alone, so the bus must be set up for a device before its bytes are moved. A panel with its own
 * block merely has that block's speed changed, and the state of the shared bus stays as it is.
 */
#include "firmware/storage/spi/system_spi.h"

#include "firmware/devices/pins/pin_table.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/spi.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

constexpr int kBitBanged = -1;
constexpr uint8_t kIdleByte = 0xFF;
constexpr uint32_t kSlowHalfPeriod = 20; // microseconds

int block_in_use = kBitBanged;

// The simulated blocks know neither clock modes nor drive strengths.
void UseHardwareBlock(int block, uint32_t speed)
{
    block_in_use = block;
    for (const int gpio : {SPI_CLK_PIN, SPI_MOSI_PIN, SPI_MISO_PIN})
        gpio_set_function(gpio, GpioFunction::Spi);
    spi_init(block, speed);
}

void BitBangSetClk(int speed)
{
    block_in_use = kBitBanged;
    for (const int gpio : {SD_CLK_PIN, SD_MOSI_PIN}) {
        gpio_init(gpio);
        gpio_put(gpio, false);
        gpio_set_dir(gpio, GPIO_OUT);
    }
    gpio_init(SD_MISO_PIN);
    // With the pull-up, a line that no device drives reads as ones, which makes 0xFF.
    gpio_pull_up(SD_MISO_PIN);
    SD_SPI_SPEED = speed;
}

// At speed 0 each level is held for 20 microseconds, so a bit takes at least 40 and the clock
// stays at or below 25 kHz. Any other speed adds no wait.
void SetBitBangClock(bool level)
{
    gpio_put(SD_CLK_PIN, level);
    if (SD_SPI_SPEED == 0)
        busy_wait_us_32(kSlowHalfPeriod);
}

// Mode 0, most significant bit first.
uint8_t BitBangSwapSPI(uint8_t byte)
{
    uint8_t answer = 0;
    // The data bit is out before the clock rises, and the answer is sampled while the clock is
    // high.
    for (int bit = 7; bit >= 0; --bit) {
        gpio_put(SD_MOSI_PIN, byte >> bit & 1);
        SetBitBangClock(true);
        answer |= gpio_get(SD_MISO_PIN) << bit;
        SetBitBangClock(false);
    }
    return answer;
}

bool IsPanelRow(int row)
{
    return row >= kILI9163 && row != kTouchSpeed && row != kSlowTouchSpeed;
}

} // namespace

int SPI_CLK_PIN, SPI_MOSI_PIN, SPI_MISO_PIN;
int SD_CLK_PIN, SD_MOSI_PIN, SD_MISO_PIN;
int SD_SPI_SPEED;
int CurrentSPIDevice = -1;

int PanelOwnSpiBlock()
{
    // A panel clock of 0, or one equal to the system clock, means that the panel shares the system
    // bus.
    if (!kEdition.has_buffered_panels || Option.LCD_CLK == 0 || Option.LCD_CLK == Option.SYSTEM_CLK)
        return -1;
    return PinCan(Option.LCD_CLK, kCanSpi0Sck) ? 0 : 1;
}

void SPISpeedSet(int row)
{
    if (row == CurrentSPIDevice)
        return;
    const uint32_t speed = DetailsOf(row).speed;
    // Returns without touching CurrentSPIDevice, because the shared bus is still set up for the
    // row recorded there.
    if (IsPanelRow(row) && PanelOwnSpiBlock() >= 0) {
        spi_set_baudrate(PanelOwnSpiBlock(), speed);
        return;
    }
    const int block = SpiBlockOf(Option.SYSTEM_CLK, Option.SYSTEM_MOSI, Option.SYSTEM_MISO);
    // Passing SD_SPI_SPEED back in keeps its value, so the 0 of card initialisation goes on
    // slowing the clock. The card's fast row comes here only when its clock pin is not the bus's
    // own.
    if (row == kSdCardSlowSpeed || (row == kSdCardSpeed && SD_CLK_PIN != SPI_CLK_PIN))
        BitBangSetClk(SD_SPI_SPEED);
    else if (block == kBitBanged)
        BitBangSetClk(static_cast<int>(speed));
    else
        UseHardwareBlock(block, speed);
    CurrentSPIDevice = row;
}

uint8_t xchg_byte(uint8_t byte)
{
    if (block_in_use == kBitBanged)
        return BitBangSwapSPI(byte);
    uint8_t answer = 0;
    spi_write_read_blocking(block_in_use, &byte, &answer, 1);
    return answer;
}

void xmit_byte_multi(const uint8_t* bytes, size_t count)
{
    if (block_in_use != kBitBanged) {
        spi_write_fast(block_in_use, bytes, count);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        BitBangSwapSPI(bytes[i]);
}

// SPI receives a byte only while sending one, so idle bytes go out to clock the answer in.
void rcvr_byte_multi(uint8_t* bytes, size_t count)
{
    if (block_in_use != kBitBanged) {
        spi_read_blocking(block_in_use, kIdleByte, bytes, count);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        bytes[i] = BitBangSwapSPI(kIdleByte);
}

} // namespace fw
