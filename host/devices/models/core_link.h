// The firmware core as the simulated devices see it, and how a device takes part in a run on it. Only the bridge
// talks to the core: a device's side of it is a file in host/bridge/devices/ that reads and fills the device's
// model. The core's moments and polls know no device by name: each defines constants in its own file,
//
//     const CoreStep kAttach{CoreMoment::Attach, SendIrLoopBack};
//     const CoreStep kPoll{CorePoll::IrSend, PollCoreIrSend};
//
// A window or a statement reaches the core through a device link (device_link.h), never by asking it here.
#pragma once

#include <cstdint>
#include <string>

namespace host {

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

struct CoreStep {
    CoreStep(CoreMoment moment, void (*step)());
    CoreStep(CorePoll order, void (*poll)());
};

void RunCoreSteps(CoreMoment moment);
void RunCorePolls();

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
