// Writing and reading pins that have been configured.
#pragma once

#include <cstdint>

namespace fw {

// Stored machine code knows these numbers.
enum class PinOp : int {
    Low = 5,  // with the pull-down
    High = 6, // with the pull-up
    Toggle = 7,
    OpenCollectorLow = 9,
    OpenCollectorRelease = 10,
    PullUpOff = 13, // either of the two switches both pulls off
    PullUp = 14,
    PullDownOff = 17,
    PullDown = 18,
    MakeInput = -2,
    MakeOutput = -3,
    MakeAnalogue = -6,
    LeaveAnalogue = -7,
};

// Checks neither the pin's mode nor who holds it. Interrupt work may use it too.
void PinSetBit(int pin, PinOp op);
// The level on the pin, whatever its mode.
int PinReadFunc(int pin);

// The level of an output or of a pin that is off, or a counter's count; "Pin %/| is not an output" otherwise.
void ExtSet(int pin, int value);
// The same, but nothing happens where ExtSet would fail.
void PinPut(int pin, int value);

// By the pin's mode: a raw analogue reading, a count, a measurement or a level.
int64_t ExtInp(int pin);
// The same in volts, hertz or milliseconds; 0 for a pin that is no input.
double PinVal(int pin);
// Which of the two PIN() gives for the pin as it is configured; neither for a pin that is no input.
bool ReadsAsInteger(int pin);
bool ReadsAsFloat(int pin);

// The levels written to pins while they were off, by GPIO; a pin starts with its level when it becomes an output.
extern uint64_t pinmask;

} // namespace fw
