/*
 * Places programs in the instruction memory of the PIO blocks and sets up state machines through
 * the block registers. The used slots and claimed machines are recorded here, beside the
 * registers. A program is added first, and the offset it gets serves to work out the start address
 * for pio_sm_init, which leaves the machine stopped. Pins come in as GPIO numbers and are moved
 * into the block's window of 32 pins.
 */
#include "firmware/sim/sdk/pio.h"

#include <array>

#include "firmware/sim/sdk/time.h"

namespace fw {
namespace {

constexpr uint32_t kDefaultClockDivider = 0x10000;
constexpr uint32_t kDefaultExecCtrl = 0x1F000;
constexpr uint32_t kDefaultShiftCtrl = 0xC0000;
constexpr int kBadPins = -5;
constexpr uint16_t kJumpTo = 0x0000;

struct Bookkeeping {
    // Bit n stands for instruction slot n.
    uint32_t used_slots = 0;
    uint8_t claimed = 0;
};
constinit std::array<Bookkeeping, kPioBlocks> s_sdk{};

uint32_t SlotMask(unsigned offset, unsigned length)
{
    // A shift by 32 would be undefined, hence the separate case. Offset 28 and length 4 give
    // 0xF0000000.
    const uint32_t run = length >= 32 ? ~0u : (1u << length) - 1;
    return run << offset;
}

unsigned GpioBaseOf(int pio)
{
    return kEdition.is_rp2350 ? pio_hw(pio).gpiobase & 16 : 0;
}

// A pin field of PINCTRL or EXECCTRL moved into the block's window; false when it lies outside.
bool Rebase(uint32_t& word, int shift, unsigned base)
{
    // With base 16, a field of 20 becomes 4, while a field of 3 lies below the window and fails.
    const unsigned pin = word >> shift & 31;
    if (base == 0)
        return true;
    if (pin < base)
        return false;
    word = (word & ~(31u << shift)) | (pin - base) << shift;
    return true;
}

} // namespace

int pio_add_program(int pio, const pio_program* program)
{
    const unsigned length = program->length;
    if (length > kPioInstructions || length == 0)
        return -1;
    Bookkeeping& book = s_sdk[pio];
    // A program without a fixed origin is tried at the top first and then slot by slot downwards:
    // in an empty block, two programs of four instructions land at 28 and 24.
    int offset = program->origin >= 0 ? program->origin : static_cast<int>(kPioInstructions - length);
    if (program->origin >= 0) {
        if (offset + length > kPioInstructions || (book.used_slots & SlotMask(offset, length)))
            return -1;
    } else {
        while (offset >= 0 && (book.used_slots & SlotMask(offset, length)))
            --offset;
        if (offset < 0)
            return -1;
    }
    book.used_slots |= SlotMask(offset, length);
    for (unsigned i = 0; i < length; ++i)
        pio_hw(pio).instr_mem[offset + i] = program->instructions[i];
    return offset;
}

void pio_remove_program(int pio, const pio_program* program, unsigned offset)
{
    // Only the record is cleared. The instructions stay in memory until something overwrites them,
    // and the offset must be the one that pio_add_program returned.
    s_sdk[pio].used_slots &= ~SlotMask(offset, program->length);
}

void pio_clear_instruction_memory(int pio)
{
    s_sdk[pio].used_slots = 0;
    for (unsigned slot = 0; slot < kPioInstructions; ++slot)
        pio_hw(pio).instr_mem[slot] = kJumpTo | slot;
}

void pio_sm_claim(int pio, unsigned sm)
{
    // Claiming a machine twice is no error and stops nobody from using it; the bit is only a note
    // for pio_sm_is_claimed.
    s_sdk[pio].claimed |= static_cast<uint8_t>(1u << sm);
}
void pio_sm_unclaim(int pio, unsigned sm)
{
    s_sdk[pio].claimed &= static_cast<uint8_t>(~(1u << sm));
}
bool pio_sm_is_claimed(int pio, unsigned sm)
{
    return s_sdk[pio].claimed >> sm & 1;
}

pio_sm_config pio_get_default_sm_config()
{
    return {kDefaultClockDivider, kDefaultExecCtrl, kDefaultShiftCtrl, 0};
}

void pio_set_gpio_base(int pio, unsigned base)
{
    // The window starts at GPIO 0 or 16, so bit 4 is the only one kept.
    if constexpr (kEdition.is_rp2350)
        pio_hw(pio).gpiobase = base & 16;
}

void pio_sm_init(int pio, unsigned sm, unsigned initial_pc, const pio_sm_config* config)
{
    PioRegisters& hw = qln_pio_sync(pio);
    // The machine is stopped before its registers change, so that it does not run with a mixture
    // of old and new settings.
    hw_clear_bits(hw.ctrl, 1u << sm);
    PioRegisters::Machine& r = hw.sm[sm];
    const pio_sm_config values = config ? *config : pio_get_default_sm_config();
    r.clkdiv = values.clkdiv;
    r.shiftctrl = values.shiftctrl;
    uint32_t exec = values.execctrl;
    uint32_t pins = values.pinctrl;
    const unsigned base = GpioBaseOf(pio);
    // The fields are the jump pin, then the bases of the out, set, side-set and in pins. If one of
    // them fails, both registers take the words as configured, so a partly moved word is not
    // stored.
    const bool reachable = Rebase(exec, 24, base) && Rebase(pins, 0, base) && Rebase(pins, 5, base) &&
                           Rebase(pins, 10, base) && Rebase(pins, 15, base);
    r.execctrl = reachable ? exec : values.execctrl;
    r.pinctrl = reachable ? pins : values.pinctrl;

    qln_pio_clear_fifos(pio, sm);
    // Each byte of FDEBUG holds one flag for the four machines: for machine 2 the mask is
    // 0x04040404.
    qln_pio_fdebug_clear(pio, 0x01010101u << sm);
    hw_set_bits(hw.ctrl, 1u << (PioRegisters::kRestartShift + sm) | 1u << (PioRegisters::kClockRestartShift + sm));
    // Applies the restart strobes before the jump, which then sets the program counter of the
    // restarted machine.
    qln_pio_sync(pio);
    qln_pio_exec(pio, sm, static_cast<uint16_t>(kJumpTo | (initial_pc & 31)));
}

int pio_sm_set_consecutive_pindirs(int pio, unsigned sm, unsigned base, unsigned count, bool out)
{
    (void)sm;
    const unsigned window = GpioBaseOf(pio);
    if (base < window || base - window + count > 32)
        return kBadPins;
    const unsigned first = base - window;
    // The check above lets a count of 32 through only when the run starts at the window. With
    // window 16, base 18 and count 3 give first = 2 and the mask 0b11100.
    const uint32_t mask = count >= 32 ? ~0u : ((1u << count) - 1) << first;
    qln_pio_set_pins(pio, out ? mask : 0, mask, true);
    return 0;
}

void pio_sm_put_blocking(int pio, unsigned sm, uint32_t word)
{
    // Bits 16 to 19 are the TX-full flags. Each look also runs the machines up to now, which is
    // how the FIFO drains; if the machine is stopped with a full FIFO, this keeps waiting.
    while (qln_pio_fstat(pio) & (1u << (16 + sm)))
        tight_loop_contents();
    qln_pio_put(pio, sm, word);
}

} // namespace fw
