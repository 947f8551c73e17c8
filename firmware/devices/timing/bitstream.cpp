// BITSTREAM: pulse trains of given durations on one pin, or on two at once, with interrupts off.
#include <algorithm>

#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_io.h"
#include "firmware/devices/timing/pin_timing.h"
#include "firmware/devices/timing/tick_wait.h"
#include "firmware/interpreter/array_arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/heap.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/irq.h"

namespace fw {
namespace {

constexpr int kMaxTransitions = 10000;
// Integer arrays are held to a far lower limit than float arrays; Durations picks the limit by the
// array's type, not by the size of the values.
constexpr int64_t kLongestIntegerUs = 67108;
constexpr double kLongestFloatUs = 4294967295.0;

enum class Logic { Toggle = 0, And = 1, Or = 2 };

// A cursor over one list of durations. `next` indexes the element still to be loaded, `remaining`
// holds the ticks left of the current one, and `level` is the logical level that bitstream2 tracks
// itself rather than reading it back from the pin.
struct Channel {
    int pin = 0;
    bool open_collector = false;
    const int64_t* ticks = nullptr;
    int count = 0;
    int next = 0;
    int64_t remaining = 0;
    bool level = false;

    // The last element is still running once `next` has reached `count`, so `remaining` has to be
    // tested as well.
    bool Active() const { return remaining > 0 || next < count; }
    void Load()
    {
        // A duration of 0 becomes 1 tick, since a `remaining` of 0 would make a last element look
        // finished and its edge would be lost. Past the end of the list, 0 is what makes the
        // channel inactive.
        remaining = next < count ? std::max<int64_t>(ticks[next++], 1) : 0;
    }
};

void PreparePin(int pin)
{
    if (!PinIsAnyOf(pin, PinMode::Off, PinMode::DigitalOut))
        error("Pin %/| is not off or an output", pin, pin);
    if (PinIs(pin, PinMode::Off))
        ExtCfg(pin, PinMode::DigitalOut);
}

// An open-collector line floats high on its pull-up with the latch set low.
void MakeOpenCollector(int pin)
{
    PinSetBit(pin, PinOp::PullUp);
    PinSetBit(pin, PinOp::OpenCollectorRelease);
    gpio_put(GpioOf(pin), false);
}

// A push-pull pin is toggled from whatever level it had, so its starting level sets the polarity
// of the train. An open-collector pin is set outright from `level`.
void DriveChannel(const Channel& channel)
{
    if (!channel.open_collector)
        return PinSetBit(channel.pin, PinOp::Toggle);
    PinSetBit(channel.pin, channel.level ? PinOp::OpenCollectorRelease : PinOp::OpenCollectorLow);
}

// Converts the array to ticks before interrupts go off, so that range errors and the allocation
// fall outside the timed section. The result lies in temporary memory.
const int64_t* Durations(Text text, int count, const char* too_small)
{
    const NumberArray values = parsenumberarray(text, {.rank = 1});
    if (values.count < count)
        error(too_small);
    auto* ticks = GetTempArray<int64_t>(count);
    for (int i = 0; i < count; ++i) {
        double us = values.Get(i);
        if (values.is_integer ? (us < 0 || us > kLongestIntegerUs) : (us < 0 || us > kLongestFloatUs))
            error("Number range");
        // The inner cast drops the fraction of a microsecond: 2.9 in a float array counts as 2.
        ticks[i] = TicksForUs(static_cast<double>(static_cast<int64_t>(us)));
    }
    return ticks;
}

// The two channels' elements end in time order; each end flips that channel's level.
void bitstream2(Channel& a, Channel& b, bool same_pin, Logic logic)
{
    a.Load();
    b.Load();
    const auto result = [&] { return logic == Logic::And ? a.level && b.level : a.level || b.level; };
    bool output = result();
    while (a.Active() || b.Active()) {
        // On a tie both flags are true and both channels end in the same pass. With 30 and 10
        // ticks remaining, only the second ends: the wait is 10 and the first keeps 20.
        const bool a_first = a.Active() && (!b.Active() || a.remaining <= b.remaining);
        const bool b_first = b.Active() && (!a.Active() || b.remaining <= a.remaining);
        const int64_t wait = a_first ? a.remaining : b.remaining;
        WaitTicks(wait);
        bool any = false;
        for (auto [channel, ends] : {std::pair{&a, a_first}, std::pair{&b, b_first}}) {
            if (!channel->Active())
                continue;
            channel->remaining -= wait;
            if (!ends)
                continue;
            channel->level = !channel->level;
            channel->Load();
            if (!same_pin)
                DriveChannel(*channel);
            else if (logic == Logic::Toggle)
                PinSetBit(channel->pin, PinOp::Toggle);
            any = true;
        }
        // The combined level is compared only after both channels have been updated. Under And, if
        // one falls at the very tick the other rises, the result stays low and no edge is sent.
        if (same_pin && logic != Logic::Toggle && any && result() != output) {
            output = result();
            if (a.open_collector)
                PinSetBit(a.pin, output ? PinOp::OpenCollectorRelease : PinOp::OpenCollectorLow);
            else
                PinSetBit(a.pin, PinOp::Toggle);
        }
    }
}

void OnePin(const Arguments& args)
{
    const int pin = getpinarg(args[0]);
    const int count = static_cast<int>(args.Int(1, 1, kMaxTransitions));
    const bool open_collector = args.Int(3, 0, 1, 0);
    PreparePin(pin);
    if (open_collector) {
        // Each element flips the level once and the line starts released, so only an even count
        // leaves it released at the end.
        if (count % 2)
            error("Open-collector mode requires even number of transitions");
        MakeOpenCollector(pin);
    }
    const int64_t* ticks = Durations(args[2], count, "Array too small");
    const uint32_t saved = save_and_disable_interrupts();
    if (open_collector) {
        // The level starts true to match the released line, so the first duration passes before
        // the line is first pulled low.
        Channel channel{pin, true, ticks, count, 0, 0, true};
        // With a count of 0 this channel is never active and its null `ticks` is never read, which
        // lets bitstream2 run a single train.
        Channel none;
        bitstream2(channel, none, false, Logic::Toggle);
    } else {
        for (int i = 0; i < count; ++i) {
            // The edge comes before the wait here, so the pin changes at once and the last
            // duration is held after the last edge. In bitstream2 the wait comes first and the
            // edge closes each element.
            PinSetBit(pin, PinOp::Toggle);
            WaitTicks(ticks[i]);
        }
    }
    restore_interrupts(saved);
}

void TwoPins(const Arguments& args)
{
    Channel channels[2];
    const char* const messages[] = {"Open-collector mode requires even number of transitions for pin1",
                                    "Open-collector mode requires even number of transitions for pin2"};
    const char* const too_small[] = {"Array 1 too small", "Array 2 too small"};
    for (int c = 0; c < 2; ++c) {
        Channel& channel = channels[c];
        // The second pin's four arguments begin at index 4, and the logic argument follows them at
        // index 8.
        const int first = 4 * c;
        channel.pin = getpinarg(args[first]);
        channel.count = static_cast<int>(args.Int(first + 1, 1, kMaxTransitions));
        channel.open_collector = args.Int(first + 3, 0, 1, 0);
        if (c == 0 || channel.pin != channels[0].pin)
            PreparePin(channel.pin);
        if (channel.open_collector && channel.count % 2)
            error(messages[c]);
        channel.ticks = Durations(args[first + 2], channel.count, too_small[c]);
        channel.level = channel.open_collector;
    }
    const bool same_pin = channels[0].pin == channels[1].pin;
    const auto logic = static_cast<Logic>(args.Int(8, 0, 2, 0));
    if (logic != Logic::Toggle && !same_pin)
        error("Logic parameter only valid when both pins are the same");
    // The pins become open-collector only after both argument groups and the logic value have
    // passed their checks.
    for (const Channel& channel : channels) {
        if (channel.open_collector)
            MakeOpenCollector(channel.pin);
    }
    const uint32_t saved = save_and_disable_interrupts();
    bitstream2(channels[0], channels[1], same_pin, logic);
    restore_interrupts(saved);
}

} // namespace

// BITSTREAM pin, count, array [, open-collector]
// BITSTREAM pin1, count1, array1, open-collector1, pin2, count2, array2 [, open-collector2 [, logic]]
void DeviceBitstream(Text text)
{
    const Arguments args(text, 17);
    // The item count includes the separators: three arguments make 5 items, nine make 17.
    switch (args.items()) {
    case 5:
    case 7: return OnePin(args);
    case 13:
    case 15:
    case 17: return TwoPins(args);
    default:
        // A wrong count would send nothing, which must not pass for success.
        StandardError(Err::ArgumentCount);
    }
}

void cmd_bitstream()
{
    DeviceBitstream(cmdline);
}

} // namespace fw
