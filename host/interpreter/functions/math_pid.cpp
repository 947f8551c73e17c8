/*
 * Runs up to eight PID controllers for a program, each tied to a global numeric array and a
 * callback SUB. INIT checks and fills a channel's record, START sets its timer going, and the
 * background service then marks the channel due when its period has passed. The interrupt source
 * reports a due channel and hands over its callback's name. The timer computes nothing itself: a
 * step happens when the program evaluates MATH(PID ...), which loads the controller from the array
 * and writes the changed state back.
 */
#include "host/interpreter/functions/math_pid.h"

#include "common/math/pid.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/options.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/core/variables/arrays.h"
#include "platform/clock.h"

#include <array>
#include <cmath>

namespace host {
namespace {

constexpr int kChannels = 8;

struct PidChannel {
    bool set_up = false;
    bool running = false;
    // Holds at most one pending call: periods that pass before TakeDue clears it are merged into a
    // single callback.
    bool due = false;
    ArrayRef parameters;
    std::string callback;
    int64_t period = 0;
    int64_t next_due = 0;
};

// Channels 1 to 8; record 0 stays unused.
std::array<PidChannel, kChannels + 1> g_PidChannels;

constexpr std::string_view kUsage =
    "Use MATH PID INIT channel, pid_params!(), callback  or  MATH PID START | STOP channel";

// Returns 0 on failure, which is no valid channel, so callers need only test for 0 and return.
int ScanChannel()
{
    const double x = EvalNumber();
    if (ErrorPending())
        return 0;
    // std::llround has no defined result for NaN, infinity or values too large, so these become 0
    // and fail the range check. A channel of 2.5 rounds to 3.
    const int64_t channel = std::isfinite(x) && std::fabs(x) < 1e9 ? std::llround(x) : 0;
    return Require(channel >= 1 && channel <= kChannels, "MATH PID channel must be 1 to 8") ? static_cast<int>(channel)
                                                                                            : 0;
}

bool CheckSetUp(int channel)
{
    return Require(g_PidChannels[channel].set_up, "MATH PID channel " + std::to_string(channel) +
                                                      " has not been set up (use MATH PID INIT first)");
}

// The record is written only after every check has passed, so a failed INIT leaves an earlier
// setup of the channel as it was.
void InitChannel(int channel)
{
    if (!ExpectCommaOrError(kUsage))
        return;
    const ArrayRef array = ScanArrayArgument();
    if (!array || !Require(!array.IsString() && array.Shape().dims == 1 && array.Count() >= common::kPidElements,
                           "MATH PID: pid_params!() must be a one dimensional numeric array of 14 elements, e.g. "
                           "DIM pid_params!(13)") ||
        !Require(array.Level() == 0,
                 "MATH PID: " + array.Name() + "() must be global, not LOCAL (it is used in the background)") ||
        !ExpectCommaOrError(kUsage))
        return;
    const std::string callback = ScanName();
    if (!Require(!callback.empty() && IsRoutineName(callback) && !IsFunctionName(callback),
                 "MATH PID callback " + callback + " not found (it must be a SUB)"))
        return;
    // Replaces the whole record, so INIT on a running channel also stops it until the next START.
    g_PidChannels[channel] = {true, false, false, array, callback, 0, 0};
}

void StartChannel(int channel)
{
    if (!CheckSetUp(channel))
        return;
    PidChannel& record = g_PidChannels[channel];
    // The sample time is read here and turned into a fixed period, so a later change to this
    // element alters the timer only at the next START.
    const double sample_time = record.parameters.NumberAt(8);
    // NumberAt counts from 0 whatever the array base is, so the message adds the base to name the
    // subscript the program uses: 9 with a base of 1.
    if (!Require(sample_time > 0, "MATH PID: the sample time " + record.parameters.Name() + "(" +
                                      std::to_string(g_InterpOptions.base + 8) + ") must be more than 0 seconds"))
        return;
    // Seconds become whole milliseconds, at least 1: 0.25 gives 250, and 0.0004 rounds to 0 and is
    // raised to 1.
    record.period = std::max<int64_t>(1, std::llround(sample_time * 1000));
    record.next_due = platform::ElapsedMilliseconds() + record.period;
    // Drops a call left pending from before this START, so the first callback comes one full
    // period from now.
    record.due = false;
    record.running = true;
}

void ServicePid(int64_t now)
{
    for (int channel = 1; channel <= kChannels; ++channel) {
        PidChannel& record = g_PidChannels[channel];
        if (record.running && AdvancePeriodicTimer(record.next_due, record.period, now))
            record.due = true;
    }
}

bool AnyDue()
{
    for (const PidChannel& record : g_PidChannels) {
        if (record.due)
            return true;
    }
    return false;
}

// Gives out one callback per call, the lowest due channel first; other due channels keep their
// mark for a later call.
std::string TakeDue()
{
    for (PidChannel& record : g_PidChannels) {
        if (record.due) {
            record.due = false;
            return record.callback;
        }
    }
    return {};
}

void ResetPid()
{
    g_PidChannels = {};
}

const RunReset kReset{ResetPid};
const BackgroundService kService{ServiceOrder::Pid, ServicePid};
const InterruptSource kInterrupt{InterruptPriority::Pid, AnyDue, TakeDue};

} // namespace

void StmtMathPid()
{
    const bool init = AcceptKeyword("INIT");
    const bool start = !init && AcceptKeyword("START");
    const bool stop = !init && !start && AcceptKeyword("STOP");
    if (!Require(init || start || stop, kUsage))
        return;
    const int channel = ScanChannel();
    if (channel == 0)
        return;
    if (init)
        return InitChannel(channel);
    if (start)
        return StartChannel(channel);
    // STOP clears the setup as well as the timer, so the channel needs INIT again before START or
    // MATH(PID ...).
    g_PidChannels[channel] = {};
}

// Needs a channel that has been set up but not one that is running, so a program can also step a
// controller at its own pace.
void PidStep(InterpValue& result)
{
    constexpr std::string_view usage = "Use MATH(PID channel, setpoint, measurement)";
    const int channel = ScanChannel();
    if (channel == 0 || !ExpectCommaOrError(usage))
        return;
    const double setpoint = EvalNumber();
    if (ErrorPending() || !ExpectCommaOrError(usage))
        return;
    const double measurement = EvalNumber();
    if (ErrorPending() || !CheckSetUp(channel))
        return;
    const ArrayRef& array = g_PidChannels[channel].parameters;
    double p[common::kPidElements];
    for (int k = 0; k < common::kPidElements; ++k)
        p[k] = array.NumberAt(k);
    if (ErrorPending())
        return;
    common::PidController controller{p[0], p[1], p[2], p[3],  p[4],  p[5],  p[6],
                                     p[7], p[8], p[9], p[10], p[11], p[12], p[13]};
    const double output = common::PIDController_Update(controller, setpoint, measurement);
    const double state[] = {controller.integrator, controller.previous_error, controller.differentiator,
                            controller.previous_measurement, controller.output};
    // Elements 0 to 8 are settings and stay untouched; 9 to 13 carry the state to the next step,
    // so this order must match the last five initialisers of the controller above.
    for (int k = 0; k < 5 && !ErrorPending(); ++k)
        array.SetNumber(9 + k, state[k]);
    SetValueFloat(result, output);
}

} // namespace host
