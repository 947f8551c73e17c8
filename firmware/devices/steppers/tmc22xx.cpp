// TMC22XX: set-up of TMC2208 and TMC2209 drivers over their single-wire UART, write datagrams only.
#include <cstring>

#include "common/board/tmc22xx.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/devices/steppers/machine.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/sim/chip/systick.h"
#include "firmware/sim/sdk/clocks.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/sim/sdk/time.h"

namespace fw {

// The physical pin of the UART line, or -1 when no set-up has succeeded since the last RUN or NEW.
int TX_pin = -1;

namespace {

constexpr uint32_t kBaud = 115'200;

// Cycles gone since the counter was `start`; it counts down from 0xFFFFFF.
uint32_t CyclesSince(uint32_t start)
{
    return (start - qln_systick().cvr) & SysTickRegisters::kCountMask;
}

// One byte at 115,200 baud: a start bit, eight bits least significant first, a stop bit.
void SendByte(unsigned gpio, uint8_t byte, uint32_t bit_cycles)
{
    const uint16_t frame = static_cast<uint16_t>(1u << 9 | byte << 1);
    uint32_t start = qln_systick().cvr;
    for (int bit = 0; bit < 10; ++bit) {
        gpio_put(gpio, frame >> bit & 1);
        while (CyclesSince(start) < bit_cycles)
            tight_loop_contents();
        start = (start - bit_cycles) & SysTickRegisters::kCountMask;
    }
}

void SendDatagram(unsigned gpio, const common::TmcDatagram& datagram)
{
    const uint32_t bit_cycles = clock_get_hz(clk_sys) / kBaud;
    const uint32_t status = save_and_disable_interrupts();
    for (const uint8_t byte : datagram)
        SendByte(gpio, byte, bit_cycles);
    restore_interrupts(status);
    sleep_us(200);
}

void PrepareLine(unsigned gpio)
{
    // High before the output is enabled: the line idles high, and a low glitch would read as a start bit.
    if (gpio_get_function(gpio) != GpioFunction::Sio) {
        gpio_init(gpio);
        gpio_put(gpio, true);
    }
    gpio_put(gpio, true);
    gpio_set_dir(gpio, true);
    qln_systick().rvr = SysTickRegisters::kCountMask;
    qln_systick().cvr = 0;
    qln_systick().csr = SysTickRegisters::kEnable;
}

void tmc22xx_write_one(unsigned gpio, int address, uint8_t reg, uint32_t value)
{
    PrepareLine(gpio);
    SendDatagram(gpio, common::TmcWriteDatagram(address, reg, value));
}

// SGTHRS or TCOOLTHRS: address, value
void WriteRegister(Text text, uint8_t reg, int64_t largest)
{
    const Arguments args(text, 2);
    if (args.size() != 2 || !args.Has(0) || !args.Has(1))
        StepperError("Syntax");
    const auto address = static_cast<int>(args.Int(0, 0, 3));
    const auto value = static_cast<uint32_t>(args.Int(1, 0, largest));
    if (TX_pin < 0)
        StepperError("TMC22xx not initialized");
    tmc22xx_write_one(GpioOf(TX_pin), address, reg, value);
}

} // namespace

void cmd_TMC22xx()
{
    if (const Text rest = checkstring(cmdline, "SGTHRS"))
        return WriteRegister(rest, common::kTmcSgthrs, 255);
    if (const Text rest = checkstring(cmdline, "TCOOLTHRS"))
        return WriteRegister(rest, common::kTmcTcoolthrs, 1'048'575);
    if (checkstring(cmdline, "CLOSE")) {
        if (TX_pin < 0)
            StepperError("TMC22xx not initialized");
        ExtCfg(TX_pin, PinMode::Off);
        TX_pin = -1;
        return;
    }

    // pin, chip, address, current_mA, hold_percent, microsteps [, rsense [, stealth]]
    const Arguments args(cmdline, 6, 8);
    Text pin_text = args[0];
    while (*pin_text == ' ')
        ++pin_text;
    const int pin = pin_text[0] == '0' && (pin_text[1] == 0 || pin_text[1] == ' ') ? 0 : getpinarg(pin_text);
    // The line is the set-up's until CLOSE, even for another driver on it: up to four TMC2209 share one line at
    // their own addresses, set up one at a time with a CLOSE between, which leaves the drivers as they were set.
    CheckPin(pin, kAcceptDs18b20);
    common::TmcSetup setup;
    setup.chip = static_cast<int>(args.Int(1, 2208, 2209));
    setup.address = static_cast<int>(args.Int(2, 0, setup.chip == 2208 ? 0 : 3));
    setup.current_ma = args.Number(3, 0, 2000);
    setup.hold_percent = static_cast<int>(args.Int(4, 0, 100));
    setup.microsteps = static_cast<int>(args.Int(5, 1, 256));
    if ((setup.microsteps & (setup.microsteps - 1)) != 0)
        StepperError("Microsteps must be one of: 1, 2, 4, 8, 16, 32, 64, 128, or 256");
    setup.rsense = args.size() > 6 && args.Has(6) ? args.Number(6, 0.08, 0.2) : 0.11;
    setup.stealth = args.size() > 7 ? args.Int(7, 0, 1) == 1 : true;

    // The line is taken only once every argument has passed, so a refused set-up leaves other pins alone.
    if (TX_pin >= 0 && TX_pin != pin)
        ExtCfg(TX_pin, PinMode::Off);
    ExtCfg(pin, kReservedForFunction);
    TX_pin = pin;
    const auto registers = common::TmcSetupRegisters(setup);
    if (!registers)
        return; // a current of 0: nothing to send
    const unsigned gpio = GpioOf(pin);
    PrepareLine(gpio);
    for (const common::TmcRegister& reg : *registers)
        SendDatagram(gpio, common::TmcWriteDatagram(setup.address, reg.address, reg.value));
}

void Tmc22xxForget()
{
    TX_pin = -1;
}

} // namespace fw
