/*
 * Counts edges on input pins and turns the counts into frequencies and periods. Two sources drive
 * the four ordinary counters, the edge interrupt and the 1 ms tick: for FIN the edges add to the
 * count and the tick steps the gate, and for PIN the two swap roles. When a gate closes, the count
 * moves to value, which Measurement scales. The fast counter leaves the edges to a PWM slice, so
 * the processor is interrupted only once in 50,000 of them.
 */
#include "firmware/devices/pins/counting.h"

#include <array>
#include <atomic>

#include "firmware/devices/pins/pin_edges.h"
#include "firmware/devices/pins/pin_io.h"
#include "firmware/devices/pwm/slices.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/sim/sdk/pwm.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

constexpr int kCountingPins = 4;

// FIN counts edges for a number of milliseconds; PIN counts milliseconds for a number of edges; CIN only counts.
struct Counter {
    std::atomic<int64_t> count = 0;
    std::atomic<int64_t> value = 0; // the count when the gate last closed
    // The length of a measurement, in milliseconds for FIN and FFIN and in edges for PIN. For CIN
    // it merely holds the option.
    int gate = 0;
    int gate_left = 0;

    void Start(int length)
    {
        gate = gate_left = length;
        count = value = 0;
    }

    // True when this step closes the gate, which then opens again.
    bool StepGate()
    {
        if (--gate_left > 0)
            return false;
        gate_left = gate;
        return true;
    }

    void Measure()
    {
        if (StepGate())
            value = count.exchange(0);
    }
};

constinit std::array<Counter, kCountingPins> counters;

// FFIN lets a PWM slice count the edges, and counts the slice's wraps.
constexpr int kEdgesPerWrap = 50'000;
constinit Counter fast_counter;
int64_t fast_edges_before_gate = 0;

int CountingPin(int index)
{
    return std::array{Option.INT1pin, Option.INT2pin, Option.INT3pin, Option.INT4pin}[index];
}
EdgeUser UserOf(int index)
{
    return static_cast<EdgeUser>(static_cast<int>(EdgeUser::Counter1) + index);
}

// CIN's option.
enum CounterKind { kRisingPulledDown = 1, kFallingPulledUp, kBoth, kBothPulledDown, kBothPulledUp };

uint32_t EdgesCounted(PinMode mode, int option)
{
    // FIN and PIN count rising edges whatever the option, because there it is a gate length. For
    // CIN, 1 counts rising edges, 2 falling, and 3 to 5 both.
    if (mode != PinMode::Counter || option < kFallingPulledUp)
        return GPIO_IRQ_EDGE_RISE;
    return option == kFallingPulledUp ? GPIO_IRQ_EDGE_FALL : GPIO_IRQ_EDGE_BOTH;
}

void CountEdge(const GpioEdge& edge)
{
    for (int index = 0; index < kCountingPins; ++index) {
        const int pin = CountingPin(index);
        if (GpioOf(pin) != edge.gpio)
            continue;
        // For PIN an edge is a step of the gate, while TickCountingInputs adds the milliseconds.
        if (PinIs(pin, PinMode::Period))
            counters[index].Measure();
        else
            ++counters[index].count;
    }
}

const EdgeListener kListener{EdgeUser::Counter1, CountEdge};

void on_pwm_wrap_1()
{
    pwm_clear_irq(kFastCounterSlice);
    ++fast_counter.count;
}

void TickFastCounter()
{
    if (!PinIs(kFastCounterPin, PinMode::FastFrequency) || !fast_counter.StepGate())
        return;
    // The slice is never reset between gates, so each result is a difference of running totals.
    // With 3 wraps and 1,200 in the slice the total is 151,200; if it was 100,000 at the last
    // gate, value becomes 51,200.
    const int64_t edges = fast_counter.count * kEdgesPerWrap + pwm_get_counter(kFastCounterSlice);
    fast_counter.value = edges - fast_edges_before_gate;
    fast_edges_before_gate = edges;
}

