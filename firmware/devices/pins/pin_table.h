// The board's pins and what each can do. A "pin" is always a physical pin number; the chip is driven by GP numbers.
#pragma once

#include <array>
#include <cstdint>

#include "common/board/pin_map.h"
#include "firmware/interpreter/text.h"

namespace fw {

inline constexpr int kMaxPin = 62;
// In the table and in the signal pin variables: none.
inline constexpr int kNoPin = 99;

enum PinCapability : uint64_t {
    kNotGpio = 1 << 0,
    kCanAnalogueIn = 1 << 1,
    kCanDigitalIn = 1 << 2,
    kCanDigitalOut = 1 << 3,
    kCanUart1Tx = 1 << 4,
    kCanUart1Rx = 1 << 5,
    kCanUart0Tx = 1 << 6,
    kCanUart0Rx = 1 << 7,
    kCanI2c0Sda = 1 << 8,
    kCanI2c0Scl = 1 << 9,
    kCanI2c1Sda = 1 << 10,
    kCanI2c1Scl = 1 << 11,
    kCanSpi0Rx = 1 << 12,
    kCanSpi0Tx = 1 << 13,
    kCanSpi0Sck = 1 << 14,
    kCanSpi1Rx = 1 << 15,
    kCanSpi1Tx = 1 << 16,
    kCanSpi1Sck = 1 << 17,
    kCanPwm0A = 1 << 18, // PWM0B to PWM11B follow
};

struct PinDefRow {
    static constexpr uint8_t kChannelB = 0x80;

    int32_t pin;
    int32_t gpio;
    char name[8];
    uint64_t capabilities;
    uint8_t adc_channel;
    uint8_t pwm; // the slice, with kChannelB

    int PwmSlice() const { return pwm & ~kChannelB; }
    bool IsPwmChannelB() const { return pwm & kChannelB; }
};
static_assert(sizeof(PinDefRow) == 32);

extern const std::array<PinDefRow, kMaxPin + 1> PinDef;
inline constexpr const auto& PINMAP = common::kPinOfGpio;

// These three take any number: what lies outside the table is row 0, which is no GPIO.
inline const PinDefRow& PinRow(int64_t pin)
{
    return PinDef[pin > 0 && pin <= kMaxPin ? pin : 0];
}
inline unsigned GpioOf(int pin)
{
    return PinRow(pin).gpio;
}
inline bool PinCan(int pin, uint64_t capability)
{
    return PinRow(pin).capabilities & capability;
}

// 40, 44 or 62, by edition and package.
int HighestPin();
// Also true for 0, which is how options say "no pin".
bool IsInvalidPin(int64_t pin);

// 0 when the text begins with the name of a GPIO, such as GP7.
int codecheck(Text text);
// The pin of a GP number; "Invalid GPIO".
int codemap(int64_t gpio);
// A pin argument: GPn, a pin number, or a string that holds GPn. "Invalid pin" unless it is a GPIO.
int getpinarg(Text text);
// The number that the last getpinarg found, valid or not.
extern int g_pinarg_result;

// The hardware block whose pins these are, or -1.
int SpiBlockOf(int clock_pin, int tx_pin);
int SpiBlockOf(int clock_pin, int tx_pin, int rx_pin);
int I2cBlockOf(int sda_pin, int scl_pin);
int UartBlockOf(int tx_pin, int rx_pin);

} // namespace fw
