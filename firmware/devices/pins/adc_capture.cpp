// ADC: up to four analogue channels sampled at a fixed rate into arrays, through the converter's round robin and DMA.
//
// ADC START captures one block of raw samples, interleaved channel by channel, and converts it into float arrays.
// ADC RUN streams 8-bit samples into two integer arrays in turn: a control channel re-arms the data channel with the
// next buffer each time it finishes.
#include "firmware/devices/pins/adc_capture.h"

#include <algorithm>
#include <array>

#include "firmware/devices/pins/analogue.h"
#include "firmware/devices/pins/external_io.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/interpreter/array_arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/lent_storage.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/runtime/memory.h"
#include "firmware/sim/sdk/adc.h"
#include "firmware/sim/sdk/dma.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/interrupts/interrupts.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

constexpr int kMaxChannels = ForChip(4, 3);
constexpr unsigned ADC_dma_chan = 2;
constexpr unsigned ADC_dma_chan2 = 3;
constexpr unsigned kAdcDreq = ForChip(48u, 36u);
constexpr unsigned kUnpaced = 0x3F;
constexpr uint32_t kRoundRobin[] = {0, 1, 3, 7, 15};

int ADCopen = 0;
float frequency = 0;
InterruptRoutine ADCInterrupt = nullptr;
std::array<double, 4> ADCbottom{};
std::array<double, 4> ADCscale{};
std::array<double*, 4> afloat{}; // the START arrays
int ADCmax = 0;                  // samples a channel; bytes a buffer under RUN
uint16_t* ADCbuffer = nullptr;
// The DMA channels copy these, so they are 32-bit cells of the firmware's data.
uint32_t adcint1 = 0;
uint32_t adcint2 = 0;
uint32_t adcint = 0; // the buffer that the chain loads next
volatile bool run_signalled = false;

// The pin of channel n.
int AdcPin(int channel)
{
    return codemap(AdcFirstGpio() + channel);
}

float HalfCpuHz()
{
    return static_cast<float>(Option.CPU_Speed) * 500.0f;
}

// The total rate of `channels` at `rate` each, after the limits.
float TotalRate(double rate, int channels)
{
    const float total = static_cast<float>(rate) * static_cast<float>(channels);
    if (total < HalfCpuHz() / 65536 / 96 || total > HalfCpuHz() / 96)
        error("Invalid frequency");
    return total;
}

void RequireOpen(const char* message)
{
    if (ADCopen == 0)
        error(message);
}

void StopStreams()
{
    irq_set_enabled(DMA_IRQ_1, false);
    hw_clear_bits(dma_hw().irq[1].inte, 1u << ADC_dma_chan);
    adc_run(false);
    dma_channel_abort(ADC_dma_chan);
    dma_channel_abort(ADC_dma_chan2);
}

void ReleaseBuffer()
{
    FreeMemorySafe(&ADCbuffer);
}

// Round robin over the open channels from the first, FIFO on with DMA requests.
void PrepareConverter(bool eight_bits)
{
    adc_init();
    adc_select_input(PinRow(AdcPin(0)).adc_channel);
    adc_set_round_robin(kRoundRobin[ADCopen] << PinRow(AdcPin(0)).adc_channel);
    adc_hw().fcs =
        AdcRegisters::kFifoEnable | AdcRegisters::kFifoDreqEnable | (eight_bits ? AdcRegisters::kFifoShift : 0);
    SetADCFreq(frequency);
}

void FinishConverter()
{
    adc_run(false);
    adc_init();
    last_adc = kNoPin;
}

// The raw block into the arrays: sample k of channel l is word k x channels + l.
void ConvertBlock()
{
    for (int k = 0; k < ADCmax; ++k) {
        for (int l = 0; l < ADCopen; ++l)
            afloat[l][k] = ADCbuffer[k * ADCopen + l] * ADCscale[l] + ADCbottom[l];
    }
    ReleaseBuffer();
    FinishConverter();
}

