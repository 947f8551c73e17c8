// The register map of the simulated chip.
//
// The blocks are plain memory at the chip's addresses, zeroed at every boot, so PEEK, POKE and DMA reach them too. Load
// and store fields directly, except where a comment names the call that gives the access its side effect.
#pragma once

#include <cstddef>
#include <cstdint>

#include "firmware/editions/edition.h"

namespace fw {

using Register = volatile uint32_t;

// The first value on the RP2350, the second on the RP2040.
template <typename T>
constexpr T ForChip(T rp2350, T rp2040)
{
    return kChip == Chip::RP2350 ? rp2350 : rp2040;
}

inline void hw_set_bits(Register& target, uint32_t bits)
{
    target = target | bits;
}

inline void hw_clear_bits(Register& target, uint32_t bits)
{
    target = target & ~bits;
}

inline void hw_write_masked(Register& target, uint32_t value, uint32_t mask)
{
    target = (target & ~mask) | (value & mask);
}

template <typename Block>
Block& RegistersAt(uintptr_t address)
{
    return *reinterpret_cast<Block*>(address);
}

// ---- The four buses ----

inline constexpr uintptr_t sim_apb = 0x40000000;
inline constexpr uintptr_t sim_ahb = 0x50000000;
#ifdef __SANITIZE_ADDRESS__
// AddressSanitizer keeps its own tables at the two high addresses.
inline constexpr uintptr_t sim_sio = 0x60000000;
inline constexpr uintptr_t sim_ppb = 0x61000000;
#else
inline constexpr uintptr_t sim_sio = 0xD0000000;
inline constexpr uintptr_t sim_ppb = 0xE0000000;
#endif

// ---- GPIO ----

// The simulation keeps room for the largest package in every edition.
inline constexpr int kMaxGpios = 48;

// Read through qln_sio_in and qln_sio_hi_in.
inline Register& sio_gpio_in()
{
    return RegistersAt<Register>(sim_sio + 0x04);
}
inline Register& sio_gpio_hi_in()
{
    return RegistersAt<Register>(sim_sio + 0x08);
}
// Changed through qln_sio_write.
inline Register& sio_gpio_out()
{
    return RegistersAt<Register>(sim_sio + 0x10);
}
inline Register& sio_gpio_hi_out()
{
    return RegistersAt<Register>(sim_sio + ForChip(0x14, 0x30));
}
inline Register& sio_gpio_oe()
{
    return RegistersAt<Register>(sim_sio + ForChip(0x30, 0x20));
}
inline Register& sio_gpio_hi_oe()
{
    return RegistersAt<Register>(sim_sio + ForChip(0x34, 0x40));
}

struct GpioControl {
    Register status;
    Register ctrl;

    static constexpr uint32_t kFunctionMask = 0x1F;
};
inline constexpr uintptr_t kIoBank0Base = sim_apb + ForChip(0x28000, 0x14000);
inline GpioControl& gpio_control(unsigned gpio)
{
    return RegistersAt<GpioControl>(kIoBank0Base + 8 * gpio);
}

// Latched edges, four bits a GPIO, in banks of eight GPIOs. Cleared through gpio_acknowledge_irq.
inline Register& gpio_raw_interrupts(unsigned bank)
{
    return RegistersAt<Register>(kIoBank0Base + ForChip(0x230, 0xF0) + 4 * bank);
}

inline constexpr uint32_t kPadPullDown = 1 << 2;
inline constexpr uint32_t kPadPullUp = 1 << 3;
inline constexpr uint32_t kPadInputEnable = 1 << 6;
// Change the pulls through gpio_set_pulls.
inline Register& gpio_pad(unsigned gpio)
{
    return RegistersAt<Register>(sim_apb + ForChip(0x38004, 0x1C004) + 4 * gpio);
}

// ---- Flash interface ----

struct QspiPads {
    Register voltage_select;
    Register sclk;
    Register data[4];
    Register chip_select;
};
inline QspiPads& pads_qspi_hw()
{
    return RegistersAt<QspiPads>(sim_apb + ForChip(0x40000, 0x20000));
}

// The flash's chip select, which the BOOTSEL button pulls low.
inline GpioControl& qspi_chip_select()
{
    return RegistersAt<GpioControl>(sim_apb + ForChip(0x30018, 0x18008));
}
inline constexpr uint32_t kGpioStatusInputHigh = 1 << 17;

// Reached through qln_qmi.
struct QmiRegisters {
    Register direct_csr;
    Register direct_tx;
    Register direct_rx;
    struct Window {
        Register timing;
        Register rfmt;
        Register rcmd;
        Register wfmt;
        Register wcmd;
    } m[2];

