/*
 * Holds the reset steps for pins, signal assignments, interrupt lines, graphics and the converter,
 * and the call that runs them together with the steps other drivers register. Each step is tied to
 * a stage, and the stages give the order, so interrupt lines are masked before the pins that feed
 * them go off.
 */
#include "firmware/devices/pins/external_io.h"

#include "firmware/devices/pins/analogue.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/graphics/cleanup.h"
#include "firmware/graphics/display.h"
#include "firmware/sim/sdk/adc.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/system/interrupts/pin_interrupts.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/statement_calls.h"

namespace fw {
namespace {

// The QUINCE PLUS 2 board has its battery on this pin.
constexpr int kBatterySensePin = 58;

void MaskDeviceInterrupts()
{
    irq_set_enabled(DMA_IRQ_1, false);
    if constexpr (kEdition.is_rp2350)
        irq_set_enabled(PWM_IRQ_WRAP_1, false);
}

void ResetGraphics()
{
    ClearGraphicsState();
    ResetDisplay();
}

bool IsOpenToPrograms(int pin)
{
    // Pins already in use must pass the check too, as they are the ones that the reset has to
    // switch off.
    return !IsInvalidPin(pin) && CheckPin(pin, kCheckQuietly | kAcceptDs18b20 | kAcceptInUse);
}

void SwitchPinsOff()
{
    for (int pin = 1; pin <= HighestPin(); ++pin) {
        if (IsOpenToPrograms(pin))
            ExtCfg(pin, PinMode::Off);
    }
    for (PinInterrupt& row : inttbl)
        row.pin = 0;
    IntPinsClear();

    if (Option.special == 1 && IsOpenToPrograms(kBatterySensePin))
        ExtCfg(kBatterySensePin, PinMode::AnalogueIn);
}

void ForgetSignalPins()
{
    // The entries are compared by address, so an I2C bus that is locked for the system keeps its
    // two pins while the rest are forgotten.
    for (uint8_t& pin : signal_pins) {
        const bool on_system_i2c = (I2C0locked && (&pin == &I2C0SDApin || &pin == &I2C0SCLpin)) ||
                                   (I2C1locked && (&pin == &I2C1SDApin || &pin == &I2C1SCLpin));
        if (!on_system_i2c)
            pin = kNoPin;
    }
}

void ResetConverter()
{
    // Left set, either flag would keep AdcCaptureRunning true with no capture behind it.
    dmarunning = false;
    ADCDualBuffering = false;
    adc_set_round_robin(0);
    SetADCFreq(kDefaultAdcRate);
}

const IoResetStep kSteps[] = {
    {IoResetStage::Interrupts, MaskDeviceInterrupts},   {IoResetStage::Graphics, ResetGraphics},
    {IoResetStage::PidChannels, ClearPidChannels},      {IoResetStage::Pins, SwitchPinsOff},
    {IoResetStage::SignalPins, ForgetSignalPins},       {IoResetStage::AdcCapture, ResetConverter},
    {IoResetStage::ProgramState, ForgetMathRandomSeed},
};

} // namespace

void ClearExternalIO()
{
    IoResetStep::RunAll();
}

} // namespace fw
