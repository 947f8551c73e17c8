// A stand-in for the firmware's main function, for what no BASIC program can make the simulated chip do. It shows a
// prompt, reads the name of a scenario, runs it and prints what it saw.
#include <bit>
#include <climits>
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "firmware/devices/keyboard/ps2_keyboard.h"
#include "firmware/sim/chip/dma_channels.h"
#include "firmware/sim/chip/qmi.h"
#include "firmware/sim/chip/sio.h"
#include "firmware/sim/chip/systick.h"
#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/runtime/jump.h"
#include "firmware/sim/runtime/memory.h"
#include "firmware/sim/runtime/tick.h"
#include "firmware/sim/sdk/adc.h"
#include "firmware/sim/sdk/alarm.h"
#include "firmware/sim/sdk/clocks.h"
#include "firmware/sim/sdk/dma.h"
#include "firmware/sim/sdk/flash.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/i2c.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/sim/sdk/pio.h"
#include "common/sensors/one_wire.h"
#include "firmware/devices/sensors/one_wire.h"
#include "firmware/sim/sdk/spi.h"
#include "firmware/sim/sdk/system.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/sim/sdk/usb_console.h"
#include "firmware/sound/output_path.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

constexpr uint32_t kFlashOffset = 0x300000;

volatile int calls = 0;
RepeatingTimer timer;

void Print(std::string_view text)
{
    tud_cdc_n_write(0, text.data(), text.size());
}

// Prints the values in hexadecimal, each followed by a space.
void Show(auto... values)
{
    char text[20];
    (Print({text, static_cast<size_t>(std::snprintf(text, sizeof text, "%lX ", static_cast<unsigned long>(values)))}),
     ...);
}

void CountCall()
{
    calls = calls + 1;
}

void WaitForCalls(int count)
{
    while (calls < count)
        tight_loop_contents();
}

void StartTimer(RepeatingTimerCallback callback)
{
    alarm_pool_add_repeating_timer_us(alarm_pool_get_default(), -1000, callback, nullptr, &timer);
}

AlarmId AddAlarm(uint64_t due_us, AlarmCallback callback)
{
    return alarm_pool_add_alarm_at(alarm_pool_get_default(), due_us, callback, nullptr, true);
}

// Through a volatile, so that the compiler cannot reason about the address.
volatile uint8_t& ByteAt(uintptr_t address)
{
    const volatile uintptr_t hidden = address;
    return *PointerTo<volatile uint8_t>(hidden);
}

// ---- Reboots ----

void Dirty()
{
    clock_configure(clk_sys, 0, 0, 0, 0x1234);
    vreg_set_voltage(5);
    gpio_put(3, true);
    ByteAt(kSramBase) = 0x11;
    ByteAt(kPsramCachedBase) = 0x22;
}

void ShowState()
{
    Show(clock_get_hz(clk_sys) == 150'000'000, vreg_get_voltage(), GpioOutputs(), ByteAt(kSramBase),
         ByteAt(kPsramUncachedBase + kPsramPartSize), scb_vtor() == AddressOf(g_fake_vtor_table),
         watchdog_caused_reboot());
}

void SpinWithoutChecks()
{
    Print("spinning");
    for (;;)
        CountCall();
}

void SleepForAnHour()
{
    Print("sleeping");
    sleep_ms(3'600'000);
}

// ---- Faults ----

void ReadBootRom()
{
    uint64_t word = UINT64_MAX;
    asm volatile("movw (%1), %w0" : "+r"(word) : "r"(uintptr_t{0x7FFE}));
    Show(ByteAt(1), word);
}

void Recurse()
{
    volatile char frame[256];
    frame[0] = 1;
    if (frame[0])
        Recurse();
    frame[1] = 0;
}

void FaultInInterruptWork()
{
    StartTimer([](RepeatingTimer*) {
        ByteAt(0x9000) = 1;
        return true;
    });
    WaitForCalls(1);
}

void JumpWithZero()
{
    static qln_jmp_buf buffer;
    const int value = qln_setjmp(buffer);
    if (value == 0)
        qln_longjmp(buffer, 0);
    Show(value);
}

void JumpOutOfInterruptWork()
{
    static qln_jmp_buf buffer;
    if (qln_setjmp(buffer) == 0) {
        StartTimer([](RepeatingTimer*) {
            CountCall();
            if (calls == 1)
                qln_longjmp(buffer, 1);
            return calls < 3;
        });
        WaitForCalls(INT_MAX);
    }
    WaitForCalls(3);
    Show(InInterruptWork());
}

