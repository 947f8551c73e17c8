// How a feature takes part in a run without the core knowing it. Define a constant in the feature's own file:
//
//     const RunReset kReset{ResetKeypad};
//     const BackgroundService kService{ServiceOrder::Adc, ServiceAdc};
//     const InterruptSource kInterrupt{InterruptPriority::Adc, g_adc_interrupt};
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

namespace host {

enum class ResetTime {
    RunStartAndEnd, // part of ResetRunEnvironment
    RunStart,       // earlier, and only when a run starts on the host interpreter
    RunRequest,     // earlier still: Run was chosen, and neither the checker nor the engine has had its say
};

// Resets run in no particular order.
struct RunReset {
    explicit RunReset(void (*reset)(), ResetTime time = ResetTime::RunStartAndEnd);
};

void RunResets(ResetTime time);

// Closes files and ports and returns the devices to their defaults. Also precedes a run on the core.
void ResetRunEnvironment();

// The order of one pass of the background service.
enum class ServiceOrder {
    Pulses,
    Oneshot,
    // Those that follow rest while the debugger holds the run.
    KeyCode,
    Counters,
    Steppers,
    Heartbeat,
    Adc,
    Sound,
    Touch,
    Gamepad,
    Mouse,
    Pio,
    Ticks,
    Pid,
};

struct BackgroundService {
    BackgroundService(ServiceOrder order, void (*service)(int64_t now));
};

// Keeps the simulated board going. Called before every slice and inside every wait.
void ServiceBackground();

// The milliseconds that this pass covers. Time spent paused in the debugger does not count.
int64_t TimeSinceLastService();

// Advances a periodic timer, and is true when it fell due. A backlog of missed periods is dropped.
bool AdvancePeriodicTimer(int64_t& due, int64_t period, int64_t now);

// The first pending source is served first.
enum class InterruptPriority {
    Pin,
    Keypad,
    Ir,
    Adc,
    Play,
    TouchDown,
    TouchUp,
    SpriteCollision,
    Wii,
    Mouse,
    Gamepad,
    I2cSlaveReceive,
    I2cSlaveTransmit,
    Software,
    KeyCode,
    Ps2,
    AnyKey,
    Pio,
    WebRequest,
    NetworkMessage,
    Tick,
    Pid,
};

// Sources are polled after events, the background service and statements, so raising one needs no further call.
struct InterruptSource {
    // `take` consumes one event and names the SUB or label for it; with an empty name the event is dropped.
    InterruptSource(InterruptPriority priority, bool (*is_pending)(), std::function<std::string()> take);

    // For the usual source: a record with the members `bool pending` and `std::string routine`.
    template <class Flag>
    InterruptSource(InterruptPriority priority, Flag& flag)
        : InterruptSource(priority, flag.pending, [&flag] {
              flag.pending = false;
              return flag.routine;
          })
    {
        static_assert(std::is_same_v<decltype(flag.pending), bool>, "the flag is read where it lies");
    }

private:
    // Polled between statements, a flag is read where it lies.
    InterruptSource(InterruptPriority priority, const bool& pending, std::function<std::string()> take);
};

struct InterruptFlag {
    std::string routine;
    bool pending = false;
};

bool HasPendingInterrupt();

// Consumes events up to the first that names a routine, and gives that name; empty when there is none.
std::string TakePendingInterrupt();

} // namespace host
