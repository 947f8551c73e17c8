// PIO(: configuration words for PIO INIT MACHINE, and the blocks' status.
#include "firmware/devices/pins/pin_table.h"
#include "firmware/devices/pio/pio_assembler.h"
#include "firmware/devices/pio/pio_blocks.h"
#include "firmware/devices/pio/pio_dma.h"
#include "firmware/interpreter/basic.h"
#include "firmware/sim/sdk/pio.h"

namespace fw {
namespace {

// An omitted flag counts as 0.
uint32_t Flag(const Arguments& args, int n, int bit)
{
    return static_cast<uint32_t>(args.Int(n, 0, 1, 0)) << bit;
}

// A base pin written as GPn, within the first 32 GPIOs.
uint32_t BasePin(const Arguments& args, int n)
{
    // An omitted base pin gives 0, the same field value as GP0.
    if (!args.Has(n))
        return 0;
    const unsigned gpio = GpioOf(getpinarg(args[n]));
    if (gpio > 31)
        error("% is invalid (valid is % to %)", gpio, 0, 31);
    return gpio;
}

// PIO(PINCTRL sidecount, setcount, outcount [, inbase [, sidebase [, setbase [, outbase]]]])
void PinCtrl(Text text)
{
    const Arguments args(text, 3, 7);
    const auto side = static_cast<uint32_t>(args.Int(0, 0, 5));
    const auto set = static_cast<uint32_t>(args.Int(1, 0, 5));
    const auto out = static_cast<uint32_t>(args.Int(2, 0, 31));
    // The fields follow the PINCTRL register, with the counts on top and five bits for each base
    // pin. For "0, 1, 0, , , GP5" the set count gives &H04000000 and the set base 5 << 5 = &HA0,
    // so the word is &H040000A0.
    ReturnInteger(side << 29 | set << 26 | out << 20 | BasePin(args, 3) << 15 | BasePin(args, 4) << 10 |
                  BasePin(args, 5) << 5 | BasePin(args, 6));
}

// PIO(EXECCTRL GPn, wraptarget, wrap [, sidepindir [, sideen]])
void ExecCtrl(Text text)
{
    const Arguments args(text, 3, 5);
    const uint32_t jmp_pin = BasePin(args, 0);
    const auto target = static_cast<uint32_t>(args.Int(1, 0, 31));
    const auto wrap = static_cast<uint32_t>(args.Int(2, 0, 31));
    // The wrap target sits below the wrap line in the word, although both follow the argument
    // order here. Target 2 and wrap 5 give &H100 + &H5000 = &H5100.
    ReturnInteger(jmp_pin << 24 | target << 7 | wrap << 12 | Flag(args, 3, 29) | Flag(args, 4, 30));
}

// PIO(SHIFTCTRL push, pull [, autopush [, autopull [, inright [, outright [, jointx [, joinrx [, rxget [,
// rxput]]]]]]]])
void ShiftCtrl(Text text)
{
    const Arguments args(text, 2, kEdition.is_rp2350 ? 10 : 8);
    // The thresholds have five bits, and the hardware takes 0 as 32.
    const auto push = static_cast<uint32_t>(args.Int(0, 0, 31));
    const auto pull = static_cast<uint32_t>(args.Int(1, 0, 31));
    // Bit numbers in argument order, starting with the third argument: autopush is bit 16, and
    // inright, the fifth, is bit 18. The last two, 14 and 15, exist only on the RP2350, where the
    // argument limit above lets them be given.
    constexpr int kFlagBits[] = {16, 17, 18, 19, 30, 31, 14, 15};
    uint32_t word = push << 20 | pull << 25;
    // The loop runs over all eight flags on either chip; those beyond the argument limit simply
    // add 0.
    for (int n = 2; n < 10; ++n)
        word |= Flag(args, n, kFlagBits[n - 2]);
    ReturnInteger(word);
}

int BlockOf(Text text)
{
    const Arguments args(text, 1, 1);
    return PioBlockArgument(args, 0);
}

void FStat(Text text)
{
    ReturnInteger(qln_pio_fstat(BlockOf(text)));
}
void FDebug(Text text)
{
    ReturnInteger(qln_pio_sync(BlockOf(text)).fdebug);
}

// PIO(FLEVEL pio [, sm, TX|RX])
void FLevel(Text text)
{
    const Arguments args(text, 3);
    // Two arguments are refused, because a state machine without TX or RX does not name a FIFO.
    if (args.size() != 1 && args.size() != 3)
        SyntaxError();
    const int pio = PioBlockArgument(args, 0);
    const uint32_t levels = qln_pio_flevel(pio);
    if (args.size() == 1)
        return ReturnInteger(levels);
    const auto sm = static_cast<int>(args.Int(1, 0, kPioMachines - 1));
    // Each machine takes eight bits, with transmit lowest. Machine 2 with RX gives a shift of 16 +
    // 4 = 20.
    int shift = sm * 8;
    if (args.Is(2, "RX"))
        shift += 4;
    else if (!args.Is(2, "TX"))
        SyntaxError();
    ReturnInteger(levels >> shift & 0xF);
}

// PIO(READFIFO pio, sm, index)
void ReadFifo(Text text)
{
    const Arguments args(text, 3, 3);
    const int pio = PioBlockArgument(args, 0);
    const auto sm = static_cast<int>(args.Int(1, 0, kPioMachines - 1));
    const auto index = static_cast<int>(args.Int(2, 0, 3));
    // Reads one of the machine's four receive FIFO entries directly by its index. This register
    // view belongs to the RP2350, so the table below offers the form only there.
    ReturnInteger(qln_pio_sync(pio).rxf_putget[sm][index]);
}

// PIO(NEXT LINE [pio])
void NextLine(Text text)
{
    const Arguments args(text, 1);
    if (args.Has(0))
        return ReturnInteger(nextline[PioBlockArgument(args, 0)]);
    // Entry 3 holds a block number, not a line, and is used as an index next. The marker 99 must
    // be caught first, as it lies far outside the four entries.
    if (nextline[3] == kNoPioInUse)
        error("No current PIO in use");
    ReturnInteger(nextline[nextline[3]]);
}

// The wrap forms return what the assembler recorded for the program assembled last, whichever
// block that was, so they suit an EXECCTRL call made before another program is assembled.
constexpr Subcommand kForms[] = {
    {"PINCTRL", PinCtrl},
    {"EXECCTRL", ExecCtrl},
    {"SHIFTCTRL", ShiftCtrl},
    {".WRAP TARGET", [](Text) { ReturnInteger(p_wrap_target); }},
    {"_WRAP TARGET", [](Text) { ReturnInteger(p_wrap_target); }},
    {".WRAP", [](Text) { ReturnInteger(p_wrap); }},
    {"_WRAP", [](Text) { ReturnInteger(p_wrap); }},
    {"FSTAT", FStat},
    {"FDEBUG", FDebug},
    {"FLEVEL", FLevel},
    {"READFIFO", kEdition.is_rp2350 ? ReadFifo : nullptr},
    {"NEXT LINE", NextLine},
    {"DMA RX POINTER", [](Text) { ReturnInteger(PioRxDmaPointer()); }},
    {"DMA TX POINTER", [](Text) { ReturnInteger(PioTxDmaPointer()); }},
};

} // namespace

void fun_pio()
{
    DispatchSubcommand(ep, kForms);
}

} // namespace fw