// ADC OPEN rate, channels [, interrupt]
void AdcOpen(Text text)
{
    if (ADCopen)
        StandardError(Err::AlreadyOpen);
    const Arguments args(text, 3);
    if (args.items() != 3 && args.items() != 5)
        SyntaxError();
    const auto channels = static_cast<int>(args.Int(1, 1, kMaxChannels));
    const float total = TotalRate(args.Number(0), channels);
    // Every pin is checked before any changes, so that a refusal leaves nothing reserved.
    for (int channel = 0; channel < channels; ++channel) {
        const int pin = AdcPin(channel);
        if (!PinIs(pin, PinMode::Off) && !PinIs(pin, PinMode::AnalogueIn))
            StandardError(Err::PinNotOffOrAdc, PinRow(pin).name);
    }
    InterruptRoutine routine = args.Has(2) ? GetIntAddress(args[2]) : nullptr;
    for (int channel = 0; channel < channels; ++channel) {
        const int pin = AdcPin(channel);
        if (PinIs(pin, PinMode::Off))
            ExtCfg(pin, PinMode::AnalogueIn);
        ExtCfg(pin, kReservedForFunction);
    }
    frequency = total;
    ADCInterrupt = routine;
    if (routine)
        StartPollingInterrupts();
    ADCopen = channels;
}

// ADC FREQUENCY rate
void AdcFrequency(Text text)
{
    RequireOpen("Not open");
    const Arguments args(text, 1, 1);
    frequency = TotalRate(args.Number(0), ADCopen);
}

// ADC START array1 [, array2 [, array3 [, array4 [, min1, max1 [, min2, max2 [, min3, max3 [, min4, max4]]]]]]]
void AdcStart(Text text)
{
    RequireOpen("ADC not open");
    const Arguments args(text, 12);
    if (args.items() == 0)
        StandardError(Err::ArgumentCount);
    static constexpr const char* kNotOpen[] = {"", "Second channel not open", "Third channel not open",
                                               "Fourth channel not open"};
    std::array<FloatArray, 4> arrays{};
    for (int n = 0; n < 4; ++n) {
        if (!args.Has(n)) {
            // Every open channel needs its array: a missing one would be written through no pointer at all.
            if (n < ADCopen)
                StandardError(Err::ArgumentCount);
            continue;
        }
        if (n >= ADCopen)
            error(kNotOpen[n]);
        arrays[n] = parsefloatarray(args[n], {.argument = n + 1, .writable = true});
        if (ADCInterrupt)
            RequireGlobal(arrays[n].bytes);
        if (arrays[n].count != arrays[0].count)
            StandardError(Err::ArraySizeMismatch);
    }
    for (int l = 0; l < 4; ++l) {
        ADCbottom[l] = 0;
        ADCscale[l] = VCC / kAdcFullScale;
        if (args.size() > 5 + 2 * l) {
            const double minimum = args.Number(4 + 2 * l);
            const double maximum = args.Number(5 + 2 * l);
            ADCbottom[l] = minimum;
            ADCscale[l] = (maximum - minimum) / kAdcFullScale;
        }
    }
    ADCmax = arrays[0].count;
    for (int l = 0; l < ADCopen; ++l)
        afloat[l] = arrays[l].data();

    const int samples = ADCmax * ADCopen;
    ADCbuffer = static_cast<uint16_t*>(GetMemory(samples * static_cast<int64_t>(sizeof(uint16_t))));
    PrepareConverter(false);
    const uint32_t control = DmaChannel::kEnable | 1u << DmaChannel::kDataSizeShift | DmaChannel::kIncrementWrite |
                             kAdcDreq << DmaChannel::kPacingShift | ADC_dma_chan << DmaChannel::kChainToShift |
                             DmaChannel::kIrqQuiet;
    dma_channel_configure(ADC_dma_chan, control, AddressOf(ADCbuffer), AddressOf(&adc_hw().fifo),
                          static_cast<uint32_t>(samples), true);
    adc_run(true);
    if (ADCInterrupt) {
        dmarunning = true;
        StartPollingInterrupts();
        return;
    }
    while (dma_channel_is_busy(ADC_dma_chan))
        tight_loop_contents();
    ConvertBlock();
}

void ADCint()
{
    hw_clear_bits(dma_hw().irq[1].ints, 1u << ADC_dma_chan);
    hw_clear_bits(dma_hw().intr, 1u << ADC_dma_chan);
    adcint = adcint == adcint1 ? adcint2 : adcint1;
    ADCDualBuffering = true;
    if (ADCInterrupt) {
        run_signalled = true;
        IntSignal();
    }
}

