// The ADC statement of the host interpreter: sampling the analogue pins, whose voltages come from their sliders.
#include "host/interpreter/hardware/pins/adc.h"

#include "common/sensors/spi_adc.h"

#include "host/devices/models/board.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/integers.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/core/variables/scopes.h"
#include "host/interpreter/hardware/pins/pin_argument.h"
#include "platform/clock.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace host {
namespace {

constexpr int kMostChannels = 4;
constexpr double kMostSamplesPerSecond = 2083333;
// A low and a high for each of the four channels.
constexpr int kMostStartNumbers = 8;
// Eight one-byte samples fill one 64-bit integer element.
constexpr int kSamplesPerRunElement = 8;
constexpr double kByteFullScale = 255;

// The default values describe a closed ADC, so ResetAdcChannels closes it by assigning {}. In the
// two due times, 0 means that nothing is due.
struct AdcState {
    bool open = false;
    double frequency = 0;
    int channels = 0;
    std::string routine;
    // Set only for a pin that ADC OPEN itself switched from Off; one that was already an analogue
    // input stays so when the ADC closes.
    std::array<bool, kMostChannels> owns_pin{};
    // When the interrupt of an ADC START is due; set only if ADC OPEN named a routine.
    int64_t start_done_ms = 0;
    // Names, not pointers: FillRunArray looks the array up at each fill and does nothing if it no
    // longer exists.
    std::array<std::string, 2> run_arrays;
    int run_fill = 0;
    int64_t run_period_ms = 0;
    int64_t run_next_ms = 0;
};
AdcState g_adc;
InterruptFlag g_adc_interrupt;

int ChannelPin(int channel)
{
    return GetFirstAdcPin() + channel;
}

double ChannelVolts(int channel)
{
    return g_PinState[ChannelPin(channel)].volts;
}

bool RequireOpen()
{
    return Require(g_adc.open, "ADC is not open (ADC OPEN first)");
}

// How long the samples take at the frequency. A time too long for the clock to count is as good as for ever.
int64_t SamplingMs(double samples)
{
    // 1000 samples at 48000 a second take 20.83 ms, rounded up to 21. The cap keeps the double
    // within int64_t, where a larger one would be undefined to convert, and leaves room to add the
    // clock's time. IsFrequencyInRange has made sure that the frequency is above 0.
    constexpr double kLongestSamplingMs = 0x1p62;
    return static_cast<int64_t>(std::ceil(std::min(samples / g_adc.frequency * 1000, kLongestSamplingMs)));
}

bool IsFrequencyInRange(double frequency, int channels)
{
    // The channels share the limit: 500000 on 4 channels makes 2000000 and passes, 600000 on 4
    // makes 2400000 and does not.
    return frequency > 0 && frequency * channels <= kMostSamplesPerSecond;
}

// name() at the scan position, as the key of an array; empty, with nothing read, when there is none.
std::string ScanArrayName()
{
    const size_t start = g_StatementText.position;
    const std::string name = ScanName();
    if (!name.empty() && AcceptText("(") && AcceptText(")"))
        return name + "()";
    g_StatementText.position = start;
    return {};
}

Variable* FindArray(const std::string& key)
{
    Variable* array = FindVariable(key);
    return array && array->IsArray() ? array : nullptr;
}

void FillAdcStartArray(const std::string& key, int channel, double low, double high, bool scaled)
{
    Variable* array = FindArray(key);
    if (!array)
        return;
    // The voltage is read once and goes into each element. Scaling maps 0 V to low and the supply
    // voltage to high: half the supply with 0 and 100 gives 50.
    double volts = ChannelVolts(channel);
    if (scaled)
        volts = (high - low) * volts / kSupplyVolts + low;
    const ArrayShape& shape = array->Shape();
    for (int64_t k = 0; k < shape.Count(); ++k) {
        SimVar& element = array->array.Touch(shape.IndexOf(k));
        element.exists = true;
        element.number = volts;
    }
}

// Eight samples to an element, one byte each, the channels in turn.
void FillRunArray(const std::string& key)
{
    Variable* array = FindArray(key);
    if (!array)
        return;
    int channel = 0;
    const ArrayShape& shape = array->Shape();
    for (int64_t k = 0; k < shape.Count(); ++k) {
        uint64_t samples = 0;
        for (int sample = 0; sample < kSamplesPerRunElement; ++sample) {
            // Half the supply gives 127.5, which rounds to 128. The limit of 255 keeps a voltage
            // above the supply from spilling into the next sample's byte.
            const auto byte =
                std::min<int64_t>(255, RoundHalfAway(ChannelVolts(channel) / kSupplyVolts * kByteFullScale));
            samples |= static_cast<uint64_t>(byte) << (8 * sample);
            // The channel carries on from one element to the next: with 3 channels the first
            // element holds 0, 1, 2, 0, 1, 2, 0, 1 from its lowest byte up, and the second starts
            // with 2.
            channel = (channel + 1) % g_adc.channels;
        }
        SimVar& element = array->array.Touch(shape.IndexOf(k));
        element.exists = true;
        element.integer = static_cast<int64_t>(samples);
    }
}

void RaiseAdcInterrupt()
{
    if (!g_adc.routine.empty()) {
        g_adc_interrupt.routine = g_adc.routine;
        g_adc_interrupt.pending = true;
    }
}

void ServiceAdc(int64_t now)
{
    if (g_adc.start_done_ms != 0 && now >= g_adc.start_done_ms) {
        // Cleared so that one ADC START raises one interrupt and not another at each later call.
        g_adc.start_done_ms = 0;
        RaiseAdcInterrupt();
    }
    if (g_adc.run_next_ms != 0 && now >= g_adc.run_next_ms) {
        FillRunArray(g_adc.run_arrays[g_adc.run_fill == 2 ? 1 : 0]);
        g_adc.run_fill = g_adc.run_fill == 1 ? 2 : 1;
        RaiseAdcInterrupt();
        // Counted from now and not from the time that was due, so a late call leads to one fill,
        // not to a burst that catches up.
        g_adc.run_next_ms = now + g_adc.run_period_ms;
    }
}

const BackgroundService kService{ServiceOrder::Adc, ServiceAdc};
const InterruptSource kInterrupt{InterruptPriority::Adc, g_adc_interrupt};
const RunReset kReset{ResetAdcChannels, ResetTime::RunStart};

// ADC OPEN freq, channels [, routine]
void AdcOpen()
{
    const double frequency = EvalNumber();
    if (!ExpectText(",", "Use ADC OPEN freq, channels [, interrupt]"))
        return;
    const int64_t channels = EvalInteger();
    std::string routine;
    if (AcceptText(",")) {
        routine = ScanName();
        if (!Require(!routine.empty() && IsSubOrLabel(routine), "ADC OPEN: no SUB or label called " + routine))
            return;
    }
    if (!ExpectStatementEnd() || !Require(channels >= 1 && channels <= kMostChannels, "ADC OPEN: 1 to 4 channels") ||
        !Require(IsFrequencyInRange(frequency, static_cast<int>(channels)), "ADC OPEN: frequency out of range"))
        return;
    // Opening again closes the earlier ADC first, which stops its ADC RUN and returns the pins it
    // owned to Off for the loop below. This waits until the arguments have parsed, so a syntax
    // error leaves the earlier ADC open.
    ResetAdcChannels();
    if (g_Board.name.starts_with("NetwrenRP2040") &&
        !Require(channels < kMostChannels, "4 is invalid (valid is 1 to 3)"))
        return;
    for (int channel = 0; channel < channels; ++channel) {
        PinState& pin = g_PinState[ChannelPin(channel)];
        // A pin that is already an analogue input is used without being owned; any other use
        // refuses the statement. Ownership is noted pin by pin, so pins taken before a refusal are
        // handed back by the next ResetAdcChannels.
        if (pin.mode == PinMode::Off) {
            pin.mode = PinMode::AnalogIn;
            g_adc.owns_pin[channel] = true;
        } else if (pin.mode != PinMode::AnalogIn) {
            UpdatePinDisplay();
            return SetInterpreterError("ADC OPEN: " + GpText(ChannelPin(channel)) + " is already in use");
        }
    }
    g_adc.open = true;
    g_adc.frequency = frequency;
    g_adc.channels = static_cast<int>(channels);
    g_adc.routine = routine;
    g_AdcSampleRate = frequency;
    UpdatePinDisplay();
}

// ADC FREQUENCY freq
void AdcFrequency()
{
    const double frequency = EvalNumber();
    // RequireOpen must come before the range test: on a closed ADC channels is 0, and the product
    // would pass. An ADC START or RUN in progress keeps its times, which were worked out when it
    // began.
    if (ExpectStatementEnd() && RequireOpen() &&
        Require(IsFrequencyInRange(frequency, g_adc.channels), "ADC FREQUENCY: out of range"))
        g_adc.frequency = g_AdcSampleRate = frequency;
}

void AdcClose()
{
    if (!ExpectStatementEnd())
        return;
    ResetAdcChannels();
    UpdatePinDisplay();
}

// ADC START array() [, array() ...] [, low, high ...]
void AdcStart()
{
    if (!RequireOpen())
        return;
    std::vector<std::string> arrays;
    std::vector<double> numbers;
    // Stays -1 until the first array sets the size that the others must match.
    int64_t elements = -1;
    do {
        // Arrays come first: after a number, or after four arrays, whatever follows is read as a
        // number.
        const std::string key = arrays.size() < kMostChannels && numbers.empty() ? ScanArrayName() : "";
        if (key.empty()) {
            numbers.push_back(EvalNumber());
            if (!Require(numbers.size() <= kMostStartNumbers, "ADC START: too many arguments"))
                return;
            // In a do-while loop this goes on to the condition, so the comma is still read.
            continue;
        }
        const Variable* array = FindArray(key);
        if (!Require(array && !array->value.IsString() && !array->value.IsInteger(),
                     "ADC START: the arrays must be floating point"))
            return;
        if (!Require(elements < 0 || elements == array->Shape().Count(), "ADC START: the arrays must be the same size"))
            return;
        elements = array->Shape().Count();
        arrays.push_back(key);
    } while (!ErrorPending() && AcceptText(","));
    if (!ExpectStatementEnd() ||
        !Require(std::ssize(arrays) == g_adc.channels,
                 "ADC START needs one array for each of the " + std::to_string(g_adc.channels) + " channel(s)"))
        return;
    for (size_t index = 0; index < arrays.size(); ++index) {
        // The numbers pair up in the order of the arrays: 0 and 1 for the first, 2 and 3 for the
        // second. An array without a full pair gets plain volts, so with three numbers the second
        // array is not scaled.
        const size_t low = 2 * index;
        const bool scaled = low + 1 < numbers.size();
        FillAdcStartArray(arrays[index], static_cast<int>(index), scaled ? numbers[low] : 0,
                          scaled ? numbers[low + 1] : 0, scaled);
    }
    // The arrays are already filled and only the time is still to pass. With a routine the
    // statement returns at once and ServiceAdc raises the interrupt later; without one the program
    // sleeps, though not at the command prompt.
    const int64_t sampling_ms = SamplingMs(static_cast<double>(g_adc.channels * elements));
    if (!g_adc.routine.empty())
        g_adc.start_done_ms = platform::ElapsedMilliseconds() + sampling_ms;
    else if (sampling_ms >= 1 && !g_AtCommandPrompt)
        SleepRun(sampling_ms);
}

// ADC RUN array1%(), array2%()
void AdcRun()
{
    if (!RequireOpen())
        return;
    std::array<std::string, 2> keys;
    for (int index = 0; index < 2; ++index) {
        if (index == 1 && !ExpectText(",", "Use ADC RUN array1%(), array2%()"))
            return;
        keys[index] = ScanArrayName();
        const Variable* array = keys[index].empty() ? nullptr : FindArray(keys[index]);
        if (!Require(array && array->value.IsInteger(), "ADC RUN: the arrays must be integer arrays"))
            return;
    }
    if (!ExpectStatementEnd())
        return;
    // Cannot be null, since the loop has just found both arrays.
    const int64_t elements = FindArray(keys[0])->Shape().Count();
    g_adc.run_arrays = keys;
    g_adc.run_fill = 0;
    // 100 elements hold 800 samples, which take 100 ms at 8000 a second. The minimum of 1 ms puts
    // the next fill later than the present one even for a tiny array.
    g_adc.run_period_ms = std::max<int64_t>(1, SamplingMs(static_cast<double>(elements * kSamplesPerRunElement)));
    g_adc.run_next_ms = platform::ElapsedMilliseconds() + g_adc.run_period_ms;
}

} // namespace

