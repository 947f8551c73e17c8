/*
 * Runs up to eight PID controllers whose parameters and state live in arrays of the BASIC program.
 * INIT ties a channel to an array and a routine, START sets its first deadline, and STOP empties
 * it, so INIT must come before START. The interrupt side polls TakeDuePidRoutine for a routine to
 * run, and MathPidStep then computes one output from the setpoint and measurement. All of them
 * share PIDchannels.
 */
#include "firmware/statements/math/pid_channels.h"

#include <algorithm>
#include <array>

#include "common/math/pid.h"
#include "firmware/interpreter/array_arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/lent_storage.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/interrupts/interrupts.h"

namespace fw {
namespace {

constexpr int kChannels = 8;
constexpr double kShortestPeriod = 0.001; // seconds

struct PidChannel {
    InterruptRoutine routine;          // null until INIT
    common::PidController* parameters; // the program's own array, which it may change between steps
    uint64_t due_us;
    bool active;

    // Seconds become microseconds: a sample_time of 0.05 gives a deadline 50000 us from now. It is
    // read afresh each period, so a rate changed by the program counts from the next period.
    void StartPeriod() { due_us = time_us_64() + static_cast<int64_t>(parameters->sample_time * 1e6); }
};

std::array<PidChannel, kChannels> PIDchannels;

// Each step of an initialised channel keeps its state in the program's array.
const StorageUser kStorage{StorageUserKind::PidChannels, [](const StorageRange& range, const char*& user) {
    // A channel holds a bare pointer into the array, so the array counts as in use from INIT until
    // STOP or ClearPidChannels, even while the channel is not started.
    if (std::ranges::any_of(PIDchannels, [&](const PidChannel& c) { return c.routine && range.Holds(c.parameters); }))
        user = "PID";
}};

PidChannel& ChannelAt(Text number)
{
    return PIDchannels[getint(number, 1, kChannels) - 1];
}

PidChannel& InitialisedChannelAt(Text number)
{
    PidChannel& channel = ChannelAt(number);
    if (!channel.routine)
        error("Channel not initialised");
    return channel;
}

// MATH PID INIT channel, parameters!(), routine
void PidInit(Text arguments)
{
    const Arguments args(arguments, 3);
    // Separators count as items: three arguments and two commas make 5.
    if (args.items() != 5)
        error("Syntax");
    PidChannel& channel = ChannelAt(args[0]);
    const FloatArray array = parsefloatarray(args[1], {.argument = 2, .rank = 1, .writable = true});
    if (array.count != common::kPidElements)
        error("Argument 2 must be a 14 element floating point array");
    RequireGlobal(array.bytes);
    auto* parameters = reinterpret_cast<common::PidController*>(array.bytes);
    if (parameters->sample_time < kShortestPeriod)
        error("Invalid update rate");
    // Written only after the checks, so a refused INIT leaves the channel as it was.
    channel.routine = GetIntAddress(args[2]);
    channel.parameters = parameters;
}

// MATH PID START channel
void PidStart(Text arguments)
{
    PidChannel& channel = InitialisedChannelAt(arguments);
    channel.StartPeriod();
    channel.active = true;
    StartPollingInterrupts();
}

// MATH PID STOP channel
void PidStop(Text arguments)
{
    InitialisedChannelAt(arguments) = {};
}

} // namespace

void MathPidCommand(Text arguments)
{
    static constexpr Subcommand kForms[] = {{"INIT", PidInit}, {"START", PidStart}, {"STOP", PidStop}};
    if (!TrySubcommand(arguments, kForms))
        error("Syntax");
}

void MathPidStep(Text arguments)
{
    const Arguments args(arguments, 3);
    if (args.items() != 5)
        SyntaxError();
    const PidChannel& channel = ChannelAt(args[0]);
    if (!channel.routine)
        error("Channel not configured");
    if (!channel.active)
        error("Channel not active");
    common::PidController& controller = *channel.parameters;
    const double setpoint = args.Number(1);
    ReturnFloat(common::PIDController_Update(controller, setpoint, args.Number(2)));
}

Text TakeDuePidRoutine()
{
    for (PidChannel& channel : PIDchannels) {
        if (channel.active && time_us_64() > channel.due_us) {
            // The new period runs from now, not from the old deadline, so a late poll moves later
            // deadlines and missed periods do not pile up. One routine is returned per call. Other
            // due channels wait for the next call, lower numbers first.
            channel.StartPeriod();
            return channel.routine;
        }
    }
    return nullptr;
}

bool AnyPidChannelActive()
{
    return std::ranges::any_of(PIDchannels, &PidChannel::active);
}

void ClearPidChannels()
{
    PIDchannels = {};
}

} // namespace fw
