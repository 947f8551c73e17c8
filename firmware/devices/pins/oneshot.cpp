// ONESHOT: an edge on one pin starts a timed pulse on another, without the program's help.
#include "firmware/devices/pins/external_io.h"
#include "firmware/devices/pins/pin_edges.h"
#include "firmware/devices/pins/pin_io.h"
#include "firmware/devices/pins/pin_modes.h"
#include "firmware/interpreter/basic.h"
#include "firmware/sim/sdk/alarm.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/sim/sdk/time.h"

namespace fw {
namespace {

// A full run goes through Prepulse, Pulse and Quiescent and back to Idle. Prepulse and Quiescent
// are skipped when their times are 0.
enum class Phase { Idle, Prepulse, Pulse, Quiescent };

struct OneShot {
    int trigger_pin = 0; // 0 while there is no one-shot
    int output_pin = 0;
    uint32_t edge = GPIO_IRQ_EDGE_RISE;
    int64_t prepulse_us = 0;
    int64_t pulse_us = 0;
    int64_t quiescent_us = 0;
    bool retriggerable = false;
    // The output's level outside the pulse; the pulse is its opposite.
    bool idle_level = false;

    // These belong to interrupt work while the trigger is enabled.
    Phase phase = Phase::Idle;
    AlarmId alarm = -1;
};

constinit OneShot oneshot;

int64_t oneshot_alarm_handler(AlarmId id, void*);

// Every phase but Idle ends with an alarm. Without one to be had, the one-shot gives up and waits for the next trigger.
void Enter(Phase phase, int64_t duration_us = 0)
{
    AlarmPool* pool = alarm_pool_get_default();
    // The old alarm goes first, so that at most one is pending for the one-shot.
    alarm_pool_cancel_alarm(pool, oneshot.alarm);
    oneshot.alarm = phase == Phase::Idle ? -1
                                         : alarm_pool_add_alarm_at(pool, time_us_64() + duration_us,
                                                                   oneshot_alarm_handler, nullptr, true);
    // A negative id means that no alarm was granted. Staying in Pulse then would hold the output
    // at its active level with nothing to end it.
    oneshot.phase = oneshot.alarm < 0 ? Phase::Idle : phase;
    // The comparison inverts the level during the pulse only: with a high idle level the output is
    // low in Pulse and high in the other phases.
    gpio_put(GpioOf(oneshot.output_pin), oneshot.idle_level != (oneshot.phase == Phase::Pulse));
}

int64_t oneshot_alarm_handler(AlarmId id, void*)
{
    // An alarm that has since been replaced must not advance the phase that its successor is
    // timing.
    if (id != oneshot.alarm)
        return 0;
    if (oneshot.phase == Phase::Prepulse)
        Enter(Phase::Pulse, oneshot.pulse_us);
    else if (oneshot.phase == Phase::Pulse && oneshot.quiescent_us > 0)
        Enter(Phase::Quiescent, oneshot.quiescent_us);
    else
        Enter(Phase::Idle);
    // Returning 0 tells the alarm pool not to repeat this alarm; Enter has already set the next
    // one.
    return 0;
}

void Trigger(const GpioEdge& edge)
{
    if (edge.gpio != GpioOf(oneshot.trigger_pin) || !(edge.events & oneshot.edge))
        return;
    // Without R, edges are ignored until the quiescent time is over. With R, an edge in Prepulse
    // or Quiescent starts the sequence again.
    if (oneshot.phase != Phase::Idle && !oneshot.retriggerable)
        return;
    // A trigger during the pulse stretches it.
    if (oneshot.phase != Phase::Pulse && oneshot.prepulse_us > 0)
        Enter(Phase::Prepulse, oneshot.prepulse_us);
    else
        Enter(Phase::Pulse, oneshot.pulse_us);
}

void oneshot_disable()
{
    if (oneshot.trigger_pin == 0)
        return;
    // Neither an edge nor an alarm may run while the one-shot is taken apart. Enter comes before
    // the record is cleared because it still needs the output pin, the idle level and the alarm
    // id.
    const uint32_t status = save_and_disable_interrupts();
    DisablePinEdges(EdgeUser::OneShot);
    Enter(Phase::Idle);
    ReleaseReservation(oneshot.trigger_pin, kReservedForFunction);
    ReleaseReservation(oneshot.output_pin, kReservedForFunction);
    oneshot = {};
    restore_interrupts(status);
}

const EdgeListener kListener{EdgeUser::OneShot, Trigger};
const IoResetStep kReset{IoResetStage::OneShot, oneshot_disable};

// The present one-shot is about to give its pins back.
PinMode AvailableMode(int pin)
{
    // The one-shot's own pins are reserved, so they are judged by their underlying mode. That lets
    // a new ONESHOT reuse them.
    return pin == oneshot.trigger_pin || pin == oneshot.output_pin ? ModeOf(pin) : UsableMode(pin);
}

uint32_t GetEdge(Text text)
{
    static constexpr KeywordValue<uint32_t> kEdges[] = {{"POSITIVE", GPIO_IRQ_EDGE_RISE},
                                                        {"RISING", GPIO_IRQ_EDGE_RISE},
                                                        {"NEGATIVE", GPIO_IRQ_EDGE_FALL},
                                                        {"FALLING", GPIO_IRQ_EDGE_FALL}};
    const auto* row = MatchKeyword(text, kEdges);
    if (!row)
        error("Trigger must be POSITIVE or NEGATIVE");
    return row->value;
}

OneShot GetOneShot(Text text)
{
    // Before a comma, R is a variable that holds the trigger pin.
    const Text after_r = checkstring(text, "R");
    OneShot wanted{.retriggerable = after_r && *after_r != ','};
    const Arguments args(wanted.retriggerable ? after_r : text, 6);
    // The commas count as items: five arguments make 9, and the optional sixth makes 11.
    if (args.items() != 9 && args.items() != 11)
        SyntaxError();

    const int trigger = wanted.trigger_pin = getpinarg(args[0]);
    const int output = wanted.output_pin = getpinarg(args[2]);
    if (trigger == output)
        error("Pins must be different");
    wanted.edge = GetEdge(args[1]);
    if (AvailableMode(trigger) != PinMode::Off && !IsDigitalInput(AvailableMode(trigger)))
        error("Trigger pin %/| is in use", trigger, trigger);
    if (AvailableMode(output) != PinMode::Off && AvailableMode(output) != PinMode::DigitalOut)
        error("Output pin %/| must be OFF or DOUT", output, output);

    wanted.prepulse_us = args.Int(3, 0, INT32_MAX);
    wanted.pulse_us = args.Int(4, 1, INT32_MAX);
    wanted.quiescent_us = args.Int(5, 0, INT32_MAX, 0);
    return wanted;
}

void ClaimPins(const OneShot& wanted)
{
    if (PinIs(wanted.trigger_pin, PinMode::Off))
        ExtCfg(wanted.trigger_pin, PinMode::DigitalIn);
    // The pull holds an undriven line at the level that the edge starts from: low for a rising
    // edge, high for a falling one.
    PinSetBit(wanted.trigger_pin, wanted.edge == GPIO_IRQ_EDGE_RISE ? PinOp::PullDown : PinOp::PullUp);
    if (PinIs(wanted.output_pin, PinMode::Off)) {
        // The level is set before the pin becomes an output, so it starts low without a glitch.
        ExtSet(wanted.output_pin, 0);
        ExtCfg(wanted.output_pin, PinMode::DigitalOut);
    }
    ExtCfg(wanted.trigger_pin, kReservedForFunction);
    ExtCfg(wanted.output_pin, kReservedForFunction);
}

} // namespace

// ONESHOT [R] trigger, POSITIVE | NEGATIVE, output, prepulse, pulse [, quiescent]
// ONESHOT DISABLE
void cmd_oneshot()
{
    if (const Text rest = checkstring(cmdline, "DISABLE")) {
        if (!AtStatementEnd(rest))
            SyntaxError();
        return oneshot_disable();
    }

    // The new statement is parsed and checked in full before the present one-shot is stopped, so
    // an error in it leaves that one running.
    OneShot wanted = GetOneShot(cmdline);
    oneshot_disable();
    ClaimPins(wanted);
    // Read after oneshot_disable has ended any pulse, so this is a resting level. An output that
    // was already high therefore gives low pulses.
    wanted.idle_level = gpio_get_out_level(GpioOf(wanted.output_pin));

    // The handlers must not see a half-copied record, nor an edge before the copy is complete.
    const uint32_t status = save_and_disable_interrupts();
    oneshot = wanted;
    EnablePinEdges(EdgeUser::OneShot, wanted.trigger_pin, wanted.edge);
    restore_interrupts(status);
}

} // namespace fw
