// How a device window reaches the program that runs: each engine has its own link, and the window asks the link of
// the present run's engine. The core's link sends to the pins and ports of the firmware core, through the bridge;
// the host interpreter's link hands the input to its own devices. Either says what became of it. What concerns the
// board's firmware whether or not a program runs on it (the settings and wiring that it keeps, its own servers in
// console mode) goes to the board's link instead.
#pragma once

#include "host/devices/models/steppers.h"

#include <array>
#include <cstdint>
#include <string>

namespace host {

// What became of a press in the Keypad window.
enum class KeypadPressed {
    NoKeypad,  // the program has no KEYPAD
    NotWired,  // the core's KEYPAD has fewer rows or columns than the key needs
    Ignored,   // the core's KEYPAD leaves that row or column out
    AtPins,    // the core's row and column pins are joined for a moment
    Delivered, // the host interpreter's KEYPAD has the key
};

// A press in the Keypad window: what became of it, and where the core's KEYPAD has its keys.
struct KeypadPress {
    KeypadPressed what = KeypadPressed::NoKeypad;
    int rows = 0, columns = 0;       // of the core's KEYPAD, where the key is not wired
    int row_gp = -1, column_gp = -1; // the pins joined, at the core's pins
};

// What became of a key sent from the IR Remote window.
enum class IrKeySent {
    NoReceiver,   // the program has no IR receiver
    StillSending, // the core's receiver pin still carries the last key
    IntoPin,      // the key goes into the core's receiver pin as an NEC remote sends it
    Delivered,    // the host interpreter's receiver has the code
};

// The steps of the Stepper Motors window's motors, as the engine has them.
struct StepperCounts {
    std::array<int64_t, kStepperMotorCount> steps{};
    // The engine counted them itself, and its counts go on from where they stand when the wiring changes (the core
    // counts the steps of a run on it, and keeps those of its last); else the host interpreter's motion gives them.
    bool counted = false;
};

class DeviceLink {
public:
    virtual ~DeviceLink() = default;

    // Key k (0 to 15, along the rows) of the Keypad window.
    virtual KeypadPress PressKeypadKey(int k) = 0;
    // IrReceiver::key_to_send.
    virtual IrKeySent SendIrKey() = 0;
    // A line typed in the Serial Terminal for the program's DEVICE SERIALRX; false when it has none.
    virtual bool SendToSerialRx(const std::string& text) = 0;
    // A line typed for COM port `port`; false when the program has the port closed. The board's lines carry a byte
    // for each character, "?" for one beyond Latin-1.
    virtual bool SendToComPort(int port, const std::string& text) = 0;

    // The user flipped the level of digital input GP `gp` on the board picture; g_PinState has the new level.
    virtual void DriveInputLevel(int gp) = 0;
    // For LIST PINS: true when the engine has put its own words for each pin's use in g_CorePinUses, false where
    // g_PinState says.
    virtual bool ReadPinUses() = 0;
    // Whether the engine counts the edges of its counting pins itself, so that g_PinState has no reading of them.
    virtual bool CountsItsPins() = 0;

    // The window's settings changed: IrReceiver::loop_back, the chip-select pins of the Display window's panels, and
    // the Wii window's controller (WiiState::kind).
    virtual void FollowIrLoopBack() = 0;
    virtual void FollowPanelCsPins() = 0;
    virtual void FollowWiiKind() = 0;

    // The Stepper Motors window's wiring (g_StepperMotors) changed.
    virtual void FollowStepperWiring() = 0;
    virtual StepperCounts StepperPositions() = 0;
    // Brings g_TmcDrivers up to date with the drivers as the program set them up.
    virtual void ReadTmcDrivers() = 0;

    // The Web Browser window's GET of WebExchange::last_path, to the program's web server; the window's status and
    // the exchange show what became of it.
    virtual void SendBrowserRequest() = 0;
    // Whether the board's own web server answers on the PC's forwarded port, where any browser will do.
    virtual bool ServesWebOnPcPort() = 0;

    // Options > Mute Sound (g_SoundMuted) changed.
    virtual void FollowSoundMute() = 0;
};

// The link of the present run's engine, or of the last run's while none runs.
DeviceLink& CurrentDeviceLink();

// The link of the board's firmware, for what reaches it whether or not a program runs on it, and for what it kept of
// the last run.
DeviceLink& BoardDeviceLink();

} // namespace host
