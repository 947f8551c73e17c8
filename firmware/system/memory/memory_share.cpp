// MEMORY SHARE: the host board streams a block of its memory to the client board over 4 or 8 data lines and a clock.
//
// On each board one state machine drives or samples the bus, and two chained DMA channels feed or empty it: channel 10
// moves the block once, then chains to channel 11, which points channel 10 at the block's start again and restarts it.
// Before the state machines take over, the two ends align by a handshake on the data lines, each end driving one half.
#include "firmware/system/memory/memory_share.h"

#include <array>

#include "firmware/devices/pins/external_io.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/devices/pio/pio_blocks.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/sim/chip/sio.h"
#include "firmware/sim/runtime/memory.h"
#include "firmware/sim/sdk/dma.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/pio.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/time/timers.h"

namespace fw {
namespace {

// SetUp checks a command, stops an earlier share of the same direction, loads a small PIO program,
// programs both DMA channels without starting them and records it all in that direction's
// ShareState. The handshake comes after the record, because a failed one is undone through
// share_stop_internal, which works from the record alone. StartStreaming then gives the lines to
// the PIO block and triggers the control channel, and from there the copying needs no processor.
constexpr unsigned kDataChannel = 10;
constexpr unsigned kControlChannel = 11;
constexpr unsigned kUnpaced = 0x3F;
constexpr int kMostWidth = 8;
constexpr int kPollUs = 250;
constexpr int64_t kHandshakeLimitUs = 200'000;
constexpr int kHostRunningSamples = 40;
constexpr int kHostRunningSampleUs = 50;

// All zero means idle. The fields ending in _gpio are GPIO numbers for the SDK calls; data_pins
// and clock_pin are the board's pin numbers for ExtCfg, where 0 stands for no pin.
struct ShareState {
    uint8_t active;
    uint8_t host;
    int pio;
    int sm;
    int data_gpio;
    int clock_gpio;
    std::array<int, kMostWidth> data_pins;
    int clock_pin;
    uint32_t address;
    uint32_t count;
    uint16_t program_offset;
    uint16_t program_length;
    int width;
    int data_channel;
    int control_channel;
};

constinit ShareState share_host_state{};
constinit ShareState share_client_state{};
constinit std::array<uint16_t, 2> host_program{};
constinit std::array<uint16_t, 3> client_program{};
// The control channel copies these into the data channel, so they are 32-bit cells of the firmware's data.
constinit uint32_t share_read_addr = 0;
constinit uint32_t share_write_addr = 0;
// A channel about to be aborted is pointed at this word, so a write it still makes lands here and
// not in shared memory or a trigger register.
constinit uint32_t share_dma_scratch = 0;

uint64_t GpioLevels()
{
    return qln_sio_in() | uint64_t{qln_sio_hi_in()} << 32;
}

void share_abort_dma_channel(unsigned channel)
{
    DmaChannel& registers = dma_hw().ch[channel];
    qln_dma_store(registers.write_addr, AddressOf(&share_dma_scratch));
    constexpr uint32_t kKept = ~(0xFu << DmaChannel::kChainToShift | 0x3Fu << DmaChannel::kPacingShift |
                                 DmaChannel::kIncrementWrite | DmaChannel::kBusy);
    // al1_ctrl is the alias that sets the control word without starting the channel. A channel
    // chained to its own number has no chain, so its end no longer sets off the other one.
    qln_dma_store(registers.al1_ctrl, (registers.al1_ctrl & kKept) | channel << DmaChannel::kChainToShift |
                                          kUnpaced << DmaChannel::kPacingShift);
    // An abort can itself raise the completion interrupt, hence the order: masked before the
    // abort, pending flag cleared once the channel is idle.
    hw_clear_bits(dma_hw().irq[0].inte, 1u << channel);
    qln_dma_store(dma_hw().abort, 1u << channel);
    while (dma_channel_is_busy(channel))
        tight_loop_contents();
    hw_clear_bits(dma_hw().intr, 1u << channel);
}

void ReleaseGpio(unsigned gpio)
{
    gpio_init(gpio);
    gpio_set_function(gpio, GpioFunction::Sio);
    gpio_set_dir(gpio, false);
    gpio_disable_pulls(gpio);
}

void share_stop_internal(ShareState& s)
{
    // A second stop finds the record cleared and does nothing, so callers need not know whether a
    // share runs.
    if (!s.active)
        return;
    // The channels stop before the FIFOs are cleared; a live host channel would fill them again.
    share_abort_dma_channel(static_cast<unsigned>(s.data_channel));
    share_abort_dma_channel(static_cast<unsigned>(s.control_channel));
    const auto sm = static_cast<unsigned>(s.sm);
    if (s.program_length != 0) {
        pio_sm_set_enabled(s.pio, sm, false);
        qln_pio_clear_fifos(s.pio, sm);
        pio_sm_restart(s.pio, sm);
        const pio_program program{nullptr, static_cast<uint8_t>(s.program_length), -1};
        pio_remove_program(s.pio, &program, s.program_offset);
    }
    if (s.clock_pin != 0) {
        const int width = s.width == 0 ? kMostWidth : s.width;
        for (int i = 0; i < width; ++i)
            ReleaseGpio(static_cast<unsigned>(s.data_gpio + i));
        for (int i = 0; i < width; ++i) {
            if (s.data_pins[i] != 0)
                ExtCfg(s.data_pins[i], PinMode::Off);
        }
        ReleaseGpio(static_cast<unsigned>(s.clock_gpio));
        ExtCfg(s.clock_pin, PinMode::Off);
    }
    s = {};
}

void share_prepare_start(int pio, unsigned sm, int data, int clock, int width)
{
    pio_sm_set_enabled(pio, sm, false);
    qln_pio_clear_fifos(pio, sm);
    pio_sm_restart(pio, sm);
    share_abort_dma_channel(kDataChannel);
    share_abort_dma_channel(kControlChannel);
    // The handshake reads and drives the lines through SIO, so they start as plain inputs with the
    // input buffer on.
    const auto prepare = [](unsigned gpio) {
        gpio_init(gpio);
        gpio_set_function(gpio, GpioFunction::Sio);
        gpio_set_dir(gpio, false);
        gpio_disable_pulls(gpio);
        gpio_set_input_enabled(gpio, true);
    };
    for (int i = 0; i < width; ++i)
        prepare(static_cast<unsigned>(data + i));
    prepare(static_cast<unsigned>(clock));
}

// The block's GPIO base: 0, or 16 when a line lies above GPIO 31. Gives the base.
unsigned share_set_gpio_base(int pio, int data, int clock, int width)
{
    // Data from GPIO 28 over 8 lines with the clock on 40 gives 40; no line is below 16, so the
    // window 16 to 47 fits. With data from GPIO 8 the same clock fits neither window.
    const int high = std::max(data + width - 1, clock);
    if (high < 32) {
        pio_set_gpio_base(pio, 0);
        return 0;
    }
    if (kEdition.is_rp2350 && std::min(data, clock) >= 16 && high < 48) {
        pio_set_gpio_base(pio, 16);
        return 16;
    }
    error("Clock and data pins must lie within one 32-GPIO window");
}

void share_drive_half(int first, int count, uint32_t value)
{
    for (int i = 0; i < count; ++i) {
        const auto gpio = static_cast<unsigned>(first + i);
        // The level is set before the direction, so the line shows no stale level when it becomes
        // an output.
        gpio_put(gpio, value >> i & 1);
        gpio_set_dir(gpio, true);
    }
}

void share_input_half(int first, int count)
{
    for (int i = 0; i < count; ++i) {
        const auto gpio = static_cast<unsigned>(first + i);
        gpio_set_dir(gpio, false);
        // With the pull-down an undriven line reads 0. Neither pattern is 0, so an absent partner
        // does not look like a match, and share_sync_fault can take all zeros as silence.
        gpio_pull_down(gpio);
        gpio_set_input_enabled(gpio, true);
    }
}

uint32_t ReadHalf(int first, uint32_t mask)
{
    return static_cast<uint32_t>(GpioLevels() >> first) & mask;
}

// Waits for the half to read `value`; with a limit, gives up after that many microseconds.
bool share_wait_match(int first, uint32_t mask, uint32_t value, int64_t limit_us)
{
    int64_t waited = 0;
    // The half is read before the first sleep, so a pattern already there costs no delay. With a
    // limit of 0, only a match or a break in CheckAbort ends the loop; with 200,000 us it gives up
    // after 800 sleeps.
    while (ReadHalf(first, mask) != value) {
        CheckAbort();
        uSec(kPollUs);
        waited += kPollUs;
        if (limit_us != 0 && waited >= limit_us)
            return false;
    }
    return true;
}

// After a wait gave up: 0 when the half reads right after all, -1 when nothing answers, else the first wrong GPIO.
int share_sync_fault(int first, int count, uint32_t mask, uint32_t value)
{
    const uint32_t seen = ReadHalf(first, mask);
    if (seen == value)
        return 0;
    const uint32_t wrong = (seen ^ value) & mask;
    // If every bit is wrong, no single line is to blame. With 5 expected, 1 seen differs in bit 2
    // alone and gives first + 2, while 10 seen differs in all four and gives -1.
    if (wrong == mask || seen == 0)
        return -1;
    for (int i = 0; i < count; ++i) {
        if (wrong >> i & 1)
            return first + i;
    }
    return -1;
}

// A limited wait of the handshake; a time-out stops this direction with the reason.
void WaitOrFail(ShareState& s, int first, int count, uint32_t value)
{
    const uint32_t mask = (1u << count) - 1;
    if (share_wait_match(first, mask, value, kHandshakeLimitUs))
        return;
    const int fault = share_sync_fault(first, count, mask, value);
    if (fault == 0)
        return;
    // The stop must come before error, which does not return.
    share_stop_internal(s);
    if (fault < 0)
        error("Sync failed - remote end not responding");
    error("Sync failed - data line gp% not responding", fault);
}

struct Patterns {
    uint32_t a;
    uint32_t b;
};
Patterns PatternsFor(int width)
{
    return width == 8 ? Patterns{5, 10} : Patterns{1, 2};
}

// With 8 lines the host shows 5 on the lower half, waits for 10 on the upper, shows 10, waits for
// 5 and shows 5 again. ClientHandshake mirrors these steps, so a change to one needs the same
// change in the other.
void HostHandshake(ShareState& s)
{
    const int half = s.width / 2;
    const int lower = s.data_gpio;
    const int upper = s.data_gpio + half;
    const Patterns p = PatternsFor(s.width);
    gpio_put(static_cast<unsigned>(s.clock_gpio), false);
    gpio_set_dir(static_cast<unsigned>(s.clock_gpio), true);
    share_input_half(upper, half);
    share_drive_half(lower, half, p.a);
    // This wait has no limit, as the client may be started much later. Once it has answered, the
    // waits are limited.
    share_wait_match(upper, (1u << half) - 1, p.b, 0);
    share_drive_half(lower, half, p.b);
    WaitOrFail(s, upper, half, p.a);
    share_drive_half(lower, half, p.a);
    // The host holds its last pattern for 6 ms, while the client polls for it every 250 us and
    // then waits 1 ms. That gives the client time to start its machine before the first clock.
    uSec(1000);
    uSec(5000);
}

void ClientHandshake(ShareState& s)
{
    const int half = s.width / 2;
    const int lower = s.data_gpio;
    const int upper = s.data_gpio + half;
    const Patterns p = PatternsFor(s.width);
    share_input_half(lower, half);
    share_wait_match(lower, (1u << half) - 1, p.a, 0);
    share_drive_half(upper, half, p.b);
    WaitOrFail(s, lower, half, p.b);
    share_drive_half(upper, half, p.a);
    WaitOrFail(s, lower, half, p.a);
    uSec(1000);
}

// A host that is streaming already toggles the clock: the client would join in the middle of a word.
void RequireQuietClock(ShareState& s)
{
    const auto clock = static_cast<unsigned>(s.clock_gpio);
    gpio_set_dir(clock, false);
    gpio_set_input_enabled(clock, true);
    bool level = GpioLevels() >> clock & 1;
    int changes = 0;
    for (int i = 0; i < kHostRunningSamples; ++i) {
        uSec(kHostRunningSampleUs);
        CheckAbort();
        const bool now = GpioLevels() >> clock & 1;
        changes += now != level;
        level = now;
        // One change is let through, because a host beginning its handshake may pull the clock low
        // once. A second means the line is toggling.
        if (changes >= 2) {
            share_stop_internal(s);
            error("Host already running - cannot synchronise");
        }
    }
}

GpioFunction PioFunction(int pio)
{
    return static_cast<GpioFunction>(static_cast<int>(GpioFunction::Pio0) + pio);
}

void StartStreaming(ShareState& s)
{
    const auto sm = static_cast<unsigned>(s.sm);
    const GpioFunction function = PioFunction(s.pio);
    for (int i = 0; i < s.width; ++i) {
        const auto gpio = static_cast<unsigned>(s.data_gpio + i);
        gpio_disable_pulls(gpio);
        gpio_set_function(gpio, function);
        if (!s.host)
            gpio_set_input_enabled(gpio, true);
    }
    const auto clock = static_cast<unsigned>(s.clock_gpio);
    gpio_disable_pulls(clock);
    gpio_set_function(clock, function);
    if (s.host) {
        // The PIO block has its own direction bits, and those set through SIO no longer count
        // after the function change, so the host makes its lines outputs again.
        pio_sm_set_consecutive_pindirs(s.pio, sm, static_cast<unsigned>(s.data_gpio), static_cast<unsigned>(s.width),
                                       true);
        pio_sm_set_consecutive_pindirs(s.pio, sm, clock, 1, true);
    } else {
        gpio_set_input_enabled(clock, true);
    }
    qln_pio_clear_fifos(s.pio, sm);
    pio_sm_restart(s.pio, sm);
    pio_sm_set_enabled(s.pio, sm, true);
    // Starting the control channel is enough: its single word goes into the data channel's trigger
    // register and starts that channel. Later rounds begin the same way.
    qln_dma_store(dma_hw().multi_channel_trigger, 1u << kControlChannel);
}

struct Setup {
    int pio;
    unsigned sm;
    int data_pin, clock_pin;
    uint32_t address, count;
    double divider;
    int width;
};

void ProgramChannels(const Setup& u, bool host)
{
    // Each PIO block has 8 request numbers, 4 for transmit and then 4 for receive. Block 1,
    // machine 2 as a client gives 8 + 4 + 2 = 14.
    const unsigned dreq = static_cast<unsigned>(u.pio) * 8 + (host ? 0 : 4) + u.sm;
    const uint32_t fifo = AddressOf(host ? &pio_hw(u.pio).txf[u.sm] : &pio_hw(u.pio).rxf[u.sm]);
    const uint32_t data = DmaChannel::kEnable | 2u << DmaChannel::kDataSizeShift |
                          (host ? DmaChannel::kIncrementRead : DmaChannel::kIncrementWrite) |
                          dreq << DmaChannel::kPacingShift | kControlChannel << DmaChannel::kChainToShift;
    // The count is in 32-bit words, so 1024 bytes give 256. The channel reloads it at each start,
    // which is why the control channel restores only the address.
    dma_channel_configure(kDataChannel, data, host ? fifo : u.address, host ? u.address : fifo, u.count / 4, false);
    DmaChannel& target = dma_hw().ch[kDataChannel];
    uint32_t& cell = host ? share_read_addr : share_write_addr;
    cell = u.address;
    // Neither address steps and the chain to itself means none, so each run copies the same cell
    // to the same register and ends.
    const uint32_t control = DmaChannel::kEnable | 2u << DmaChannel::kDataSizeShift |
                             kUnpaced << DmaChannel::kPacingShift | kControlChannel << DmaChannel::kChainToShift;
    dma_channel_configure(kControlChannel, control,
                          AddressOf(host ? &target.al3_read_addr_trig : &target.al2_write_addr_trig), AddressOf(&cell),
                          1, false);
}

pio_sm_config MachineConfig(const Setup& u, bool host, unsigned offset, unsigned base)
{
    const auto data = static_cast<uint32_t>(GpioOf(u.data_pin) - base);
    const auto clock = static_cast<uint32_t>(GpioOf(u.clock_pin) - base);
    const auto width = static_cast<uint32_t>(u.width);
    pio_sm_config c = pio_get_default_sm_config();
    constexpr uint32_t kShiftRight = 1u << 19 | 1u << 18;
    if (host) {
        const auto divider = static_cast<float>(u.divider);
        const auto whole = static_cast<uint32_t>(divider);
        // The fraction is in steps of 1/256: a divider of 10.5 gives 10 and 128.
        const auto fraction = static_cast<uint32_t>((divider - static_cast<float>(whole)) * 256);
        c.clkdiv = (whole & 0xFFFF) << 16 | (fraction & 0xFF) << 8;
        // The wrap range spans the 2 instructions of host_program, and the client's spans 3; it
        // must follow any change in a program's length.
        c.execctrl = (offset + 1) << 12 | offset << 7;
        c.pinctrl = 1u << 29 | clock << 10 | width << 20 | data;
        c.shiftctrl = kShiftRight | 1u << 17 | 1u << 30; // autopull at 32, TX joined
    } else {
        c.clkdiv = 1u << 16;
        c.execctrl = (offset + 2) << 12 | offset << 7;
        c.pinctrl = data << 15;
        c.shiftctrl = kShiftRight | 1u << 16 | 1u << 31; // autopush at 32, RX joined
    }
    return c;
}

// MEMORY SHARE HOST pio, sm, datapin, clockpin, address, count [, divider [, width]]
// MEMORY SHARE CLIENT pio, sm, datapin, clockpin, address, count [, width]
void SetUp(Text text, bool host)
{
    const Arguments args(text, 8);
    // Only the host form has a divider, in place 6 counted from 0, so its width is in place 7 and
    // the client's in place 6.
    if (args.size() < 6 || (!host && args.size() > 7))
        SyntaxError();
    Setup u{};
    u.pio = static_cast<int>(args.Int(0, 0, kPioBlocks - 1));
    RequirePioBlockFree(u.pio);
    u.sm = static_cast<unsigned>(args.Int(1, 0, 3));
    u.data_pin = getpinarg(args[2]);
    u.clock_pin = getpinarg(args[3]);
    u.address = static_cast<uint32_t>(args.Int(4));
    const int64_t count = args.Int(5);
    u.divider = host && args.Has(6) ? args.Number(6) : 10;
    const int width_argument = host ? 7 : 6;
    // A width left out or left empty is 8. The range lets 5 to 7 through, and the test below
    // refuses them.
    u.width =
        args.size() > width_argument && args.Has(width_argument) ? static_cast<int>(args.Int(width_argument, 4, 8)) : 8;

    if (count < 1 || count % 4 != 0)
        error("Count must be > 0 and multiple of 4");
    u.count = static_cast<uint32_t>(count);
    if (host && u.divider < 3)
        error("Clock divider must be >= 3");
    if (u.width != 4 && u.width != 8)
        error("Bus width must be 4 or 8");
    const int data = static_cast<int>(GpioOf(u.data_pin));
    const int clock = static_cast<int>(GpioOf(u.clock_pin));
    if (data + u.width - 1 > kMaxGpios - 1)
        error("Need % consecutive GPIOs from data pin", u.width);
    if (clock >= data && clock <= data + u.width - 1)
        error("Clock pin overlaps data pins");
    const unsigned base = share_set_gpio_base(u.pio, data, clock, u.width);

    std::array<int, kMostWidth> data_pins{};
    CheckPin(u.clock_pin, kAcceptDs18b20);
    for (int i = 0; i < u.width; ++i) {
        data_pins[i] = codemap(data + i);
        CheckPin(data_pins[i], kAcceptDs18b20);
    }

    ShareState& s = host ? share_host_state : share_client_state;
    share_stop_internal(s);
    share_prepare_start(u.pio, u.sm, data, clock, u.width);

    const auto k = static_cast<uint16_t>(clock - static_cast<int>(base));
    // The width and the clock's number, counted from the GPIO base, are part of the instruction
    // words, so the program is built for each command.
    host_program = {static_cast<uint16_t>(0x6000 + u.width), 0xB042};
    client_program = {static_cast<uint16_t>(0x2080 + k), static_cast<uint16_t>(0x4000 + u.width),
                      static_cast<uint16_t>(0x2000 + k)};
    const pio_program program{host ? host_program.data() : client_program.data(),
                              static_cast<uint8_t>(host ? host_program.size() : client_program.size()), -1};
    // s is still clear here, so after this error a later stop does not try to remove a program
    // that was never loaded.
    const int offset = pio_can_add_program(u.pio, &program) ? pio_add_program(u.pio, &program) : -1;
    if (offset < 0)
        error("No PIO instruction space available");
    InitMachineInWindow(u.pio, u.sm, static_cast<unsigned>(offset),
                        MachineConfig(u, host, static_cast<unsigned>(offset), base));
    ProgramChannels(u, host);

    // Recorded before the clock check and the handshake, since both stop the share through this
    // record when they fail. The values go in by position and must keep the order of ShareState's
    // fields.
    s = {1,
         static_cast<uint8_t>(host),
         u.pio,
         static_cast<int>(u.sm),
         data,
         clock,
         data_pins,
         u.clock_pin,
         u.address,
         u.count,
         static_cast<uint16_t>(offset),
         program.length,
         u.width,
         kDataChannel,
         kControlChannel};
    for (int i = 0; i < u.width; ++i)
        ExtCfg(data_pins[i], kReservedForFunction);
    ExtCfg(u.clock_pin, kReservedForFunction);

    if (!host)
        RequireQuietClock(s);
    if (host)
        HostHandshake(s);
    else
        ClientHandshake(s);
    StartStreaming(s);
}

void ShareHost(Text text)
{
    SetUp(text, true);
}
void ShareClient(Text text)
{
    SetUp(text, false);
}
void StopHost(Text text)
{
    checkend(text);
    share_stop_internal(share_host_state);
}
void StopClient(Text text)
{
    checkend(text);
    share_stop_internal(share_client_state);
}
void StopBoth(Text text)
{
    checkend(text);
    MemoryShareStop();
}

const IoResetStep kReset{IoResetStage::MemoryShare, MemoryShareStop};

// The longer STOP forms stand before the bare STOP, so a search in table order that accepts a
// leading match does not take STOP HOST for STOP.
constexpr Subcommand kForms[] = {
    {"HOST", ShareHost},         {"CLIENT", ShareClient}, {"STOP HOST", StopHost},
    {"STOP CLIENT", StopClient}, {"STOP", StopBoth},
};

} // namespace

void cmd_memory_share(Text arguments)
{
    DispatchSubcommand(arguments, kForms);
}

void MemoryShareStop()
{
    share_stop_internal(share_host_state);
    share_stop_internal(share_client_state);
}

} // namespace fw
