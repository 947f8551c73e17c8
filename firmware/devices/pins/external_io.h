// The reset of everything that a program may have opened. What the options set up at start-up stays.
//
// A driver adds its own step, in its own file:
//
//     const IoResetStep kReset{IoResetStage::Keypad, KeypadClose};
#pragma once

#include "firmware/sim/runtime/hooks.h"

namespace fw {

// At RUN, NEW and start-up, and before a program is received.
void ClearExternalIO();

enum class IoResetStage {
    MemoryShare,
    Audio,
    Camera,
    Interrupts, // the program's own routines, and the DMA and PWM interrupt lines
    Graphics,
    OneShot,
    Pulses, // before the pins go off, or a pulse that ends meanwhile would leave a latch high
    Keypad,
    CharacterLcd,
    SerialPorts,
    I2c,
    Spi,
    Ir,
    PidChannels,
    Pins, // every pin that is not reserved at start-up goes off
    Thermometers,
    Pwm,
    SignalPins,
    AdcCapture,
    Mouse,
    Wii,
    Network,
    Gui,
    ProgramState, // the random generator, the colour map and the like
    Pio,
};
using IoResetStep = Hook<IoResetStage>;

} // namespace fw