// ---- Interrupts ----

void MaskInterrupts()
{
    StartTimer([](RepeatingTimer*) {
        CountCall();
        return true;
    });
    const uint32_t outer = save_and_disable_interrupts();
    restore_interrupts(save_and_disable_interrupts());
    restore_interrupts(0);
    const int before = calls;
    sleep_ms(5);
    Show(calls - before);
    restore_interrupts(outer);
    WaitForCalls(before + 2);
    Show(cancel_repeating_timer(&timer));
    Show(cancel_repeating_timer(&timer));
}

void FillAlarmPool()
{
    const AlarmCallback never = [](AlarmId, void*) -> int64_t { return 0; };
    int taken = 0;
    while (AddAlarm(UINT64_MAX, never) > 0)
        ++taken;
    Show(taken, alarm_pool_cancel_alarm(alarm_pool_get_default(), 7));
    Show(AddAlarm(UINT64_MAX, never));
}

void RepeatOneShot()
{
    const AlarmId id = AddAlarm(0, [](AlarmId, void*) -> int64_t {
        CountCall();
        return calls == 1 ? 500 : calls == 2 ? -500 : 0;
    });
    WaitForCalls(3);
    Show(alarm_pool_cancel_alarm(alarm_pool_get_default(), id));
}

void FollowATick()
{
    StartTimer([](RepeatingTimer*) {
        FollowTickWith([] { calls = InInterruptWork() ? 1 : 2; }, 200);
        return calls == 0;
    });
    WaitForCalls(1);
    Show(calls);
}

void LatchEdges()
{
    gpio_set_irq_enabled_with_callback(40, GPIO_IRQ_EDGE_RISE, true, [](unsigned, uint32_t) { CountCall(); });
    gpio_set_dir(40, GPIO_OUT);
    // A pulse between two ticks is latched, but never reaches the callback.
    host_irq_disable();
    gpio_put(40, true);
    gpio_put(40, false);
    host_irq_enable();
    sleep_ms(3);
    Show(gpio_get_latched_edges(40), calls);
    gpio_acknowledge_irq(40, GPIO_IRQ_EDGE_BOTH);
    gpio_put(40, true);
    WaitForCalls(1);
    Show(gpio_get_latched_edges(40));
}

// ---- PIO and DMA ----

// The words from line 0 of block 0, and state machine 0 configured to run them with the SHIFTCTRL given.
void LoadMachine(std::initializer_list<uint16_t> words, uint32_t shiftctrl = 0xC0000, uint32_t clkdiv = 0x10000)
{
    int line = 0;
    for (const uint16_t word : words)
        pio_hw(0).instr_mem[line++] = word;
    pio_sm_config config = pio_get_default_sm_config();
    config.shiftctrl = shiftctrl;
    config.clkdiv = clkdiv;
    pio_sm_init(0, 0, 0, &config);
}

void FillJoinedFifo()
{
    LoadMachine({0x0000}, 0xC0000 | 1u << 30);
    for (uint32_t word = 1; word <= 9; ++word)
        qln_pio_put(0, 0, word);
    Show(qln_pio_flevel(0) & 0xF, qln_pio_sync(0).fdebug >> 16 & 1);
}

// SET X, 7 / MOV ISR, X / PUSH: a read of the empty FIFO waits for the word; one that never comes reads as underflow.
void ReadWaitsForTheWord()
{
    LoadMachine({0xE027, 0xA0C1, 0x8020, 0x0003});
    pio_sm_set_enabled(0, 0, true);
    const uint32_t first = qln_pio_get(0, 0);
    const uint32_t second = qln_pio_get(0, 0);
    Show(first, second, qln_pio_sync(0).fdebug >> 8 & 1);
}

// PULL / MOV ISR, ::OSR / PUSH / JMP 0 at 1 MHz, fed and read in turn as fast as the PC goes: each word takes the
// machine 4 us, which a board's interpreter spends between two statements, so every word comes back reversed.
void FeedAndRead()
{
    LoadMachine({0x80A0, 0xA0D7, 0x8020, 0x0000}, 0xC0000, clock_get_hz(clk_sys) / 1'000'000 << 16);
    pio_sm_set_enabled(0, 0, true);
    int wrong = 0;
    for (unsigned i = 0; i < 200; ++i) {
        qln_pio_put(0, 0, 1u << i % 32);
        wrong += qln_pio_get(0, 0) != 1u << (31 - i % 32);
    }
    Show(wrong, qln_pio_sync(0).fdebug >> 8 & 1);
}

