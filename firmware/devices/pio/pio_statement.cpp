// PIO: loading programs into the blocks, configuring and running their state machines, and their FIFOs.
#include <algorithm>
#include <array>

#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_modes.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/devices/pio/pio_assembler.h"
#include "firmware/devices/pio/pio_blocks.h"
#include "firmware/devices/pio/pio_dma.h"
#include "firmware/interpreter/array_arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/interpreter/symbol_binding.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/runtime/reboot.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/pio.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/options/option_record.h"

namespace fw {

// The three values written into each machine by PIO CLEAR. Read with the field layout that
// PioConfigure packs, this one is a set count of 5 (0x14000000 >> 26) and no other pins.
constexpr uint32_t kResetPinCtrl = 0x14000000;
// Wrap at 31 (0x1F000 >> 12) with wrap target 0, so a program runs through all 32 slots.
constexpr uint32_t kResetExecCtrl = 0x1F000;
// Bits 18 and 19: both shift registers shift to the right, with no autopush, autopull or joined
// FIFOs.
constexpr uint32_t kResetShiftCtrl = 0xC0000;

int PioBlockArgument(const Arguments& args, int n)
{
    const auto block = static_cast<int>(args.Int(n, 0, kPioBlocks - 1));
    RequirePioBlockFree(block);
    return block;
}

// The error number is computed by adding the block to Pio0NotAvailable, so the enumerators for the
// other blocks must follow it directly and in block order.
void RequirePioBlockFree(int block)
{
    if (!PioBlockIsFree(block))
        StandardError(static_cast<Err>(static_cast<int>(Err::Pio0NotAvailable) + block));
}

void InitMachineInWindow(int pio, unsigned sm, unsigned initial_pc, const pio_sm_config& config)
{
    if constexpr (!kEdition.is_rp2350) {
        pio_sm_init(pio, sm, initial_pc, &config);
    } else {
        // PioConfigure passes pin fields that are already relative to the block's GPIO window. The
        // base is therefore 0 while the SDK call takes the configuration, so that it is not
        // applied a second time, and is put back straight afterwards. A return between the two
        // writes would leave the block on the wrong window.
        const uint32_t base = pio_hw(pio).gpiobase;
        pio_hw(pio).gpiobase = 0;
        pio_sm_init(pio, sm, initial_pc, &config);
        pio_hw(pio).gpiobase = base;
    }
}

namespace {

// The instruction OUT NULL, 32. Its five-bit count field holds 0, which PIO reads as 32.
constexpr uint16_t kOutNull32 = 0x6060;
constexpr int kMaxWriteValues = 72;

unsigned MachineArgument(const Arguments& args, int n)
{
    return static_cast<unsigned>(args.Int(n, 0, kPioMachines - 1));
}

// CPU_Speed is in kHz.
uint32_t CpuHz()
{
    return static_cast<uint32_t>(Option.CPU_Speed) * 1000u;
}

// The divider of a state machine clock in Hz: integer part in bits 31..16, fraction x 256 in bits 15..8.
uint32_t ClockDivider(const Arguments& args, int n)
{
    const auto slowest = static_cast<int64_t>(Option.CPU_Speed) * 125 / 8192;
    const double clock = args.Number(n);
    if (clock < static_cast<double>(slowest) || clock > CpuHz())
        error("Clock must be in range % to %", slowest, static_cast<int64_t>(CpuHz()));
    // At a CPU speed of 150 MHz, a clock of 60 MHz gives a ratio of 2.5: whole is 2, fraction is
    // 0.5 * 256 = 128, and the result is 0x00028000.
    const double ratio = CpuHz() / clock;
    const auto whole = static_cast<uint32_t>(ratio);
    const uint32_t fraction = whole == 0 ? 0 : static_cast<uint32_t>((ratio - whole) * 256) & 0xFF;
    return whole << 16 | fraction << 8;
}

void StopMachine(int pio, unsigned sm)
{
    pio_sm_set_enabled(pio, sm, false);
}

// Outputs for a run of pins of a PINCTRL field pair.
void MakeOutputs(int pio, unsigned sm, unsigned base, unsigned count)
{
    // The PINCTRL fields count pins from the start of the block's window, but this SDK call takes
    // real GPIO numbers, so the window base is added back: field value 4 in a window based at 16
    // is GPIO 20. A count of 0 makes no call.
    if (count > 0)
        pio_sm_set_consecutive_pindirs(pio, sm, base + (kEdition.is_rp2350 ? pio_hw(pio).gpiobase & 16 : 0), count,
                                       true);
}

// ---- Instructions and FIFOs ----

// PIO EXECUTE pio, sm, instruction [, instruction ...]
void PioExecute(Text text)
{
    const Arguments args(text, 3, ArgumentItems::kMaxItems / 2);
    const int pio = PioBlockArgument(args, 0);
    const unsigned sm = MachineArgument(args, 1);
    // Each instruction is range-checked only when its turn comes, so a bad one further along
    // raises its error after the earlier ones have already been executed.
    for (int n = 2; n < args.size(); ++n)
        qln_pio_exec(pio, sm, static_cast<uint16_t>(args.Int(n, 0, 0xFFFF)));
}

// PIO WRITE pio, sm, count, value [, value ...]
void PioWrite(Text text)
{
    const Arguments args(text, 3, kMaxWriteValues + 3);
    const int pio = PioBlockArgument(args, 0);
    const unsigned sm = MachineArgument(args, 1);
    const auto count = static_cast<int>(args.Int(2, 0, kMaxWriteValues));
    // Each value must be there; the list is not read past its end.
    if (args.size() < count + 3)
        StandardError(Err::ArgumentCount);
    for (int n = 0; n < count; ++n) {
        // No range is given, and the cast keeps the low 32 bits: -1 goes out as 0xFFFFFFFF. Values
        // are evaluated one at a time, so an error in a later one leaves the earlier words in the
        // FIFO.
        const auto word = static_cast<uint32_t>(args.Int(3 + n));
        // A full FIFO waits for the machine to pull, and the break key ends the wait for one that never does.
        while (qln_pio_fstat(pio) & (1u << (16 + sm))) {
            tight_loop_contents();
            CheckAbort();
        }
        qln_pio_put(pio, sm, word);
    }
}

// PIO READ pio, sm, count, dest
void PioRead(Text text)
{
    const Arguments args(text, 4, 4);
    const int pio = PioBlockArgument(args, 0);
    const unsigned sm = MachineArgument(args, 1);
    const int64_t count = args.Int(2, 0, 0x7FFFFFFF);
    int64_t* destination;
    // A single word may go into one integer variable. Any other count, 0 included, needs a fourth
    // argument that passes CheckEmpty and names a writable integer array with at least `count`
    // elements.
    if (count == 1 && !CheckEmpty(args[3])) {
        const Variable v = FindWritable(args[3], kTypeInteger);
        if (v.is_member)
            StandardError(static_cast<Err>(47));
        destination = &v.Integer();
    } else {
        if (!CheckEmpty(args[3]))
            StandardError(Err::InvalidVariable);
        const IntegerArray array = parseintegerarray(args[3], {.argument = 4, .writable = true});
        if (array.count < count)
            error("Insufficient array size");
        destination = array.data();
    }
    // The sticky receive-underflow flag of this machine: bit 8 for machine 0, bit 11 for machine
    // 3.
    const uint32_t underflow = 1u << (8 + sm);
    for (int64_t i = 0; i < count; ++i) {
        // The read does not wait. Clearing the flag first makes it report on this read alone;
        // without that, one earlier underflow would turn good words into -1.
        qln_pio_fdebug_clear(pio, underflow);
        const uint32_t word = qln_pio_get(pio, sm);
        if (qln_pio_sync(pio).fdebug & underflow) {
            destination[i] = -1;
            qln_pio_fdebug_clear(pio, underflow);
        } else {
            // The word is unsigned, so a received 0xFFFFFFFF is stored as 4294967295 and cannot be
            // confused with the -1 that marks an empty FIFO.
            destination[i] = word;
        }
    }
}

// PIO WRITEFIFO pio, sm, index, value
void PioWriteFifo(Text text)
{
    const Arguments args(text, 4, 4);
    const int pio = PioBlockArgument(args, 0);
    const unsigned sm = MachineArgument(args, 1);
    const auto index = static_cast<unsigned>(args.Int(2, 0, 3));
    pio_hw(pio).rxf_putget[sm][index] = static_cast<uint32_t>(args.Int(3, 0, 0xFFFFFFFF));
}

// ---- Programs ----

// PIO PROGRAM LINE pio, line, instruction
void PioProgramLine(Text text)
{
    const Arguments args(text, 3, 3);
    const int pio = PioBlockArgument(args, 0);
    const auto line = static_cast<unsigned>(args.Int(1, 0, kPioInstructions - 1));
    // Writes one slot directly, and unlike PIO PROGRAM neither stops the machines nor clears the
    // other slots. A machine that is running through this line will meet the new instruction.
    pio_hw(pio).instr_mem[line] = static_cast<uint32_t>(args.Int(2, 0, 0xFFFF));
}

void StopAll(int pio)
{
    // The low four bits of ctrl are the enable bits, one for each machine of the block.
    hw_clear_bits(qln_pio_sync(pio).ctrl, 0xF);
    qln_pio_sync(pio);
}

// PIO CLEAR pio
void PioClear(Text text)
{
    const Arguments args(text, 1, 1);
    const int pio = PioBlockArgument(args, 0);
    // The machines stop first, so that none runs on while its registers, FIFOs and program are
    // being replaced.
    StopAll(pio);
    for (unsigned sm = 0; sm < kPioMachines; ++sm) {
        PioRegisters::Machine& r = pio_hw(pio).sm[sm];
        r.pinctrl = kResetPinCtrl;
        r.execctrl = kResetExecCtrl;
        r.shiftctrl = kResetShiftCtrl;
        qln_pio_clear_fifos(pio, sm);
    }
    qln_pio_irq_clear(pio, 0xFF);
    pio_clear_instruction_memory(pio);
}

// PIO PROGRAM pio, array%()
void PioProgram(Text text)
{
    const Arguments args(text, 2, 2);
    const int pio = PioBlockArgument(args, 0);
    const IntegerArray array = parseintegerarray(args[1], {.argument = 2});
    // Eight 64-bit integers hold four 16-bit instructions each, which makes exactly the 32 slots
    // of a block.
    if (array.count != 8)
        StandardError(Err::ArraySize);
    std::array<uint16_t, kPioInstructions> words{};
    // The lowest 16 bits of an element come first: instruction 5 is taken from array[5 / 4] =
    // array[1], shifted right by 16 * (5 % 4) = 16 bits.
    for (int i = 0; i < kPioInstructions; ++i)
        words[i] = static_cast<uint16_t>(static_cast<uint64_t>(array[i / 4]) >> (16 * (i % 4)));
    StopAll(pio);
    // A program of 32 instructions fits only into empty instruction memory, so pio_add_program
    // would refuse it if the old contents were not cleared beforehand.
    pio_clear_instruction_memory(pio);
    // The origin of 0 pins the program to slot 0, so that jump targets keep the addresses written
    // in the array.
    const pio_program program{words.data(), kPioInstructions, 0};
    if (pio_add_program(pio, &program) < 0)
        error("PIO program load failed");
}

// PIO MAKE RING BUFFER var, size
void PioMakeRingBuffer(Text text)
{
    const Arguments args(text, 2, 2);
    const int64_t size = args.Int(1);
    if (size != 256 && size != 1024 && size != 4096 && size != 16384)
        error("Not power of 2");
    const Variable v = FindVariable(args[0]);
    // Only a plain integer will do, because the lines below turn this very slot into an array; an
    // existing array or a structure member is refused.
    if (!v.IsInteger() || v.slot->IsArray() || v.is_member)
        StandardError(Err::InvalidVariable);
    auto* memory = static_cast<uint8_t*>(GetAlignedMemory(static_cast<int>(size)));
    std::fill(memory, memory + size, 0);
    // dims holds the highest subscript, not the number of elements. 256 bytes are 32 integers, so
    // it becomes 31 with option base 0 and 32 with option base 1.
    v.slot->dims[0] = static_cast<int32_t>(size / 8 - 1 + g_OptionBase);
    v.slot->value.p = memory;
    NoteGlobalChange(); // what was found of the variable as a scalar no longer holds
}

// PIO ASSEMBLE pio [, text]
void PioAssemble(Text text)
{
    // No minimum count is passed here, so the presence of the block number is checked by hand.
    const Arguments args(text, 2);
    if (!args.Has(0))
        SyntaxError();
    const int pio = PioBlockArgument(args, 0);
    // Selects the block even when no text follows, so PIO ASSEMBLE 1 on its own changes pioinuse
    // and assembles nothing.
    pioinuse = pio;
    if (args.Has(1))
        AssemblePioLine(pio, args.CString(1));
}

// ---- State machines ----

// PIO SYNC pio, mask [, prevmask [, nextmask]]
void PioSync(Text text)
{
    const Arguments args(text, 2, 4);
    const int pio = PioBlockArgument(args, 0);
    const auto mask = static_cast<uint32_t>(args.Int(1, 1, 15));
    const auto previous = static_cast<uint32_t>(args.Has(2) ? args.Int(2, 1, 15) : 0);
    const auto next = static_cast<uint32_t>(args.Has(3) ? args.Int(3, 0, 15) : 0);
    // Restarts the clock dividers of the machines in the mask so that they count in step. A
    // neighbouring block that is not free is passed over silently, whereas the block named in the
    // statement has already raised an error in PioBlockArgument.
    const auto restart = [](int block, uint32_t machines) {
        if (machines != 0 && PioBlockIsFree(block)) {
            hw_set_bits(qln_pio_sync(block).ctrl, machines << PioRegisters::kClockRestartShift);
            qln_pio_sync(block);
        }
    };
    if constexpr (kEdition.is_rp2350) {
        // The neighbours wrap round: with three blocks, the one before block 0 is (0 + 3 - 1) % 3
        // = 2 and the one after block 2 is 0. Other chips check the range of these two masks but
        // do not use them.
        restart((pio + kPioBlocks - 1) % kPioBlocks, previous);
        restart((pio + 1) % kPioBlocks, next);
    }
    restart(pio, mask);
}

// PIO START pio, sm
void PioStart(Text text)
{
    const Arguments args(text, 2, 2);
    const int pio = PioBlockArgument(args, 0);
    const unsigned sm = MachineArgument(args, 1);
    // The machine must be stopped while its FIFOs are emptied and its internal state and clock
    // divider are restarted; it is enabled last. None of these steps sets the program counter,
    // which comes from the line given to INIT MACHINE or CONFIGURE.
    StopMachine(pio, sm);
    qln_pio_clear_fifos(pio, sm);
    hw_set_bits(qln_pio_sync(pio).ctrl,
                1u << (PioRegisters::kRestartShift + sm) | 1u << (PioRegisters::kClockRestartShift + sm));
    qln_pio_sync(pio);
    // The restart bit does not empty the output shift register. Shifting 32 bits out to nowhere
    // discards what an earlier run left in it.
    qln_pio_exec(pio, sm, kOutNull32);
    pio_sm_set_enabled(pio, sm, true);
}

// PIO STOP pio, sm
void PioStop(Text text)
{
    const Arguments args(text, 2, 2);
    const int pio = PioBlockArgument(args, 0);
    StopMachine(pio, MachineArgument(args, 1));
}

// Takes bases and counts back out of the packed registers instead of from arguments, so INIT
// MACHINE with its raw values and CONFIGURE with its separate fields can share it.
void MakeConfiguredOutputs(int pio, unsigned sm, const pio_sm_config& c, bool side, bool set, bool out)
{
    const uint32_t pins = c.pinctrl;
    const unsigned side_count = pins >> 29 & 7;
    const bool optional = c.execctrl >> 30 & 1;
    // With the optional side-set bit on, the count field includes the enable bit, which drives no
    // pin: a field of 3 means two pins.
    if (side)
        MakeOutputs(pio, sm, pins >> 10 & 31, optional && side_count > 0 ? side_count - 1 : side_count);
    if (set)
        MakeOutputs(pio, sm, pins >> 5 & 31, pins >> 26 & 7);
    if (out)
        MakeOutputs(pio, sm, pins & 31, pins >> 20 & 63);
}

// PIO INIT MACHINE pio, sm, clock [, pinctrl [, execctrl [, shiftctrl [, line [, sideout [, setout [, outout]]]]]]]
void PioInitMachine(Text text)
{
    const Arguments args(text, 3, 10);
    const int pio = PioBlockArgument(args, 0);
    const unsigned sm = MachineArgument(args, 1);
    const uint32_t divider = ClockDivider(args, 2);
    // Raw register values. Without them the machine has no pins, wraps from 31 to 0 and shifts
    // right.
    const auto pinctrl = static_cast<uint32_t>(args.Int(3, 0, 0xFFFFFFFF, 0));
    const auto execctrl = static_cast<uint32_t>(args.Int(4, 0, 0xFFFFFFFF, kResetExecCtrl));
    const auto shiftctrl = static_cast<uint32_t>(args.Int(5, 0, 0xFFFFFFFF, kResetShiftCtrl));
    const auto line = static_cast<unsigned>(args.Int(6, 0, kPioInstructions - 1, 0));
    const bool side = args.Int(7, 0, 1, 0);
    const bool set = args.Int(8, 0, 1, 0);
    const bool out = args.Int(9, 0, 1, 0);
    // The members go divider, execctrl, shiftctrl, pinctrl, which is not the order of the
    // statement's arguments.
    const pio_sm_config config{divider, execctrl, shiftctrl, pinctrl};
    // pio_sm_init leaves the machine stopped at `line`, so the pin directions are in place before
    // PIO START lets it run.
    pio_sm_init(pio, sm, line, &config);
    MakeConfiguredOutputs(pio, sm, config, side, set, out);
}

// PIO SET BASE pio, base
void PioSetBase(Text text)
{
    const Arguments args(text, 2, 2);
    const int pio = PioBlockArgument(args, 0);
    const int64_t base = args.Int(1);
    if (base != 0 && base != 16)
        error("Valid base values are 0 and 16");
    // A base of 16 moves the 32-pin window to GPIO 16 to 47, and only the larger package brings
    // out the upper ones.
    if (base == 16 && !IsRp2350B())
        error("Invalid for 60-pin chip");
    pio_set_gpio_base(pio, static_cast<unsigned>(base));
}

// A GP pin for `pio`, whose window starts at `base`.
unsigned getGPpin(Text text, int pio, unsigned base)
{
    const int pin = getpinarg(text);
    const unsigned gpio = GpioOf(pin);
    const auto function = static_cast<int>(gpio_get_function(gpio));
    const int own = static_cast<int>(GpioFunction::Pio0) + pio;
    // A pin that is routed to another PIO block is refused; one routed to this block, or to no PIO
    // block at all, passes this test.
    const bool other_block = function >= static_cast<int>(GpioFunction::Pio0) &&
                             function <= static_cast<int>(GpioFunction::Pio2) && function != own;
    if (other_block || PinEntry(pin) == kReservedAtBoot)
        error("Pin in use");
    if (gpio < base || gpio > base + 31)
        error("Pin out of range for base %", base);
    // The result is relative to the window, as the register fields need it: GP20 with a base of 16
    // gives 4.
    return gpio - base;
}

// Lives only inside PioConfigure, since it holds a reference to that call's arguments.
struct ConfigureFields {
    const Arguments& args;
    int pio;
    unsigned base;

