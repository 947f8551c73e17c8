// The I2S output: a state machine of PIO 2 shifts stereo frames out, bit and word clock from side-set and data from
// OUT, while the audio slice's wrap interrupt keeps its FIFO fed.
#include <array>

#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/sim/chip/audio_taps.h"
#include "firmware/sim/sdk/clocks.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/sim/sdk/pio.h"
#include "firmware/sim/sdk/pwm.h"
#include "firmware/sound/output_path.h"
#include "firmware/sound/player.h"
#include "firmware/sound/vs1053.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

// Loaded from instruction 0 on; the wrap set in start_i2s relies on the length of eight.
constexpr std::array<uint16_t, 8> i2s_program = {0xE03E, 0x8880, 0x6001, 0x0842, 0xF03E, 0x9880, 0x7001, 0x1846};
constexpr uint32_t kJoinTx = 0x40000000;
constexpr double kBitClockHz = 5'644'800; // 128 clocks for each 44.1 kHz stereo frame
constexpr uint32_t kHighGpioBase = 16;

constinit int pioi2s = kI2sPio;
constinit unsigned i2ssm = kI2sMachine;

void start_i2s(int pio, unsigned sm)
{
    if (!Option.audio_i2s_bclk)
        return;
    pioi2s = pio;
    i2ssm = sm;
    const unsigned clock = GpioOf(Option.audio_i2s_bclk);
    const unsigned data = GpioOf(Option.audio_i2s_data);
    PioRegisters& block = pio_hw(pio);
    // A PIO block reaches 32 neighbouring GPIOs. The word clock sits at clock + 1, so a bit clock
    // on 31 already needs the higher window.
    if (clock > 30 || data >= 32)
        block.gpiobase = kHighGpioBase;
    const unsigned base = block.gpiobase & kHighGpioBase;
    constexpr unsigned offset = 0;
    for (unsigned i = 0; i < i2s_program.size(); ++i)
        block.instr_mem[offset + i] = i2s_program[i];

    for (const unsigned gpio : {data, clock, clock + 1}) {
        gpio_set_input_enabled(gpio, true);
        gpio_set_function(gpio, static_cast<GpioFunction>(static_cast<int>(GpioFunction::Pio0) + pio));
        ExtCfg(PINMAP[gpio], kReservedAtBoot);
    }
    PioRegisters::Machine& machine = block.sm[sm];
    // Wraps from instruction 7 back to 0, so the program repeats without a jump.
    machine.execctrl = (offset + 7) << 12 | offset << 7;
    machine.shiftctrl = kJoinTx;
    // Two side-set pins starting at the bit clock and one OUT pin for data, counted from the
    // window's base: data on GPIO 34 with base 16 is entered as 18.
    machine.pinctrl = 2u << 29 | (clock - base) << 10 | 1u << 20 | (data - base);
    // At 252 MHz the divider is 44.64, stored as 44 and 164/256.
    const double divider = clock_get_hz(clk_sys) / kBitClockHz;
    const auto whole = static_cast<uint32_t>(divider);
    const uint32_t fraction = whole ? static_cast<uint32_t>((divider - whole) * 256) & 0xFF : 0;
    machine.clkdiv = whole << 16 | fraction << 8;
    I2sTxClear();
    pio_sm_set_enabled(pio, sm, true);

    // Set first, because the calls below act on AUDIO_SLICE.
    AUDIO_SLICE = Option.AUDIO_SLICE;
    // CPU_Speed is in kHz, so this is one wrap for each 44.1 kHz frame: 252,000 gives 5,713.
    AUDIO_WRAP = static_cast<uint16_t>(Option.CPU_Speed * 10 / 441 - 1);
    pwm_set_wrap(AUDIO_SLICE, AUDIO_WRAP);
    EnableAudioInterrupt(true);
    irq_set_exclusive_handler(PWM_IRQ_WRAP_0, on_pwm_wrap);
    // The interrupt is let through only once its handler is installed, and the slice starts last.
    irq_set_enabled(PWM_IRQ_WRAP_0, true);
    pwm_set_enabled(AUDIO_SLICE, true);
}

} // namespace

void StartI2sAudio()
{
    start_i2s(kI2sPio, kI2sMachine);
}

} // namespace fw
