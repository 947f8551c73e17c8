// The host interpreter's PIO: three blocks of four state machines, stepped by time on the interpreter's thread.
//
// Registers and FIFO entries are 64-bit: what a program writes into a FIFO stays as it was written, and only the
// shifts of the chip's 32-bit registers reduce values. Pin directions are not modelled, and only GPIO 0-31 are reached.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace host {

inline constexpr int kPioBlockCount = 3;
inline constexpr int kPioMachinesPerBlock = 4;
inline constexpr int kPioMachineCount = kPioBlockCount * kPioMachinesPerBlock;
inline constexpr int kPioMemoryWords = 32;
inline constexpr int kPioFifoCells = 8;

inline constexpr int64_t kPioResetExecCtrl = 0x1F000;
inline constexpr int64_t kPioResetShiftCtrl = 0xC0000;

struct PioStateMachine {
    int64_t pc = 0;
    int64_t x = 0, y = 0;
    int64_t isr = 0, isr_count = 0;
    int64_t osr = 0, osr_count = 32; // 32: empty
    int64_t running = 0;
    double clock = 0;
    int64_t pinctrl = 0, execctrl = kPioResetExecCtrl, shiftctrl = kPioResetShiftCtrl;
    int64_t delay = 0;
    int64_t tx_count = 0, rx_count = 0;
    int64_t irq_wait = 0;
    // The end of an EXEC chain that was cut short: the machine's next instruction.
    bool exec_pending = false;
    uint16_t exec_word = 0;
};

struct PioTickBookkeeping {
    int64_t remainder = 0;    // thousandths of a step
    int64_t last_tick_ms = 0; // 0: not ticked since START
    int64_t instructions = 0; // since START
};

struct PioState {
    std::array<PioStateMachine, kPioMachineCount> machines{};
    std::array<std::array<uint16_t, kPioMemoryWords>, kPioBlockCount> memory{};
    std::array<std::array<int64_t, kPioFifoCells>, kPioMachineCount> tx{}, rx{};
    std::array<int64_t, kPioBlockCount> irq{};
    std::array<std::string, kPioMachineCount> rx_interrupt, tx_interrupt;
    std::array<PioTickBookkeeping, kPioMachineCount> ticks{};
};

inline PioState g_PioState;

// The clock that a program gave, in whole Hz: at least 1, and at most a rate that no tick can use up.
int64_t PioClockHz(double clock);

// One clock: a delay cycle, or the next instruction.
void StepPioStateMachine(int sm);
// 1 when the instruction completed, 0 when it stalled.
int ExecutePioInstruction(int sm, uint16_t word);

int GetPioFifoDepth(int sm, bool rx);
// The callers check for room and for an entry.
void PushPioFifo(int sm, bool rx, int64_t value);
int64_t PopPioFifo(int sm, bool rx);

// Steps a running machine until its RX FIFO holds data (`read`) or its TX FIFO has room, at most 200,000 times.
bool RunPioUntilFifoReady(int sm, bool read);

void ResetPioStateMachine(int sm);
void WritePioPins(int block, int64_t base, int64_t count, int64_t value);
uint32_t ReverseBits32(uint32_t value);

// Raises a FIFO interrupt or the end of a DMA transfer, unless one is waiting already.
void RaisePioInterrupt(const std::string& routine);

} // namespace host