    int64_t Int(int n, int64_t minimum, int64_t maximum, int64_t absent) const
    {
        return args.Int(n, minimum, maximum, absent);
    }
    // The absent value is returned as it stands, already relative to the window, with no pin
    // lookup or check.
    unsigned Pin(int n, unsigned absent) const { return args.Has(n) ? getGPpin(args[n], pio, base) : absent; }
};

// PIO CONFIGURE pio, sm, clock [, start line, side base, side count, side out, set base, set count, set out, out base,
//     out count, out out, in base, jmp pin, wrap target, wrap, side optional, side pindirs, push threshold,
//     pull threshold, autopush, autopull, in right, out right, join rx, join tx [, rx get, rx get and put]]
void PioConfigure(Text text)
{
    const Arguments args(text, 3, kEdition.is_rp2350 ? 29 : 27);
    const int pio = PioBlockArgument(args, 0);
    const unsigned sm = MachineArgument(args, 1);
    const uint32_t divider = ClockDivider(args, 2);
    const unsigned base = kEdition.is_rp2350 ? pio_hw(pio).gpiobase & 16 : 0;
    const ConfigureFields f{args, pio, base};

    const auto line = static_cast<unsigned>(f.Int(3, 0, 31, 0));
    const unsigned side_base = f.Pin(4, 0);
    const auto side_count = static_cast<unsigned>(f.Int(5, 0, 5, 0));
    const bool side_out = f.Int(6, 0, 1, 0);
    const unsigned set_base = f.Pin(7, 0);
    const auto set_count = static_cast<unsigned>(f.Int(8, 0, 5, 0));
    const bool set_out = f.Int(9, 0, 1, 0);
    const unsigned out_base = f.Pin(10, 0);
    const auto out_count = static_cast<unsigned>(f.Int(11, 0, 31, 0));
    const bool out_out = f.Int(12, 0, 1, 0);
    const unsigned in_base = f.Pin(13, 0);
    const unsigned jmp_pin = f.Pin(14, 0);
    const auto wrap_target = static_cast<unsigned>(f.Int(15, 0, 31, 0));
    const auto wrap = static_cast<unsigned>(f.Int(16, 0, 31, 31));
    const bool side_optional = f.Int(17, 0, 1, 0);
    const bool side_pindirs = f.Int(18, 0, 1, 0);
    // For both thresholds, the hardware takes 0 to mean 32 bits, which is why 31 is the largest
    // value accepted.
    const auto push_threshold = static_cast<unsigned>(f.Int(19, 0, 31, 0));
    const auto pull_threshold = static_cast<unsigned>(f.Int(20, 0, 31, 0));
    const bool autopush = f.Int(21, 0, 1, 0);
    const bool autopull = f.Int(22, 0, 1, 0);
    const bool in_right = f.Int(23, 0, 1, 1);
    const bool out_right = f.Int(24, 0, 1, 1);
    const bool join_rx = f.Int(25, 0, 1, 0);
    const bool join_tx = f.Int(26, 0, 1, 0);
    // On other chips the && stops before arguments 27 and 28 are read, as the argument limit there
    // is 27.
    const bool rx_get = kEdition.is_rp2350 && f.Int(27, 0, 1, 0);
    const bool rx_put = kEdition.is_rp2350 && f.Int(28, 0, 1, 0);

    // The optional bit uses up one of the five side-set bits. This and the tests below come after
    // the arguments are read and before any pin or register is written, so a rejected statement
    // leaves the machine as it was.
    if (side_count + side_optional > 5)
        error("Max 4 sideset pins with option set");
    // Joining gives one FIFO the storage of the other, so only one direction can have it. The get
    // and put modes use the receive storage as four separate registers, which rules out either
    // join.
    if (join_rx && join_tx)
        error("Attempt to join both RX and TX FIFOs");
    if ((join_rx || join_tx) && (rx_get || rx_put))
        error("Invalid FIFO configuration");

    // Goes through every pin routed to this block, not just those named here, because IN and WAIT
    // instructions can read pins that no argument mentions.
    for (unsigned gpio = 0; gpio < kMaxGpios; ++gpio) {
        if (static_cast<int>(gpio_get_function(gpio)) == static_cast<int>(GpioFunction::Pio0) + pio)
            gpio_set_input_enabled(gpio, true);
    }
    pio_sm_config c{divider, 0, 0, 0};
    // The checks above keep each value inside its field, so no field can spill into the next. A
    // side base of 2 with one side pin and the optional bit gives 2 << 29 | 2 << 10 = 0x40000800.
    c.pinctrl = (side_count + side_optional) << 29 | set_count << 26 | out_count << 20 | in_base << 15 |
                side_base << 10 | set_base << 5 | out_base;
    // With the defaults this is 31 << 12 = 0x1F000, the same as kResetExecCtrl.
    c.execctrl =
        uint32_t{side_optional} << 30 | uint32_t{side_pindirs} << 29 | jmp_pin << 24 | wrap << 12 | wrap_target << 7;
    // Asking for get and put sets both bits 15 and 14, while get alone sets only bit 14. With the
    // defaults the result equals kResetShiftCtrl.
    c.shiftctrl = uint32_t{join_rx} << 31 | uint32_t{join_tx} << 30 | pull_threshold << 25 | push_threshold << 20 |
                  uint32_t{out_right} << 19 | uint32_t{in_right} << 18 | uint32_t{autopull} << 17 |
                  uint32_t{autopush} << 16 | uint32_t{rx_put} << 15 | uint32_t{rx_get || rx_put} << 14;
    InitMachineInWindow(pio, sm, line, c);
    MakeConfiguredOutputs(pio, sm, c, side_out, set_out, out_out);
}

// WRITEFIFO stands before WRITE, and PROGRAM LINE before PROGRAM. Keep a longer name ahead of the
// one it begins with, or a search that takes the first match would stop at the shorter. A null
// handler marks a form that exists only on the RP2350.
constexpr Subcommand kForms[] = {
    {"EXECUTE", PioExecute},
    {"WRITEFIFO", kEdition.is_rp2350 ? PioWriteFifo : nullptr},
    {"WRITE", PioWrite},
    {"DMA RX", PioDmaRx},
    {"DMA TX", PioDmaTx},
    {"INTERRUPT", PioInterrupt},
    {"READ", PioRead},
    {"PROGRAM LINE", PioProgramLine},
    {"CLEAR", PioClear},
    {"MAKE RING BUFFER", PioMakeRingBuffer},
    {"PROGRAM", PioProgram},
    {"SYNC", PioSync},
    {"START", PioStart},
    {"STOP", PioStop},
    {"INIT MACHINE", PioInitMachine},
    {"SET BASE", kEdition.is_rp2350 ? PioSetBase : nullptr},
    {"CONFIGURE", PioConfigure},
    {"ASSEMBLE", PioAssemble},
};

} // namespace

void cmd_pio()
{
    DispatchSubcommand(cmdline, kForms);
}

} // namespace fw