    static constexpr uint32_t kEnable = 1 << 0;
    static constexpr uint32_t kBusy = 1 << 1;
    static constexpr uint32_t kAssertCs1 = 1 << 3;
    static constexpr uint32_t kTxEmpty = 1 << 11;
};
static_assert(offsetof(QmiRegisters, m[1].timing) == 0x20);

inline Register& xip_ctrl()
{
    return RegistersAt<Register>(sim_apb + 0xC8000);
}
inline constexpr uint32_t kXipWritableM1 = 1 << 11;

// ---- Identity, reset and watchdog ----

// RP2350: 1 on the 30-GPIO package, 0 on the 48-GPIO one.
inline Register& package_select()
{
    return RegistersAt<Register>(sim_apb + 0x04);
}

inline Register& chip_reset_reason()
{
    return RegistersAt<Register>(sim_apb + ForChip(0x10002C, 0x64008));
}
inline constexpr uint32_t kResetByPowerOn = 1 << 16;

inline Register& watchdog_ctrl()
{
    return RegistersAt<Register>(sim_apb + ForChip(0xD8000, 0x58000));
}
inline constexpr uint32_t kWatchdogEnable = 1 << 30;

// Holds the address of the vector table.
inline Register& scb_vtor()
{
    return RegistersAt<Register>(sim_ppb + 0xED08);
}

// Reached through qln_systick.
struct SysTickRegisters {
    Register csr;
    Register rvr;
    Register cvr;
    Register calib;

    static constexpr uint32_t kEnable = 1 << 0;
    static constexpr uint32_t kCountMask = 0xFFFFFF;
};

// ---- ADC ----

struct AdcRegisters {
    Register cs; // a conversion is started through qln_adc_start
    Register result;
    Register fcs;
    Register fifo;
    Register div;

    static constexpr uint32_t kEnable = 1 << 0;
    static constexpr uint32_t kTemperatureSensor = 1 << 1;
    static constexpr uint32_t kStartMany = 1 << 3;
    static constexpr uint32_t kReady = 1 << 8;
    static constexpr int kInputShift = 12;
    static constexpr uint32_t kInputMask = ForChip(0xFu, 0x7u) << kInputShift;
    static constexpr int kRoundRobinShift = 16;
    static constexpr uint32_t kRoundRobinMask = ForChip(0x1FFu, 0x1Fu) << kRoundRobinShift;

    static constexpr uint32_t kFifoEnable = 1 << 0;
    static constexpr uint32_t kFifoShift = 1 << 1;
    static constexpr uint32_t kFifoDreqEnable = 1 << 3;
    static constexpr uint32_t kFifoEmpty = 1 << 8;
    static constexpr uint32_t kFifoOverflow = 1 << 11;
};
inline AdcRegisters& adc_hw()
{
    return RegistersAt<AdcRegisters>(sim_apb + ForChip(0xA0000, 0x4C000));
}

// ---- PWM ----

inline constexpr int kPwmSlices = ForChip(12, 8);

struct PwmSlice {
    Register csr;
    Register div; // 8.4 fixed point
    Register ctr;
    Register cc; // channel A in the low half, B in the high half
    Register top;

    static constexpr uint32_t kEnable = 1 << 0;
    static constexpr uint32_t kPhaseCorrect = 1 << 1;
    static constexpr uint32_t kInvertA = 1 << 2;
    static constexpr uint32_t kInvertB = 1 << 3;
    // What the counter counts: the divided clock, or something on the B pin.
    static constexpr uint32_t kClockModeMask = 3 << 4;
    static constexpr uint32_t kCountRisingB = 2 << 4;
};

struct PwmRegisters {
    PwmSlice slice[kPwmSlices];
    Register en; // written through pwm_set_mask_enabled
    Register intr;
    struct Line {
        Register inte;
        Register intf;
        Register ints;
    } irq[2]; // the RP2040 has only the first
};
static_assert(offsetof(PwmRegisters, intr) == ForChip(0xF4, 0xA4));
inline PwmRegisters& pwm_hw()
{
    return RegistersAt<PwmRegisters>(sim_apb + ForChip(0xA8000, 0x50000));
}

// ---- UART, SPI and I2C ----

struct UartRegisters {
    Register dr;
    Register rsr;
    Register reserved_08[4];
    Register fr;
    Register reserved_1c;
    Register ilpr;
    Register ibrd;
    Register fbrd;
    Register lcr_h;
    Register cr;
    Register ifls;
    Register imsc;
    Register ris;
    Register mis;
    Register icr;

