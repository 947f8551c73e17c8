// The system SPI bus, which a panel, its touch controller and the SD card share. Each user first sets the bus up for
// itself with SPISpeedSet, then selects its device and moves bytes. Firmware thread only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fw {

// GP numbers, set when the pins are reserved at start-up: the bus's own, and those of a card that is wired apart.
extern int SPI_CLK_PIN, SPI_MOSI_PIN, SPI_MISO_PIN;
extern int SD_CLK_PIN, SD_MOSI_PIN, SD_MISO_PIN;

// The card's clock in Hz; 0 while it is being initialised, which slows the bit-banged bus down.
extern int SD_SPI_SPEED;

// The row of the panel table for which the bus is set up; -1 for none.
extern int CurrentSPIDevice;

// Sets the bus to the speed and mode of a row of the panel table, unless that is current already.
void SPISpeedSet(int row);

uint8_t xchg_byte(uint8_t byte);
void xmit_byte_multi(const uint8_t* bytes, size_t count);
void rcvr_byte_multi(uint8_t* bytes, size_t count);

// The SPI block of a panel that has a bus to itself (OPTION LCD SPI), else -1.
int PanelOwnSpiBlock();

} // namespace fw
