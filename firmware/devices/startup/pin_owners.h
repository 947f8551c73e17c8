// Runs of GPIOs that an option claims by naming only the first. Shared by the reservation and its look-up.
#pragma once

namespace fw {

// The Slatewise handheld's own keyboard.
inline constexpr int kKeyboardFirstRowGpio = 26;
inline constexpr int kKeyboardRows = 5;
inline constexpr int kKeyboardColumns = 10; // these follow the rows
inline constexpr int kKeyboardLedGpio = 45;

// The HDMI boards' serialiser drives these.
inline constexpr int kFirstHdmiGpio = 12;
inline constexpr int kHdmiGpioCount = 8;

// How many data lines the configured parallel panel has; 0 when there is none.
int ParallelBusWidth();

// Whether the SPI panel has a bus of its own.
bool PanelHasOwnSpiBus();

// The pin of a GPIO; 0 for a number that is none.
int PinAtGpio(int gpio);

} // namespace fw