    static constexpr uint32_t kRxEmpty = 1 << 4; // fr
    static constexpr uint32_t kTxFull = 1 << 5;
    static constexpr uint32_t kTxEmpty = 1 << 7;
    static constexpr uint32_t kRxInterrupt = 1 << 4; // imsc
    static constexpr uint32_t kTxInterrupt = 1 << 5;
    static constexpr uint32_t kRxTimeoutInterrupt = 1 << 6;
};
static_assert(offsetof(UartRegisters, fr) == 0x18 && offsetof(UartRegisters, imsc) == 0x38);
inline UartRegisters& uart_hw(int uart)
{
    return RegistersAt<UartRegisters>(sim_apb + ForChip(0x70000, 0x34000) + uart * ForChip(0x8000, 0x4000));
}

struct SpiRegisters {
    Register cr0;
    Register cr1;
    Register dr;
    Register sr;
    Register cpsr;

    static constexpr uint32_t kDataSizeMask = 0xF; // cr0: bits a frame, less one
    static constexpr uint32_t kPolarity = 1 << 6;
    static constexpr uint32_t kPhase = 1 << 7;
    static constexpr uint32_t kEnable = 1 << 1; // cr1
};
inline SpiRegisters& spi_hw(int spi)
{
    return RegistersAt<SpiRegisters>(sim_apb + ForChip(0x80000, 0x3C000) + spi * ForChip(0x8000, 0x4000));
}

// Nothing drives the I2C blocks' registers.
constexpr uintptr_t I2cBase(int i2c)
{
    return sim_apb + ForChip(0x90000, 0x44000) + i2c * ForChip(0x8000, 0x4000);
}

// ---- DMA ----

inline constexpr int kDmaChannels = ForChip(16, 12);

// Four views of the same four registers; the last word of each starts the channel. Written through qln_dma_store.
struct DmaChannel {
    Register read_addr, write_addr, transfer_count, ctrl_trig;
    Register al1_ctrl, al1_read_addr, al1_write_addr, al1_transfer_count_trig;
    Register al2_ctrl, al2_transfer_count, al2_read_addr, al2_write_addr_trig;
    Register al3_ctrl, al3_write_addr, al3_transfer_count, al3_read_addr_trig;

    static constexpr uint32_t kEnable = 1 << 0;
    static constexpr int kDataSizeShift = 2;
    static constexpr uint32_t kIncrementRead = 1 << 4;
    static constexpr uint32_t kIncrementWrite = 1 << ForChip(6, 5);
    static constexpr int kRingSizeShift = ForChip(8, 6);
    static constexpr uint32_t kRingOnWrite = 1 << ForChip(12, 10);
    static constexpr int kChainToShift = ForChip(13, 11);
    static constexpr int kPacingShift = ForChip(17, 15);
    static constexpr uint32_t kIrqQuiet = 1 << ForChip(23, 21);
    static constexpr uint32_t kBusy = 1 << ForChip(26, 24);
};

struct DmaRegisters {
    DmaChannel ch[16];
    Register intr;
    struct Line {
        Register inte;
        Register intf;
        Register ints;
        Register reserved;
    } irq[ForChip(4, 2)];
    Register timers[3];
    Register multi_channel_trigger; // written through qln_dma_store
    Register reserved[4];
    Register abort; // written through qln_dma_store
};
static_assert(offsetof(DmaRegisters, multi_channel_trigger) == ForChip(0x450, 0x430));
static_assert(offsetof(DmaRegisters, abort) == ForChip(0x464, 0x444));
inline DmaRegisters& dma_hw()
{
    return RegistersAt<DmaRegisters>(sim_ahb);
}

// ---- PIO ----

inline constexpr int kPioBlocks = ForChip(3, 2);
inline constexpr int kPioMachines = 4;
inline constexpr int kPioInstructions = 32;

// The status, FIFO, IRQ and INSTR registers are reached through the qln_pio_ calls of sdk/pio.h.
struct PioRegisters {
    Register ctrl;
    Register fstat;
    Register fdebug;
    Register flevel;
    Register txf[kPioMachines];
    Register rxf[kPioMachines];
    Register irq;
    Register irq_force;
    Register input_sync_bypass;
    Register dbg_padout;
    Register dbg_padoe;
    Register dbg_cfginfo;
    Register instr_mem[kPioInstructions];
    struct Machine {
        Register clkdiv;
        Register execctrl;
        Register shiftctrl;
        Register addr;
        Register instr;
        Register pinctrl;
    } sm[kPioMachines];
    // From here on the RP2350 only.
    Register rxf_putget[kPioMachines][4];
    Register gpiobase;
    Register intr;

    static constexpr int kRestartShift = 4; // ctrl
    static constexpr int kClockRestartShift = 8;
};
static_assert(offsetof(PioRegisters, sm) == 0xC8 && offsetof(PioRegisters, gpiobase) == 0x168);
inline PioRegisters& pio_hw(int pio)
{
    return RegistersAt<PioRegisters>(sim_ahb + 0x200000 + pio * 0x100000);
}

} // namespace fw