void StmtAdc()
{
    static constexpr Subcommand kForms[] = {
        {"OPEN", AdcOpen}, {"FREQUENCY", AdcFrequency}, {"CLOSE", AdcClose}, {"START", AdcStart}, {"RUN", AdcRun}};
    if (!TrySubcommand(kForms))
        SetInterpreterError("Expected ADC OPEN, START, RUN, FREQUENCY or CLOSE");
}

void ResetAdcChannels()
{
    // A pin is turned off only if it is owned and still an analogue input, so one given another
    // mode since then keeps it. The loop reads owns_pin and must run before g_adc is cleared.
    for (int channel = 0; channel < kMostChannels; ++channel) {
        if (g_adc.owns_pin[channel] && g_PinState[ChannelPin(channel)].mode == PinMode::AnalogIn)
            g_PinState[ChannelPin(channel)].mode = PinMode::Off;
    }
    g_adc = {};
    // The flag lives outside g_adc, so it has to be dropped separately, or an interrupt could
    // outlast the ADC that raised it.
    g_adc_interrupt.pending = false;
    g_AdcSampleRate = 0;
}

int SimAdcChannelValue(int channel)
{
    return common::SpiAdcReading(channel, platform::ElapsedMilliseconds());
}

int GetLastAdcRunBuffer()
{
    return g_adc.run_fill;
}

} // namespace host
