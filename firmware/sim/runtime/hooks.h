// How a simulated device joins the chip: it defines hook objects at namespace scope, in its own file, and is then
// called in the editions that link that file.
//
//     const TickStep kStep{TickStage::ComBridge, qln_com_tick};
//     const LifecycleHook kCloseFiles{Lifecycle::PowerOff, CloseAllFiles};
//
// The enumerations here fix the order in which the devices run.
#pragma once

#include <cstdint>

namespace fw {

// One entry of a list that is sorted by stage and built while the library loads.
template <typename Stage, typename... Arguments>
class Hook {
public:
    using Function = void (*)(Arguments...);

    Hook(Stage stage, Function function) : stage_(stage), function_(function)
    {
        const Hook** place = &first_;
        while (*place && (*place)->stage_ <= stage)
            place = &(*place)->next_;
        next_ = *place;
        *place = this;
    }
    Hook(const Hook&) = delete;
    Hook& operator=(const Hook&) = delete;

    static void RunAll(Arguments... arguments)
    {
        for (const Hook* hook = first_; hook; hook = hook->next_)
            hook->function_(arguments...);
    }

    static void RunStages(Stage first, Stage last, Arguments... arguments)
    {
        for (const Hook* hook = first_; hook && hook->stage_ <= last; hook = hook->next_) {
            if (hook->stage_ >= first)
                hook->function_(arguments...);
        }
    }

    static void Run(Stage stage, Arguments... arguments) { RunStages(stage, stage, arguments...); }

private:
    static constinit inline const Hook* first_ = nullptr;

    Stage stage_;
    Function function_;
    mutable const Hook* next_;
};

enum class Lifecycle {
    PowerOn,  // firmware thread: globals and registers are fresh, and the firmware's main is about to run
    PowerOff, // firmware thread: a boot has ended (reboot or stop) and its globals are still intact
    Stopped,  // host thread, at the end of qln_stop: end threads and close devices that outlast reboots
};
using LifecycleHook = Hook<Lifecycle>;

// The interrupt work of one millisecond. A step gets the host time in microseconds and pre-empts the firmware at any
// instruction, so it takes no lock and calls neither malloc nor stdio.
enum class TickStage {
    ComBridge,
    Ws2812,
    TmcDrivers,
    Pio,
    FrequencyGenerators,
    IrReceive,
    Ps2,
    IrSend,
    GpioEdges,
    Display,
    Usb,
    PwmWraps,
    Audio,
    AdcDma,
    DebuggerLines, // the debugger's allowance of lines followed in full
    Profiler,
    Alarms,
};
using TickStep = Hook<TickStage, uint64_t>;

// One write of the GPIO output or direction registers; bit n is GPIO n.
struct PinChange {
    uint64_t old_out;
    uint64_t old_oe;
    uint64_t new_out;
    uint64_t new_oe;

    uint64_t ChangedOutputs() const { return old_out ^ new_out; }
};

// The devices that watch the pins see every write that changed an output level. Sensors also sees those that changed
// only a direction, and Ps2 sees all writes, after the input levels have been recomputed.
enum class PinWatchStage { Steppers, Ws2812, TmcDrivers, CharacterLcd, IrSend, Sensors, Ps2 };
using PinWatcher = Hook<PinWatchStage, const PinChange&>;

enum class GpioBank { Low, High }; // GPIO 0-31 and 32-47

// The devices that the firmware clocks by reading pins advance before each read of an input register.
enum class PinReadStage { SerialInjection, PulseSource, Ps2, Sensors };
using PinReadStep = Hook<PinReadStage, GpioBank>;

// A device that answers each read differently lays its levels over the word that was read.
enum class PinOverlayStage { Camera };
using PinReadOverlay = Hook<PinOverlayStage, GpioBank, uint32_t&>;

// Inside a virtual-time section; the argument is the virtual clock.
enum class VirtualTimeEvent {
    BeforeRead, // time_us_64 is about to advance the clock: the last chance to end the section
    Advanced,   // by a time read or a busy wait
};
using VirtualTimeHook = Hook<VirtualTimeEvent, uint64_t>;

} // namespace fw