void StopFastCounting()
{
    pwm_set_irq_enabled(1, kFastCounterSlice, false);
    StopSlice(kFastCounterSlice);
    hw_clear_bits(pwm_hw().slice[kFastCounterSlice].csr, PwmSlice::kClockModeMask);
}

} // namespace

int CountingPinIndex(int pin)
{
    for (int index = 0; index < kCountingPins; ++index) {
        if (CountingPin(index) == pin)
            return index;
    }
    return -1;
}

// The pin must be one of the four counting pins, since its index is used directly. The counter is
// zeroed before edges are enabled, so the first edge counts from a clean start.
void StartCounting(int pin, PinMode mode, int option)
{
    // The option chooses the pull in all three modes, even where it is a gate time.
    gpio_set_pulls(GpioOf(pin), option == kFallingPulledUp || option == kBothPulledUp,
                   option == kRisingPulledDown || option == kBothPulledDown);
    PinSetBit(pin, PinOp::MakeInput);

    const int index = CountingPinIndex(pin);
    counters[index].Start(option);
    EnablePinEdges(UserOf(index), pin, EdgesCounted(mode, option));
}

void StartFastCounting(int gate_ms)
{
    fast_counter.Start(gate_ms);
    fast_edges_before_gate = 0;

    pwm_hw().slice[kFastCounterSlice].csr = PwmSlice::kCountRisingB;
    pwm_set_counter(kFastCounterSlice, 0);
    pwm_set_both_levels(kFastCounterSlice, 0, 0);
    pwm_set_clkdiv(kFastCounterSlice, 1);
    // The slice counts from 0 up to and including the wrap value, so 49,999 makes one wrap equal
    // 50,000 edges.
    pwm_set_wrap(kFastCounterSlice, kEdgesPerWrap - 1);

    // A wrap left pending from earlier use would otherwise be counted as soon as the interrupt is
    // enabled.
    pwm_clear_irq(kFastCounterSlice);
    irq_set_exclusive_handler(PWM_IRQ_WRAP_1, on_pwm_wrap_1);
    irq_set_enabled(PWM_IRQ_WRAP_1, true);
    pwm_set_irq_enabled(1, kFastCounterSlice, true);
    pwm_set_enabled(kFastCounterSlice, true);
}

void StopCounting(int pin)
{
    if (const int index = CountingPinIndex(pin); index >= 0)
        DisablePinEdges(UserOf(index));
    if (PinIs(pin, PinMode::FastFrequency))
        StopFastCounting();
}

int64_t RawCount(int pin)
{
    const int index = CountingPinIndex(pin);
    if (index < 0)
        return 0;
    return PinIs(pin, PinMode::Counter) ? counters[index].count : counters[index].value;
}

void SetCount(int pin, int64_t count)
{
    if (const int index = CountingPinIndex(pin); index >= 0)
        counters[index].count = count;
}

double Measurement(int pin)
{
    if (PinIs(pin, PinMode::FastFrequency))
        return fast_counter.gate > 0 ? static_cast<double>(fast_counter.value * 1000 / fast_counter.gate) : 0;
    const int index = CountingPinIndex(pin);
    if (index < 0)
        return 0;
    // FIN: 25 edges in a gate of 100 ms give 25 x 1000 / 100 = 250 Hz. PIN: 200 ms over 10 edges
    // give 20 ms.
    const int scale = PinIs(pin, PinMode::Frequency) ? 1000 : 1;
    return static_cast<double>(counters[index].value * scale) / counters[index].gate;
}

void TickCountingInputs()
{
    TickFastCounter();
    for (int index = 0; index < kCountingPins; ++index) {
        if (PinIs(CountingPin(index), PinMode::Period))
            ++counters[index].count;
        else if (PinIs(CountingPin(index), PinMode::Frequency))
            counters[index].Measure();
    }
}

} // namespace fw
