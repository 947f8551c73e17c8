// Pins as the options take and give them up.
#pragma once

#include "firmware/interpreter/arguments.h"

#include <array>

namespace fw {

// "Pin %/| is in use" unless the pin is off and unreserved.
void RequireFreePin(int pin);

int GetFreePin(Text text);

// The first `kCount` arguments, which must all be free pins.
template <size_t kCount>
std::array<int, kCount> GetFreePins(const Arguments& args)
{
    if (args.size() < int{kCount})
        SyntaxError();
    std::array<int, kCount> pins;
    for (size_t i = 0; i < kCount; ++i)
        pins[i] = GetFreePin(args[i]);
    return pins;
}

// The same for a list of exactly that many.
template <size_t kCount>
std::array<int, kCount> GetFreePins(Text text)
{
    return GetFreePins<kCount>(Arguments(text, kCount));
}

// Each releases the device's pins and clears its fields of the record.
void disable_sd();
void disable_audio();
void disable_systemi2c();
void disable_systemspi();

// The PWM slice that both pins are on; an error unless they are its two channels.
int checkslice(int left_pin, int right_pin);

} // namespace fw
