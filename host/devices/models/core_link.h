// The firmware core as the simulated devices see it, and how a device takes part in a run on it. Only the bridge
// talks to the core: a device's side of it is a file in host/bridge/devices/ that reads and fills the device's
// model. The core's moments and polls know no device by name: each defines constants in its own file,
//
//     const CoreStep kAttach{CoreMoment::Attach, SendIrLoopBack};
//     const CoreStep kPoll{CorePoll::IrSend, PollCoreIrSend};
//     const CoreStep kKey{CoreAsk::IrKey, SendIrKeyToCore};
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

// The core's firmware has been started, whether or not a program runs on it.
inline bool g_CoreRunning = false;

// The program of the present or the last run on the core, with LF line ends.
inline std::string g_CoreRunProgram;

// Options > Mute Sound, for both engines.
inline bool g_SoundMuted = false;

// Steps of one moment run in no particular order.
enum class CoreMoment {
    PushSettings,        // before the core is started, and again before each run: for what its reboots leave alone
    RunStart,            // a run begins; the core may still be booting
    Attach,              // the core is set up and will not reboot again before RUN: for what a reboot forgets
    BeforeRun,           // RUN is about to be typed
    BeforePromptCommand, // a line from the command box is about to be typed
    Stopping,            // the user has asked for the run to stop
    RunFinished,         // the core is back at its prompt: the last chance to collect its output
    RunEnding,           // the run ends, for whatever reason
    Unloaded,            // the library has gone, to make room for another board's
};

// In every turn of the main loop while a program runs on the core, in this order.
enum class CorePoll {
    Touch,
    I2c,
    ComPorts,
    CharacterLcd,
    IrSend,
    UsbInput,
    Ps2Mouse,
    Sensors,
    Camera,
    ProgramSignature,
    NetworkLog,
    PinLink,
    Pause,
    Pins,
};

// What a window, a statement or the shell asks of the loaded core. The asker puts what goes with the question in
// the device's model first; the bridge's answer leaves what the core said there too.
enum class CoreAsk {
    HostSettings,     // the drive folders, the SD card and the mute switch changed
    HasCamera,        // whether the core has a camera to give frames to
    PanelCsPins,      // the chip-select pins of the Display window's panels changed
    StepperSetup,     // the Stepper Motors window's wiring changed
    StepperPositions, // fill StepperMotor::core_position of each motor
    TmcDrivers,       // fill g_TmcDrivers from the drivers' registers on the core
    PinLevel,         // the user flipped the input level of the GP pin given
    PinUses,          // fill g_CorePinUses for LIST PINS
    PinCounts,        // whether the core counts the edges of its counting pins itself (so the host has no reading)
    KeypadPress,      // press the key given (0 to 15) at the pins of the core's KEYPAD: fill g_CoreKeypadPress
    IrKey,            // send IrReceiver::key_to_send into the receiver pin
    IrLoopBack,       // IrReceiver::loop_back changed
    SerialRxSend,     // send g_SerialToCore to DEVICE SERIALRX
    ComPortSend,      // send g_SerialToCore to the COM port given
    BrowserRequest,   // the Web Browser window's GET of WebExchange::last_path, when the core serves the page
    ServesOnPcPort,   // whether the core's own web server answers on the PC's forwarded port (console mode)
};

// The core's answer; none when there is no core to ask or it lacks the device. The core's device link then hands
// the input to the host interpreter's devices (device_link.h).
using CoreAnswer = std::optional<int>;

struct CoreStep {
    CoreStep(CoreMoment moment, void (*step)());
    CoreStep(CorePoll order, void (*poll)());
    CoreStep(CoreAsk ask, CoreAnswer (*answer)(int argument));
};

void RunCoreSteps(CoreMoment moment);
void RunCorePolls();
CoreAnswer AskCore(CoreAsk ask, int argument = 0);

// For a poll that is not needed in every turn: true, and starts a new period, when the last one is over.
class PollTimer {
public:
    explicit constexpr PollTimer(int64_t period_ms) : period_ms_(period_ms) {}
    bool IsDue();

private:
    int64_t period_ms_;
    int64_t last_ms_ = 0;
};

} // namespace host
