/*
 * Brings the simulated board to rest: the program's variables go first, then slider voltages, pin
 * states and LED strings.
 */
#include "host/interpreter/hardware/device_reset.h"

#include "host/devices/models/peripherals/led_strings.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/core/variables/variables.h"

namespace host {

void ResetDeviceSimulations()
{
    ClearVariables();
    for (PinState& pin : g_PinState)
        pin.volts = 0;
    ResetPinStates();
    ClearLedStrings();
}

} // namespace host
