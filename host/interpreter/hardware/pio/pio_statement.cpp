// PIO and PIO( on the host interpreter: programs into instruction memory, state machines started and fed, and the
// registers built and read.
#include "host/interpreter/hardware/pio/pio_statement.h"

#include "common/text/encoding.h"
#include "host/devices/models/board.h"
#include "host/devices/models/frontend.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/integers.h"
#include "host/interpreter/core/options.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/statements/handlers.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/core/value.h"
#include "host/interpreter/core/variables/arrays.h"
#include "host/interpreter/core/variables/variables.h"
#include "host/interpreter/hardware/pins/pin_argument.h"
#include "host/interpreter/hardware/pio/pio_assembler.h"
#include "host/interpreter/hardware/pio/pio_machines.h"

#include <cmath>
#include <optional>
#include <vector>

namespace host {
namespace {

// How many optional values after the clock PIO CONFIGURE reads. PioConfigure looks them up by
// position, counted from 0 for start.
constexpr int kConfigureValues = 21;

int HighestBlock()
{
    // The board is asked on each call, so the limit follows its setting. The state arrays have
    // room for three blocks on either board, which keeps block 2 a valid index.
    return g_Board.rp2350 ? 2 : 1;
}

// A block number, or -1 after the error.
int EvalPioIndex()
{
    const int64_t block = EvalInteger();
    // Tested before the range, so that a failed evaluation keeps its own error and isn't reported
    // as a bad block number.
    if (ErrorPending())
        return -1;
    if (block < 0 || block > HighestBlock()) {
        SetInterpreterError("PIO must be 0 to " + std::to_string(HighestBlock()));
        return -1;
    }
    return static_cast<int>(block);
}

// "pio, sm": block x 4 + machine, or -1 after the error.
int ParsePioSmArgs(std::string_view usage)
{
    const int64_t block = EvalInteger();
    if (!ExpectCommaOrError(usage))
        return -1;
    const int64_t machine = EvalInteger();
    if (ErrorPending())
        return -1;
    // This range check is what keeps the result a valid index into the machine, FIFO and tick
    // arrays, which the callers use without testing it again.
    if (block < 0 || block > HighestBlock() || machine < 0 || machine > 3) {
        SetInterpreterError("PIO must be 0 to " + std::to_string(HighestBlock()) + " and the state machine 0 to 3");
        return -1;
    }
    // Block 1, machine 2 gives 1 * 4 + 2 = 6. Dividing by 4 gives the block back, and the
    // remainder the machine.
    return static_cast<int>(block * kPioMachinesPerBlock + machine);
}

// "0" for none, or the name of a SUB or label.
std::string ScanInterruptTarget()
{
    SkipBlanks();
    // The first character decides: an expression that begins with 0 means "none", whatever its
    // value. It is still evaluated, so that the reading goes on behind it.
    if (PeekChar() == '0') {
        EvalNumber();
        return {};
    }
    const std::string name = ScanName();
    // The name is returned even after this error, so a caller that acts on it at once has to look
    // at ErrorPending first.
    if (!IsSubOrLabel(name))
        SetInterpreterError("There is no SUB or label " + name);
    return name;
}

// Reads one argument that may be left out. The comma or bracket that shows the gap isn't consumed:
// it stays for the caller, whose own comma test moves on to the next argument.
int64_t EvalOptionalPinArg(int64_t absent)
{
    SkipBlanks();
    if (PeekChar() == ',' || PeekChar() == ')')
        return absent;
    // A fraction goes to the nearest integer, with halves away from zero: 2.5 becomes 3. PIO
    // CONFIGURE rounds down instead.
    return RoundHalfAway(EvalPinOrNumber());
}

std::string Usage(std::string_view form)
{
    return "Use PIO " + std::string(form);
}

// ---- Programs ----

// PIO ASSEMBLE pio, line$
void PioAssemble()
{
    const int pio = EvalPioIndex();
    if (pio < 0 || !ExpectCommaOrError("Use PIO ASSEMBLE pio, line$"))
        return;
    // The text is evaluated and the end of the statement checked before the assembler sees the
    // line, so a statement with leftover text assembles nothing.
    const std::string line = EvalUtf8String();
    if (ExpectStatementEnd())
        AssemblePioLine(pio, line);
}

// PIO PROGRAM LINE pio, line, instruction
void PioProgramLine()
{
    constexpr std::string_view kUsage = "Use PIO PROGRAM LINE pio, line, instruction";
    const int pio = EvalPioIndex();
    if (pio < 0 || !ExpectCommaOrError(kUsage))
        return;
    const int64_t line = EvalInteger();
    if (!ExpectCommaOrError(kUsage))
        return;
    const int64_t word = EvalInteger();
    if (ExpectStatementEnd())
        g_PioState.memory[pio][((line % 32) + 32) % 32] = static_cast<uint16_t>(word & 0xFFFF);
}

// PIO PROGRAM pio, array%()
void PioProgram()
{
    const int pio = EvalPioIndex();
    if (pio < 0 || !ExpectCommaOrError("Use PIO PROGRAM pio, array%()"))
        return;
    const ArrayRef array = ScanArrayArgument();
    if (!array || !ExpectStatementEnd())
        return;
    // Each array element packs four instructions, the lowest 16 bits first, so element 1 fills
    // words 4 to 7. Eight elements fill the memory; further ones are ignored, and a shorter array
    // leaves the remaining words as they were.
    for (int64_t i = 0; i < std::min<int64_t>(array.Count(), kPioMemoryWords / 4); ++i) {
        const auto element = static_cast<uint64_t>(array.IntegerAt(i));
        for (int word = 0; word < 4; ++word)
            g_PioState.memory[pio][4 * i + word] = static_cast<uint16_t>(element >> (16 * word));
    }
}

// PIO CLEAR pio
void PioClear()
{
    const int pio = EvalPioIndex();
    if (pio < 0 || !ExpectStatementEnd())
        return;
    // Besides the program, the block's four machines are stopped and reset and lose their
    // interrupt routines. Other blocks keep running: for block 1 the loop touches machines 4 to 7.
    g_PioState.memory[pio] = {};
    for (int machine = 0; machine < kPioMachinesPerBlock; ++machine) {
        const int sm = pio * kPioMachinesPerBlock + machine;
        g_PioState.machines[sm].running = 0;
        ResetPioStateMachine(sm);
        g_PioState.rx_interrupt[sm].clear();
        g_PioState.tx_interrupt[sm].clear();
    }
    // The interrupt flags belong to the block and not to a machine, so they are cleared once,
    // outside the loop.
    g_PioState.irq[pio] = 0;
}

// ---- State machines ----

void StopAndReset(int sm)
{
    g_PioState.machines[sm].running = 0;
    ResetPioStateMachine(sm);
}

// PIO INIT MACHINE pio, sm, clock [, pinctrl] [, execctrl] [, shiftctrl] [, start] [, sideout] [, setout] [, outout]
void PioInitMachine()
{
    constexpr std::string_view kUsage = "Use PIO INIT MACHINE pio, sm, clock [, pinctrl] [, execctrl] [, shiftctrl] "
                                        "[, start] [, sideout] [, setout] [, outout]";
    // The subcommand table matches INIT alone, so the second word is checked here.
    if (!AcceptKeyword("MACHINE"))
        return SetInterpreterError(kUsage);
    const int sm = ParsePioSmArgs(kUsage);
    if (sm < 0 || !ExpectCommaOrError(kUsage))
        return;
    PioStateMachine& m = g_PioState.machines[sm];
    const double clock = EvalNumber();
    int64_t values[] = {0, kPioResetExecCtrl, kPioResetShiftCtrl, 0, 0, 0, 0};
    for (int n = 0; n < 7 && AcceptText(","); ++n) {
        SkipBlanks();
        if (PeekChar() == ',' || AtStatementEnd())
            continue;
        values[n] = EvalExactInteger();
        // Indexes 4 to 6 must be 0 or 1. They are checked and not stored, as pin directions aren't
        // modelled.
        if (n >= 4 && !Require(values[n] == 0 || values[n] == 1, "Number out of bounds"))
            return;
    }
    if (!ExpectStatementEnd())
        return;
    // Nothing is stored until the whole statement has been read, so an error leaves the machine as
    // it was. The masks cut the registers to 32 bits: -1 becomes 0xFFFFFFFF. The reset comes last,
    // so any field that it writes overrides the value given here.
    m.clock = clock;
    m.pinctrl = values[0] & 0xFFFFFFFF;
    m.execctrl = values[1] & 0xFFFFFFFF;
    m.shiftctrl = values[2] & 0xFFFFFFFF;
    m.pc = ((values[3] % 32) + 32) % 32;
    StopAndReset(sm);
}

// The common body of START and STOP. It doesn't touch the program counter, X or the FIFOs, so a
// START after a STOP goes on from the line where the machine stood.
void StartOrStop(bool start)
{
    // The string that Usage returns lives until the end of this full expression, which covers the
    // call. Kept in a string_view variable, it would be gone by the next line.
    const int sm = ParsePioSmArgs(Usage(start ? "START pio, sm" : "STOP pio, sm"));
    if (sm < 0 || !ExpectStatementEnd())
        return;
    PioStateMachine& m = g_PioState.machines[sm];
    PioTickBookkeeping& tick = g_PioState.ticks[sm];
    m.running = start ? 1 : 0;
    // Its time counts from the background service's first pass after this.
    tick.remainder = tick.last_tick_ms = 0;
    const std::string where = std::to_string(sm / 4) + ", " + std::to_string(sm % 4);
    if (start) {
        // Cleared at START and not at STOP, because the STOP message below reports the count.
        tick.instructions = 0;
        // Logs the rate after PioClockHz has limited it, which can differ from the clock that the
        // program gave.
        AddSimulationLogLine("PIO START " + where + " at " + std::to_string(PioClockHz(m.clock)) + " Hz from line " +
                             std::to_string(m.pc));
    } else {
        AddSimulationLogLine("PIO STOP " + where + ": " + std::to_string(tick.instructions) +
                             " instructions run, stopped at line " + std::to_string(m.pc) +
                             ", X=" + std::to_string(m.x) + ", delay " + std::to_string(m.delay));
    }
}

void PioStart()
{
    StartOrStop(true);
}
void PioStop()
{
    StartOrStop(false);
}

// PIO EXECUTE pio, sm, instruction
void PioExecute()
{
    constexpr std::string_view kUsage = "Use PIO EXECUTE pio, sm, instruction";
    const int sm = ParsePioSmArgs(kUsage);
    if (sm < 0 || !ExpectCommaOrError(kUsage))
        return;
    const int64_t word = EvalInteger();
    // Runs the instruction at once, whether or not the machine is started. The result is dropped,
    // so a stall isn't reported here.
    if (ExpectStatementEnd())
        ExecutePioInstruction(sm, static_cast<uint16_t>(word & 0xFFFF));
}

// The machine's number within its block, as the program wrote it: index 6 gives "2".
std::string MachineText(int sm)
{
    return std::to_string(sm % kPioMachinesPerBlock);
}

bool PushWhenThereIsRoom(int sm, int64_t value)
{
    // PushPioFifo doesn't check for room, so this has to come first. It steps the machine itself,
    // which lets one statement write more values than the FIFO holds as long as the machine runs
    // and takes them out.
    if (!RunPioUntilFifoReady(sm, false)) {
        SetInterpreterError("PIO WRITE: the TX FIFO is full and state machine " + MachineText(sm) +
                            " isn't emptying it (a real Zedu would wait for ever)");
        return false;
    }
    PushPioFifo(sm, false, value);
    return true;
}

// PIO WRITE pio, sm, count, data [, data ...]
void PioWrite()
{
    constexpr std::string_view kUsage = "Use PIO WRITE pio, sm, count, data [, data ...]";
    const int sm = ParsePioSmArgs(kUsage);
    if (sm < 0 || !ExpectCommaOrError(kUsage))
        return;
    const int64_t count = EvalInteger();
    int64_t written = 0;
    // The count is a limit across all the data, arrays and single values together. With count 5,
    // an array of 3 followed by one value writes 4. Once the count is reached no further comma is
    // accepted, and data still standing there is left for ReportLeftoverText.
    while (!ErrorPending() && written < count && AcceptText(",")) {
        if (IsArrayArgumentNext()) {
            const ArrayRef array = ScanArrayArgument();
            for (int64_t k = 0; array && k < array.Count() && written < count; ++k, ++written) {
                // Values go out one by one as they are read, so those pushed before a failure stay
                // written.
                if (!PushWhenThereIsRoom(sm, array.IntegerAt(k)))
                    return;
            }
        } else {
            const int64_t value = EvalExactInteger();
            if (ErrorPending() || !PushWhenThereIsRoom(sm, value))
                return;
            ++written;
        }
    }
    ReportLeftoverText();
}

// An entry can be any 64-bit value, so no number is free to stand for failure: an empty result
// means that the error has been set.
std::optional<int64_t> TakeFromRx(int sm)
{
    if (!RunPioUntilFifoReady(sm, true)) {
        SetInterpreterError("PIO READ: the RX FIFO is empty and state machine " + MachineText(sm) +
                            " isn't filling it (a real Zedu would wait for ever)");
        return std::nullopt;
    }
    return PopPioFifo(sm, true);
}

// PIO READ pio, sm, count, variable or array%()
void PioRead()
{
    constexpr std::string_view kUsage = "Use PIO READ pio, sm, count, variable or array%()";
    const int sm = ParsePioSmArgs(kUsage);
    if (sm < 0 || !ExpectCommaOrError(kUsage))
        return;
    const int64_t count = EvalInteger();
    if (!ExpectCommaOrError(kUsage))
        return;
    // Without an array, one entry is read, whatever the count. The end of the statement is checked
    // before the entry is taken, so a malformed statement removes nothing from the FIFO.
    if (!IsArrayArgumentNext()) {
        const VariableRef variable = ScanVariableForWrite();
        if (!variable || !ExpectStatementEnd())
            return;
        if (const std::optional<int64_t> value = TakeFromRx(sm))
            AssignVariable(variable, IntegerValue(*value));
        return;
    }
    const ArrayRef array = ScanArrayArgument();
    if (!array || !ExpectStatementEnd())
        return;
    // Checked before reading, so that a machine that never stops pushing can't make the count fill the memory.
    if (array.Count() < count)
        return SetInterpreterError(array.Name() + "() is too small for " + std::to_string(count) + " values");
    // The values are collected first and stored once all have arrived, so a read that fails midway
    // leaves the array untouched. The entries it had already taken are gone from the FIFO. A count
    // of zero or less reads nothing.
    std::vector<int64_t> values;
    for (int64_t k = 0; k < count; ++k) {
        const std::optional<int64_t> value = TakeFromRx(sm);
        if (!value)
            return;
        values.push_back(*value);
    }
    for (int64_t k = 0; k < count; ++k)
        array.SetInteger(k, values[k]);
}

// PIO INTERRUPT pio, sm [, rx_interrupt] [, tx_interrupt]
void PioInterrupt()
{
    const int sm = ParsePioSmArgs("Use PIO INTERRUPT pio, sm [, rx_interrupt] [, tx_interrupt]");
    if (sm < 0)
        return;
    // With no routines named, both are removed.
    if (!AcceptText(",")) {
        if (ExpectStatementEnd()) {
            g_PioState.rx_interrupt[sm].clear();
            g_PioState.tx_interrupt[sm].clear();
        }
        return;
    }
    SkipBlanks();
    // An empty place keeps the RX routine: ", , Name" changes TX alone. A 0 clears a routine,
    // since ScanInterruptTarget then returns an empty name.
    if (PeekChar() != ',')
        g_PioState.rx_interrupt[sm] = ScanInterruptTarget();
    if (!ErrorPending() && AcceptText(","))
        g_PioState.tx_interrupt[sm] = ScanInterruptTarget();
    ReportLeftoverText();
}

// PIO DMA RX|TX pio, sm, count, array%() [, interrupt], or PIO DMA RX|TX OFF
void PioDma()
{
    constexpr std::string_view kUsage = "Use PIO DMA RX | TX pio, sm, count, array%() [, interrupt]";
    const bool rx = AcceptKeyword("RX");
    if (!rx && !AcceptKeyword("TX"))
        return SetInterpreterError(kUsage);
    // The transfer below runs to its end within its own statement, so there is none in progress to
    // stop.
    if (AcceptKeyword("OFF")) {
        ReportLeftoverText();
        return;
    }
    const int sm = ParsePioSmArgs(kUsage);
    if (sm < 0 || !ExpectCommaOrError(kUsage))
        return;
    int64_t count = EvalInteger();
    if (!ExpectCommaOrError(kUsage))
        return;
    const ArrayRef array = ScanArrayArgument();
    if (!array)
        return;
    if (rx) {
        // Receiving refuses an array that is too small, before any entry is taken; sending
        // shortens the count to the array instead.
        if (array.Count() < count)
            return SetInterpreterError(array.Name() + "() is too small for " + std::to_string(count) + " values");
        // The count is tested first, so the machine isn't stepped again after the last entry. If
        // the machine stops delivering, the transfer ends early and, unlike PIO READ, this loop
        // sets no error; the elements received so far are kept.
        for (int64_t k = 0; k < count && RunPioUntilFifoReady(sm, true); ++k)
            array.SetInteger(k, PopPioFifo(sm, true));
    } else {
        count = std::min(count, array.Count());
        for (int64_t k = 0; k < count && RunPioUntilFifoReady(sm, false); ++k)
            PushPioFifo(sm, false, array.IntegerAt(k));
    }
    if (!ErrorPending() && AcceptText(",")) {
        const std::string routine = ScanInterruptTarget();
        // ScanInterruptTarget returns the name even when there is no such routine, so without this
        // test an unknown one would be raised. By now the transfer is over.
        if (!ErrorPending())
            RaisePioInterrupt(routine);
    }
    SkipRestOfStatement();
}

// PIO MAKE RING BUFFER name, size
void PioMakeRingBuffer()
{
    constexpr std::string_view kUsage = "Use PIO MAKE RING BUFFER name, size";
    if (!AcceptKeywords("RING BUFFER"))
        return SetInterpreterError(kUsage);
    const std::string name = ScanName();
    if (name.empty() || !ExpectCommaOrError(kUsage))
        return SetInterpreterError(kUsage);
    const int64_t size = EvalInteger();
    if (!ExpectStatementEnd())
        return;
    // A power of two has a single bit set, so taking 1 away leaves no bit in common: 64 & 63 is 0,
    // while 48 & 47 is 32 and is refused.
    if (size < 8 || size > 32768 || (size & (size - 1)) != 0)
        return SetInterpreterError("PIO MAKE RING BUFFER: the size must be a power of 2 from 8 to 32768 bytes");
    // An integer takes 8 bytes. 256 bytes make 32 integers: the upper bound is 31 with base 0 and
    // 32 with base 1.
    const int64_t upper = size / 8 + g_InterpOptions.base - 1;
    // The array is made by DIM itself, from a statement written for it. This replaces the text
    // being read, so the original statement must have been read to its end before.
    SetStatementText(common::ToUtf16("INTEGER " + name + "(" + std::to_string(upper) + ")"));
    StmtDim();
    if (!ErrorPending())
        AddSimulationLogLine("PIO MAKE RING BUFFER " + name + ": " + std::to_string(size / 8) + " integers (" +
                             std::to_string(size) + " bytes)");
}

// PIO SET BASE pio, base: the host reaches only GPIO 0-31, so the base changes nothing.
void PioSetBase()
{
    if (!AcceptKeyword("BASE"))
        return SetInterpreterError("Use PIO SET BASE pio, base");
    // Both numbers are evaluated and dropped; the block isn't checked against the board.
    EvalNumber();
    if (ExpectCommaOrError("Use PIO SET BASE pio, base")) {
        EvalNumber();
        ReportLeftoverText();
    }
}

// PIO CONFIGURE pio, sm, clock [, start] [, ...]
void PioConfigure()
{
    constexpr std::string_view kUsage = "Use PIO CONFIGURE pio, sm, clock [, start] [, ...]";
    const int sm = ParsePioSmArgs(kUsage);
    if (sm < 0 || !ExpectCommaOrError(kUsage))
        return;
    const double clock = EvalNumber();
    std::array<int64_t, kConfigureValues> v;
    // -1 marks a value that was left out, so a negative value counts as left out too. Values are
    // rounded down: 2.7 becomes 2, and -0.5 becomes -1.
    v.fill(-1);
    for (int n = 0; n < kConfigureValues && AcceptText(","); ++n) {
        SkipBlanks();
        if (PeekChar() != ',' && !AtStatementEnd())
            v[n] = TruncateToInteger(std::floor(EvalPinOrNumber()));
    }
    if (!ExpectStatementEnd())
        return;
    PioStateMachine& m = g_PioState.machines[sm];
    m.clock = clock;
    m.pc = v[0] >= 0 ? v[0] % 32 : 0;
    int64_t pinctrl = 0;
    int64_t execctrl = kPioResetExecCtrl;
    // A pin base takes effect only with a count above 0. Count 2 and base 6 give 2 << 29 | 6 << 10
    // = 0x40001800. The values are 64-bit, so a count of 4 or more doesn't run into a sign bit.
    if (v[2] > 0)
        pinctrl |= (v[2] % 8) << 29 | (v[1] & 31) << 10;
    if (v[3] > 0)
        execctrl |= (v[3] % 2) << 30;
    if (v[5] > 0)
        pinctrl |= (v[5] % 8) << 26 | (v[4] & 31) << 5;
    if (v[7] > 0)
        pinctrl |= (v[7] % 64) << 20 | (v[6] & 31);
    if (v[8] >= 0)
        pinctrl |= (v[8] % 32) << 15;
    if (v[9] >= 0)
        execctrl |= (v[9] % 32) << 24;
    // The reset value already has 31 in the upper wrap field. Left in place, it would swallow any
    // smaller value combined with it: 31 | 5 is still 31.
    execctrl &= ~int64_t{0x1FF80}; // the wrap fields
    if (v[10] >= 0 && v[11] >= 0)
        execctrl |= (v[10] % 32) << 7 | (v[11] % 32) << 12;
    else
        execctrl |= int64_t{31} << 12;
    m.pinctrl = pinctrl;
    m.execctrl = execctrl;
    m.shiftctrl = kPioResetShiftCtrl;
    StopAndReset(sm);
}

// A longer form stands before the one that it begins with, as PROGRAM LINE before PROGRAM, so that
// a search from the top can't take the shorter one for it. WRITEFIFO and READFIFO are second names
// for WRITE and READ.
constexpr Subcommand kForms[] = {
    {"ASSEMBLE", PioAssemble},   {"PROGRAM LINE", PioProgramLine},
    {"PROGRAM", PioProgram},     {"CLEAR", PioClear},
    {"INIT", PioInitMachine},    {"START", PioStart},
    {"STOP", PioStop},           {"EXECUTE", PioExecute},
    {"WRITEFIFO", PioWrite},     {"WRITE", PioWrite},
    {"READFIFO", PioRead},       {"READ", PioRead},
    {"INTERRUPT", PioInterrupt}, {"DMA", PioDma},
    {"MAKE", PioMakeRingBuffer}, {"SET", PioSetBase},
    {"CONFIGURE", PioConfigure},
};

// ---- PIO( ----

// Up to `count` register-builder arguments; the reading stops at the first missing comma.
std::array<int64_t, 8> BuilderArguments(int count)
{
    // Places not reached stay 0, as do those left empty: "1,,,,6" gives 1 at index 0, 6 at index 4
    // and 0 elsewhere.
    std::array<int64_t, 8> values{};
    for (int n = 0; n < count; ++n) {
        if (n > 0 && !AcceptText(","))
            break;
        values[n] = EvalOptionalPinArg(0);
    }
    return values;
}

// Builds a pinctrl word for PIO INIT MACHINE from its fields, highest bits first. "1,,,,6" gives 1
// << 29 | 6 << 10 = 0x20001800. The result is a float, which holds any 32-bit word exactly.
void PinCtrlWord(InterpValue& result)
{
    const auto a = BuilderArguments(7);
    SetValueFloat(result, static_cast<double>((a[0] % 8) << 29 | (a[1] % 8) << 26 | (a[2] % 64) << 20 |
                                              (a[3] % 32) << 15 | (a[4] % 32) << 10 | (a[5] % 32) << 5 | (a[6] % 32)));
}

void ExecCtrlWord(InterpValue& result)
{
    const auto a = BuilderArguments(5);
    // The arguments don't follow the order of the bits: the first goes to bit 24, the second to
    // the wrap target at bit 7 and the third to the wrap end at bit 12.
    SetValueFloat(result, static_cast<double>((a[4] % 2) << 30 | (a[3] % 2) << 29 | (a[0] % 32) << 24 |
                                              (a[2] % 32) << 12 | (a[1] % 32) << 7));
}

void ShiftCtrlWord(InterpValue& result)
{
    // The first two arguments are the push and pull thresholds. A threshold of 32 becomes 0 in its
    // five bits, which is how the chip writes 32.
    const auto a = BuilderArguments(8);
    SetValueFloat(result,
                  static_cast<double>((a[7] % 2) << 31 | (a[6] % 2) << 30 | (a[1] % 32) << 25 | (a[0] % 32) << 20 |
                                      (a[5] % 2) << 19 | (a[4] % 2) << 18 | (a[3] % 2) << 17 | (a[2] % 2) << 16));
}

void FifoStatus(InterpValue& result)
{
    const int pio = EvalPioIndex();
    if (pio < 0)
        return;
    int64_t status = 0;
    for (int i = 0; i < kPioMachinesPerBlock; ++i) {
        const int sm = pio * kPioMachinesPerBlock + i;
        const PioStateMachine& m = g_PioState.machines[sm];
        // Four groups with one bit per machine: RX full from bit 0, RX empty from 8, TX full from
        // 16, TX empty from 24. With all FIFOs empty the word is 0x0F000F00. The depth is asked
        // for each machine and direction, as it isn't the same for all settings.
        status |= int64_t{m.rx_count >= GetPioFifoDepth(sm, true)} << i | int64_t{m.rx_count == 0} << (8 + i) |
                  int64_t{m.tx_count >= GetPioFifoDepth(sm, false)} << (16 + i) | int64_t{m.tx_count == 0} << (24 + i);
    }
    SetValueFloat(result, static_cast<double>(status));
}

void FifoLevel(InterpValue& result)
{
    const int pio = EvalPioIndex();
    if (pio < 0)
        return;
    // Without a machine, all levels come in one word, a byte for each machine with TX in the low
    // half and RX in the high half. Machine 1 with 3 TX and 2 RX entries adds 0x2300.
    if (!AcceptText(",")) {
        int64_t levels = 0;
        for (int i = 0; i < kPioMachinesPerBlock; ++i) {
            const PioStateMachine& m = g_PioState.machines[pio * kPioMachinesPerBlock + i];
            levels |= (m.tx_count % 16) << (8 * i) | (m.rx_count % 16) << (8 * i + 4);
        }
        return SetValueFloat(result, static_cast<double>(levels));
    }
    const int64_t machine = EvalInteger() % 4;
    if (!ExpectCommaOrError("Use PIO(FLEVEL pio, sm, dir)"))
        return;
    const PioStateMachine& m = g_PioState.machines[pio * kPioMachinesPerBlock + machine];
    // The direction is the word RX or TX, or a number: 0 for TX, anything else for RX.
    bool rx = false;
    if (AcceptKeyword("RX"))
        rx = true;
    else if (!AcceptKeyword("TX"))
        rx = EvalNumber() != 0;
    SetValueFloat(result, static_cast<double>(rx ? m.rx_count : m.tx_count));
}

void FifoDebug(InterpValue& result)
{
    // Evaluated for its error alone; the result is 0 for every block.
    EvalPioIndex();
    SetValueFloat(result, 0);
}

void WrapValue(InterpValue& result)
{
    // Both values come from the assembler's shared state and not from a machine's execctrl, so
    // they don't show what a machine was set up with.
    SetValueFloat(result, AcceptKeyword("TARGET") ? g_PioAssembler.wrap_target : g_PioAssembler.wrap);
}

void NextFree(InterpValue& result)
{
    // The word is optional, so it doesn't matter whether it was there.
    AcceptKeyword("LINE");
    SetValueFloat(result, g_PioAssembler.next_free);
}

constexpr Subfunction kFunctionForms[] = {
    {"PINCTRL", PinCtrlWord}, {"EXECCTRL", ExecCtrlWord}, {"SHIFTCTRL", ShiftCtrlWord},
    {"FSTAT", FifoStatus},    {"FLEVEL", FifoLevel},      {"FDEBUG", FifoDebug},
    {".WRAP", WrapValue},     {".LINE", NextFree},        {"NEXT", NextFree},
};

} // namespace

void StmtPio()
{
    DispatchSubcommand(kForms, "Use PIO ASSEMBLE | PROGRAM | CLEAR | INIT MACHINE | START | STOP | EXECUTE | WRITE | "
                               "READ | INTERRUPT | DMA | CONFIGURE");
}

void FnPio(InterpValue& result)
{
    if (!ExpectText("(", "Expected ("))
        return;
    SkipBlanks();
    if (!TrySubfunction(kFunctionForms, result)) {
        return SetInterpreterError("Use PIO(PINCTRL | EXECCTRL | SHIFTCTRL ... ), PIO(FSTAT | FLEVEL | FDEBUG pio) or "
                                   "PIO(.WRAP [TARGET])");
    }
    // Read only when the form succeeded, so that a missing bracket isn't reported on top of the
    // form's own error.
    if (!ErrorPending())
        ReadText(")", "Expected )");
}

} // namespace host
