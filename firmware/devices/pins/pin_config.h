// Who holds each pin, and the one routine that changes that. Firmware thread only; others may read.
//
//     CheckPinIsFree(pin);
//     ExtCfg(pin, PinMode::DigitalOut);
//     ExtCfg(pin, kReservedForFunction);
//     ...
//     ExtCfg(pin, PinMode::Off);
#pragma once

#include <array>
#include <cstdint>

#include "firmware/devices/pins/pin_table.h"

namespace fw {

// The host and stored machine code know these numbers.
enum class PinMode : uint8_t {
    Off = 0,
    AnalogueIn,
    DigitalIn,
    Frequency,
    Period,
    Counter,
    InterruptHigh,
    InterruptLow,
    DigitalOut,
    Heartbeat,
    InterruptBoth,
    Uart0Tx = 11,
    Uart0Rx,
    Uart1Tx,
    Uart1Rx,
    I2c0Sda = 15,
    I2c0Scl,
    I2c1Sda,
    I2c1Scl,
    Spi0Rx = 19,
    Spi0Tx,
    Spi0Sck,
    Spi1Rx,
    Spi1Tx,
    Spi1Sck,
    Ir = 25,
    Int1 = 26,  // to INT4: names only
    Pwm0A = 30, // to PWM7B: see PwmMode
    AnalogueRaw = 46,
    Pwm8A = 47, // to PWM11B
    Pio0 = 55,
    Pio1,
    Pio2,
    FastFrequency = 58,
};
inline constexpr int kPinModes = 59;

constexpr PinMode PwmMode(int slice, bool channel_b)
{
    const int first = slice < 8 ? static_cast<int>(PinMode::Pwm0A) : static_cast<int>(PinMode::Pwm8A);
    return static_cast<PinMode>(first + 2 * (slice % 8) + channel_b);
}

// The modes' names.
extern const std::array<const char*, kPinModes> PinFunction;

// Laid over a pin's mode until the mode is next set.
enum PinReservation : int32_t {
    kReservedForDs18b20 = 256,
    kReservedForFunction = 512,
    kReservedAtBoot = 1024,
};

// By pin: its mode in the low byte, and its reservations.
extern int32_t ExtCurrentConfig[kMaxPin + 1];

// These take any number.
inline int PinEntry(int pin)
{
    return ExtCurrentConfig[PinRow(pin).pin];
}
inline PinMode ModeOf(int pin)
{
    return static_cast<PinMode>(PinEntry(pin));
}
// In that mode, and not reserved.
inline bool PinIs(int pin, PinMode mode)
{
    return PinEntry(pin) == static_cast<int>(mode);
}
template <typename... Modes>
bool PinIsAnyOf(int pin, Modes... modes)
{
    return (PinIs(pin, modes) || ...);
}

enum PinCheck {
    kCheckQuietly = 1, // return false where an error would be raised
    kAcceptDs18b20 = 2,
    kAcceptInUse = 4,
    kAcceptBootReserved = 8,
};

// Whether the pin exists and is not reserved. A pin in an ordinary mode passes.
bool CheckPin(int pin, int flags);
// The same, and "Pin %/| is in use" unless it is off.
void CheckPinIsFree(int pin);

// Releases the pin's present use and gives it the mode. The option is a pull (PinOp::PullUp or PullDown as a number)
// for the digital inputs, the gate time or count for the measuring ones, and the edge and pull for a counter.
void ExtCfg(int pin, PinMode mode, int option = 0);
// Adds a reservation and leaves the mode alone.
void ExtCfg(int pin, PinReservation reservation);
// Either of the two by its number, as the call table offers it.
void ExtCfg(int pin, int mode, int option);

// For start-up, which has nobody to report to: a pin that does not exist or is reserved already is no error.
void ReserveAtBoot(int pin);
// Takes a reservation away, even one made at start-up.
void ReleaseReservation(int pin, PinReservation reservation);
// For an option that gives its pin up: off and free, whoever held it. Pin 0 is ignored.
void ForcePinOff(int pin);

// Detaches the routine of SETPIN INTH, INTL or INTB, if the pin has one.
void RemovePinInterrupt(int pin);

// The pin that carries each peripheral signal, or kNoPin, by the mode that stands for the signal.
extern std::array<uint8_t, kPinModes> signal_pins;
constexpr uint8_t& SignalPin(PinMode signal)
{
    return signal_pins[static_cast<int>(signal)];
}
// Takes the pin off every signal.
void ClearPin(int pin);

inline constexpr uint8_t& IRpin = SignalPin(PinMode::Ir);
inline constexpr uint8_t& UART0TXpin = SignalPin(PinMode::Uart0Tx);
inline constexpr uint8_t& UART0RXpin = SignalPin(PinMode::Uart0Rx);
inline constexpr uint8_t& UART1TXpin = SignalPin(PinMode::Uart1Tx);
inline constexpr uint8_t& UART1RXpin = SignalPin(PinMode::Uart1Rx);
inline constexpr uint8_t& I2C0SDApin = SignalPin(PinMode::I2c0Sda);
inline constexpr uint8_t& I2C0SCLpin = SignalPin(PinMode::I2c0Scl);
inline constexpr uint8_t& I2C1SDApin = SignalPin(PinMode::I2c1Sda);
inline constexpr uint8_t& I2C1SCLpin = SignalPin(PinMode::I2c1Scl);
inline constexpr uint8_t& SPI0RXpin = SignalPin(PinMode::Spi0Rx);
inline constexpr uint8_t& SPI0TXpin = SignalPin(PinMode::Spi0Tx);
inline constexpr uint8_t& SPI0SCKpin = SignalPin(PinMode::Spi0Sck);
inline constexpr uint8_t& SPI1RXpin = SignalPin(PinMode::Spi1Rx);
inline constexpr uint8_t& SPI1TXpin = SignalPin(PinMode::Spi1Tx);
inline constexpr uint8_t& SPI1SCKpin = SignalPin(PinMode::Spi1Sck);

// Set while the block serves a system bus, and so is closed to programs.
extern bool I2C0locked, I2C1locked, SPI0locked, SPI1locked;

inline constexpr int kPinStatusSize = 256;
// The pin's use in words, for LIST PINS, KX.INFO(PIN) and the host. Any thread.
void PinStatusText(int pin, char (&text)[kPinStatusSize]);

} // namespace fw