// ADC RUN array1%(), array2%()
void AdcRun(Text text)
{
    RequireOpen("ADC not open");
    const Arguments args(text, 2);
    if (args.size() != 2 || !args.Has(0) || !args.Has(1))
        StandardError(Err::ArgumentCount);
    const IntegerArray first = parseintegerarray(args[0], {.argument = 1, .writable = true});
    const IntegerArray second = parseintegerarray(args[1], {.argument = 2, .writable = true});
    RequireGlobal(first.bytes);
    RequireGlobal(second.bytes);
    if (first.count != second.count)
        error("Array size mismatch %,%", first.count, second.count);
    ADCmax = first.count * 8;

    StopStreams();
    PrepareConverter(true);
    adcint1 = AddressOf(first.bytes);
    adcint2 = AddressOf(second.bytes);
    const uint32_t data = DmaChannel::kEnable | DmaChannel::kIncrementWrite | kAdcDreq << DmaChannel::kPacingShift |
                          ADC_dma_chan2 << DmaChannel::kChainToShift;
    dma_channel_configure(ADC_dma_chan, data, adcint1, AddressOf(&adc_hw().fifo), static_cast<uint32_t>(ADCmax), false);
    const uint32_t rearm = DmaChannel::kEnable | 2u << DmaChannel::kDataSizeShift |
                           kUnpaced << DmaChannel::kPacingShift | ADC_dma_chan << DmaChannel::kChainToShift |
                           DmaChannel::kIrqQuiet;
    dma_channel_configure(ADC_dma_chan2, rearm, AddressOf(&dma_hw().ch[ADC_dma_chan].al2_write_addr_trig),
                          AddressOf(&adcint), 1, false);
    hw_set_bits(dma_hw().irq[1].inte, 1u << ADC_dma_chan);
    irq_set_exclusive_handler(DMA_IRQ_1, ADCint);
    irq_set_enabled(DMA_IRQ_1, true);
    ADCDualBuffering = false;
    run_signalled = false;
    // The first pass fills array 1; the chain loads whatever adcint names when that pass ends.
    adcint = adcint1;
    qln_dma_store(dma_hw().multi_channel_trigger, 1u << ADC_dma_chan2);
    adcint = adcint2;
    adc_run(true);
}

void CloseCapture()
{
    StopStreams();
    ReleaseBuffer();
    for (int channel = 0; channel < ADCopen; ++channel)
        ExtCfg(AdcPin(channel), PinMode::Off);
    ADCopen = 0;
    ADCInterrupt = nullptr;
    adcint = adcint1 = adcint2 = 0;
    afloat.fill(nullptr);
    dmarunning = false;
    ADCDualBuffering = false;
    run_signalled = false;
    adc_set_round_robin(0);
    SetADCFreq(kDefaultAdcRate);
    FinishConverter();
}

// ADC CLOSE
void AdcClose(Text text)
{
    checkend(text);
    RequireOpen("Not open");
    CloseCapture();
}

// The channels stop before the pins go off and the heap that they write is wiped.
void ForgetCapture()
{
    StopStreams();
    ADCbuffer = nullptr;
    ADCopen = 0;
    ADCInterrupt = nullptr;
    adcint = adcint1 = adcint2 = 0;
    run_signalled = false;
}

const IoResetStep kReset{IoResetStage::Interrupts, ForgetCapture};

// START with a routine converts into its arrays once the samples are in, and RUN's arrays take samples until CLOSE.
const StorageUser kStorage{StorageUserKind::AdcCapture, [](const StorageRange& range, const char*& user) {
    const bool converting = dmarunning && ADCInterrupt;
    const bool into_start = converting && std::ranges::any_of(afloat, [&](const double* a) { return range.Holds(a); });
    if (into_start || (adcint1 && (range.Holds(PointerTo(adcint1)) || range.Holds(PointerTo(adcint2)))))
        user = "ADC";
}};

constexpr Subcommand kForms[] = {
    {"OPEN", AdcOpen}, {"FREQUENCY", AdcFrequency}, {"START", AdcStart}, {"RUN", AdcRun}, {"CLOSE", AdcClose},
};

} // namespace

void cmd_adc()
{
    DispatchSubcommand(cmdline, kForms);
}

InterruptRoutine AdcInterruptDue()
{
    if (dmarunning && ADCbuffer && !dma_channel_is_busy(ADC_dma_chan)) {
        ConvertBlock();
        dmarunning = false;
        return ADCInterrupt;
    }
    if (run_signalled && ADCInterrupt) {
        run_signalled = false;
        return ADCInterrupt;
    }
    return nullptr;
}

bool AdcInterruptPolled()
{
    return dmarunning && ADCInterrupt != nullptr;
}

int AdcBufferInUse()
{
    if (!ADCopen || adcint1 == 0)
        return 0;
    return adcint == adcint2 ? 1 : 2;
}

void AbortAdcDma()
{
    StopStreams();
}

} // namespace fw