// IRQ WAIT 0, then push 1: the machine waits until the flag is cleared.
void WaitForIrq()
{
    LoadMachine({0xC020, 0xE021, 0xA0C1, 0x8020, 0x0004});
    pio_sm_set_enabled(0, 0, true);
    sleep_ms(2);
    Show(qln_pio_sync(0).irq, qln_pio_flevel(0) >> 4 & 0xF);
    qln_pio_irq_clear(0, 1);
    const uint32_t word = qln_pio_get(0, 0);
    Show(word, qln_pio_sync(0).irq);
}

// IRQ PREV 1 from block 0 sets flag 1 of block 2; a block that the emulator leaves alone is plain registers.
void ReachNeighbours()
{
    qln_pio_exec(0, 1, 0xC009);
    Show(qln_pio_sync(2).irq);
    PIO2 = 0;
    qln_pio_put(2, 0, 0x55);
    Show(pio_hw(2).txf[0]);
    PIO2 = 1;
}

// With autopull at 8 bits, OUT X, 8 waits for a word; a put wakes it.
void AutoPullWaits()
{
    LoadMachine({0x6028, 0xA0C1, 0x8020, 0x0000}, 0xC0000 | 1u << 17 | 8u << 25);
    qln_pio_exec(0, 0, 0x6060); // OUT NULL, 32 empties the output shift register, as PIO START does
    pio_sm_set_enabled(0, 0, true);
    sleep_ms(2);
    Show(qln_pio_flevel(0) >> 4 & 0xF);
    qln_pio_put(0, 0, 0x1234);
    Show(qln_pio_get(0, 0));
}

// A transfer from a 16-byte read ring into an echo program's FIFO comes back in the ring's order, twice.
void ReadThroughRing()
{
    LoadMachine({0x80A0, 0xA0C7, 0x8020, 0x0000});
    pio_sm_set_enabled(0, 0, true);
    alignas(16) static uint32_t ring[4] = {1, 2, 3, 4};
    const uint32_t control = DmaChannel::kEnable | 2u << DmaChannel::kDataSizeShift | DmaChannel::kIncrementRead |
                             4u << DmaChannel::kRingSizeShift;
    dma_channel_configure(0, control, AddressOf(&pio_hw(0).txf[0]), AddressOf(ring), 8, true);
    for (int i = 0; i < 8; ++i) {
        const uint32_t word = qln_pio_get(0, 0);
        Show(word);
    }
    Show(dma_channel_is_busy(0));
}

// With DIV 0 the converter runs at its clock / 96: 500 samples in a millisecond at 48 MHz.
void SampleForATick()
{
    static uint16_t samples[2000];
    adc_init();
    adc_hw().fcs = AdcRegisters::kFifoEnable | AdcRegisters::kFifoDreqEnable;
    const uint32_t control = DmaChannel::kEnable | 1u << DmaChannel::kDataSizeShift | DmaChannel::kIncrementWrite |
                             48u << DmaChannel::kPacingShift;
    dma_channel_configure(0, control, AddressOf(samples), AddressOf(&adc_hw().fifo), 2000, true);
    host_irq_disable();
    adc_run(true);
    const uint64_t start = time_us_64();
    qln_adc_dma_tick(start);
    const uint32_t before = dma_hw().ch[0].transfer_count;
    qln_adc_dma_tick(start + 1000);
    const uint32_t after = dma_hw().ch[0].transfer_count;
    adc_run(false);
    host_irq_enable();
    Show(before - after, clock_get_hz(clk_adc));
}

// ---- Clocks, flash and PSRAM ----

void CountChipTime()
{
    qln_systick().rvr = SysTickRegisters::kCountMask;
    qln_systick().csr = SysTickRegisters::kEnable;
    const uint32_t status = save_and_disable_interrupts();
    const double start = qln_chip_ns();
    for (int cycle = 0; cycle < 150; ++cycle)
        qln_systick();
    sleep_ms(2);
    Show(qln_chip_ns() - start + 0.5);
    restore_interrupts(status);
}

