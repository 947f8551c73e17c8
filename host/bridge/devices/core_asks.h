// What the core's device link asks of the loaded core. Each question has one answerer, the device's file in the
// bridge, which registers itself with a constant of its own,
//
//     const CoreAnswerer kKey{CoreAsk::IrKey, SendIrKeyToCore};
//
// The windows and statements never ask: they speak to a device link (device_link.h), whose core side asks here.
#pragma once

#include <optional>

namespace host {

// The asker puts what goes with the question in the device's model first; the answer leaves what the core said
// there too.
enum class CoreAsk {
    HostSettings,     // the drive folders, the SD card and the mute switch changed
    PanelCsPins,      // the chip-select pins of the Display window's panels changed
    StepperSetup,     // the Stepper Motors window's wiring changed
    StepperPositions, // fill StepperMotor::core_position of each motor, while the core counts the steps
    TmcDrivers,       // fill g_TmcDrivers from the drivers' registers on the core
    PinLevel,         // the user flipped the input level of the GP pin given
    PinUses,          // fill g_CorePinUses for LIST PINS
    PinCounts,        // whether the core counts the edges of its counting pins itself (so the host has no reading)
    KeypadPress,      // press the key given (0 to 15) at the pins of the core's KEYPAD: fill g_CoreKeypadPress
    IrKey,            // send IrReceiver::key_to_send into the receiver pin
    IrLoopBack,       // IrReceiver::loop_back changed
    WiiController,    // the Wii window's controller (WiiState::kind) changed
    SerialRxSend,     // send g_SerialToCore to DEVICE SERIALRX
    ComPortSend,      // send g_SerialToCore to the COM port given
    BrowserRequest,   // the Web Browser window's GET of WebExchange::last_path, when the core serves the page
    ServesOnPcPort,   // whether the core's own web server answers on the PC's forwarded port (console mode)
};

// The core's answer; none when there is no core to ask or it lacks the device. The core's device link then hands
// the input to the host interpreter's devices.
using CoreAnswer = std::optional<int>;

struct CoreAnswerer {
    CoreAnswerer(CoreAsk ask, CoreAnswer (*answer)(int argument));
};

CoreAnswer AskCore(CoreAsk ask, int argument = 0);

} // namespace host