void UseVirtualTime()
{
    qln_svt_begin();
    const uint64_t start = qln_svt_now();
    busy_wait_us(50);
    Show(time_us_64() - start);
    busy_wait_us(20'000);
    qln_svt_end();
    Show(time_us_64() >= start + 20'051);

    qln_svt_begin();
    busy_wait_us(3'600'000'000);
    qln_svt_end();
}

void ProgramFlash()
{
    const uint8_t first[] = {0xF0, 0x55};
    const uint8_t second[] = {0x0F, 0xFF};
    flash_range_erase(kFlashOffset, FLASH_SECTOR_SIZE);
    flash_range_program(kFlashOffset, first, sizeof first);
    flash_range_program(kFlashOffset, second, sizeof second);
}

void ShowFlash()
{
    Show(sim_flash[0], sim_flash[kFlashOffset - 1], sim_flash[kFlashOffset], sim_flash[kFlashOffset + 1]);
}

void IdentifyParts()
{
    const uint8_t command[4] = {0x9F};
    uint8_t answer[4];
    flash_do_cmd_cs(command, answer, sizeof answer);
    Show(answer[1], answer[2], answer[3]);

    hw_set_bits(qln_qmi().direct_csr, QmiRegisters::kAssertCs1);
    for (int i = 0; i < 7; ++i) {
        qln_qmi().direct_tx = i == 0 ? 0x9F : 0xFF;
        if (const uint32_t byte = qln_qmi().direct_rx)
            Show(byte);
    }
}

// ---- Buses ----

// The host answers as an LM75 whose temperature register reads 0x19 0x80.
void ReadTemperature()
{
    const uint8_t pointer = 0;
    uint8_t reading[2] = {};
    Show(i2c_write_blocking_until(1, 0x48, &pointer, 1, true, 0));
    const int result = i2c_read_blocking_until(1, 0x48, reading, 2, false, 0);
    Show(result, reading[0], reading[1]);
}

void ReadWithNobodyAnswering()
{
    uint8_t reading[2];
    const uint64_t start = time_us_64();
    const int result = i2c_read_blocking_until(0, 0x48, reading, 2, false, 0);
    Show(result, (time_us_64() - start) / 100'000);
}

void WriteTooMuch()
{
    static uint8_t bytes[1025];
    Show(i2c_write_blocking_until(0, 0x48, bytes, sizeof bytes, false, 0));
}

// The host's Wii window would set the kind; a classic controller identifies itself so.
void ReadWii()
{
    s_wii_kind = kWiiClassic;
    const uint8_t pointer = 0xFA;
    uint8_t answer[6];
    i2c_write_blocking_until(0, 0x52, &pointer, 1, false, 0);
    i2c_read_blocking_until(0, 0x52, answer, sizeof answer, false, 0);
    for (const uint8_t byte : answer)
        Show(byte);
}

void ReadIdleSpi()
{
    uint8_t bytes[2] = {};
    spi_read_blocking(0, 0, bytes, sizeof bytes);
    Show(bytes[0], bytes[1]);
}

// The limits of the clock, the board's name as a short buffer takes it, and two random numbers that must differ.
void AskTheChip()
{
    uint32_t vco = 0;
    const bool too_slow = check_sys_clock_khz(47'999, nullptr, nullptr, nullptr);
    const bool fastest = check_sys_clock_khz(420'000, &vco, nullptr, nullptr);
    Show(too_slow, fastest, vco / 1000);
    char id[8];
    zedu_get_unique_board_id_string(id, sizeof id);
    Print(id);
    Show(0, get_rand_32() != get_rand_32());
}

// Two play buffers of PWM levels, a square of 501 Hz and one of 1002 Hz, handed to the audio interrupt, which nothing
// refills: it must play the second again and again instead of falling silent.
void StarveTheAudio()
{
    static int16_t first[352];
    static int16_t second[352];
    for (int frame = 0; frame < 176; ++frame) {
        first[2 * frame] = first[2 * frame + 1] = frame % 88 < 44 ? 3000 : 1000;
        second[2 * frame] = second[2 * frame + 1] = frame % 44 < 22 ? 3000 : 1000;
    }
    Option.CPU_Speed = 150'000;
    Option.AUDIO_L = 1;
    Option.AUDIO_SLICE = 0;
    AUDIO_SLICE = 0;
    apply_audio_rate(44'100);
    sbuff1 = first;
    sbuff2 = second;
    bcount[1] = 352;
    bcount[2] = 352;
    swingbuf = 1;
    nextbuf = 2;
    CurrentlyPlaying = Play::Tone;
    irq_set_exclusive_handler(PWM_IRQ_WRAP_0, on_pwm_wrap);
    StartAudioSlice();
    sleep_ms(300);
    EnableAudioInterrupt(false);
    Show(swingbuf);
}

struct Scenario {
    std::string_view name;
    void (*run)();
};

// ---- The PS/2 keyboard's receiver ----

// One frame on GP8 (clock) and GP9 (data), bit by bit at falling clock edges; `good_parity` false flips the parity.
void ClockInFrame(uint8_t byte, bool good_parity)
{
    constexpr uint64_t kData = uint64_t{1} << 9;
    const bool parity = (std::popcount(byte) % 2 == 0) == good_parity;
    const uint16_t frame = static_cast<uint16_t>(byte << 1 | parity << 9 | 1 << 10);
    for (int bit = 0; bit < 11; ++bit)
        CNInterrupt(frame >> bit & 1 ? kData : 0);
}

// A frame with the wrong parity types nothing and prints nothing; the next frame starts with no key held.
void Ps2ParityError()
{
    Option.KeyboardConfig = 1;
    Option.KEYBOARD_CLOCK = 11;
    Option.KEYBOARD_DATA = 12;
    ClockInFrame(0x1C, true);  // a, held
    ClockInFrame(0x1B, false); // s, damaged
    ClockInFrame(0x23, true);  // d
    Show(kbhitConsole(), ConsoleRxBuf[0], ConsoleRxBuf[1], PS2KeyDown[0], PS2KeyDown[1]);
    DiscardConsoleInput();
}

constexpr Scenario kScenarios[] = {
    {"dirty", Dirty},
    {"state", ShowState},
    {"watchdog", [] { watchdog_enable(1, false); }},
    {"panic", [] { panic("oh no"); }},
    {"search crc", [] {
         // A device search checks each ROM code as it reads it: a whole one ends at 0.
         setcrc8(0);
         uint8_t crc = 0xFF;
         for (const uint8_t byte : common::SimulatedRomCode())
             crc = docrc8(byte);
         Show(int(crc));
     }},
    {"spin", SpinWithoutChecks},
    {"starve audio", StarveTheAudio},
    {"sleep", SleepForAnHour},
    {"read rom", ReadBootRom},
    {"read past rom", [] { Show(ByteAt(0x8000)); }},
    {"write rom", [] { ByteAt(4) = 1; }},
    {"overflow", Recurse},
    {"trap", [] { __builtin_trap(); }},
    {"fault in interrupt", FaultInInterruptWork},
    {"jump", JumpWithZero},
    {"jump from interrupt", JumpOutOfInterruptWork},
    {"mask", MaskInterrupts},
    {"fill alarms", FillAlarmPool},
    {"one-shot", RepeatOneShot},
    {"follow tick", FollowATick},
    {"edges", LatchEdges},
    {"chip time", CountChipTime},
    {"virtual time", UseVirtualTime},
    {"program flash", ProgramFlash},
    {"show flash", ShowFlash},
    {"identify", IdentifyParts},
    {"lm75", ReadTemperature},
    {"i2c unanswered", ReadWithNobodyAnswering},
    {"i2c too long", WriteTooMuch},
    {"wii", ReadWii},
    {"idle spi", ReadIdleSpi},
    {"ask", AskTheChip},
    {"pio joined fifo", FillJoinedFifo},
    {"pio read waits", ReadWaitsForTheWord},
    {"pio feed and read", FeedAndRead},
    {"pio irq wait", WaitForIrq},
    {"pio neighbours", ReachNeighbours},
    {"pio autopull", AutoPullWaits},
    {"dma ring", ReadThroughRing},
    {"adc tick", SampleForATick},
    {"ps2 parity", Ps2ParityError},
};

std::string_view ReadLine(char (&line)[64])
{
    for (size_t length = 0;;) {
        char c;
        if (tud_cdc_n_available(0) == 0 || tud_cdc_n_read(0, &c, 1) == 0)
            continue;
        if (c == '\r') {
            Print("\r\n");
            return {line, length};
        }
        if (length < sizeof line) {
            line[length++] = c;
            Print({&c, 1});
        }
    }
}

} // namespace

// The link redirects the boot loop's call of qln_fw_main here.
[[noreturn]] void ProbeMain() asm("__wrap__ZN2fw11qln_fw_mainEv");

void ProbeMain()
{
    for (;;) {
        Print("> ");
        char line[64];
        const std::string_view name = ReadLine(line);
        calls = 0;
        for (const Scenario& scenario : kScenarios) {
            if (scenario.name == name)
                scenario.run();
        }
    }
}

} // namespace fw
