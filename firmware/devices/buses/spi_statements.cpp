// SPI and SPI2: a program drives the first or the second SPI controller as a master, on the pins that SETPIN gave it.
// A controller counts as open while its transmit pin carries a reservation.
#include <algorithm>

#include "firmware/devices/pins/external_io.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/bus_data.h"
#include "firmware/interpreter/function_result.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/subcommands.h"
#include "firmware/sim/sdk/spi.h"

namespace fw {
namespace {

// Keeps up to two SPI controllers as rows of kControllers whose pins are references, so a row sees
// whatever SETPIN last stored. RunOn and ExchangeOn point `current` at a row before any handler
// runs, and the handlers, Bits and Exchange work on that row only. OPEN stores the word width and
// reserves the pins; WRITE, READ and the functions refuse to run without that reservation. The end
// of a program closes what it opened through the reset step.
constexpr int kMaxItems = 75;
constexpr int64_t kMaxWriteCount = 9'999'999;

struct Controller {
    int number;
    uint8_t& rx_pin;
    uint8_t& tx_pin;
    uint8_t& clock_pin;
    bool& locked;
    const char* pins_message;
};

// Word width of each controller, kept from OPEN to the later statements that call Exchange.
constinit uint8_t spibits = 8, spi2bits = 8;

const Controller kControllers[] = {
    {0, SPI0RXpin, SPI0TXpin, SPI0SCKpin, SPI0locked, "Not all pins set for SPI"},
    {1, SPI1RXpin, SPI1TXpin, SPI1SCKpin, SPI1locked, "Not all pins set for SPI2"},
};

// The controller of the statement being run.
constinit const Controller* current = &kControllers[0];

// Returns a reference, so SpiOpen assigns through it. It follows `current`, which must be set
// first.
uint8_t& Bits()
{
    return current->number == 0 ? spibits : spi2bits;
}

// The kNoPin test comes first, so PinEntry is asked only about a real pin.
bool IsOpenPin(uint8_t pin)
{
    return pin != kNoPin && PinEntry(pin) >= kReservedForFunction;
}

void RequireOpen(uint8_t pin)
{
    if (!IsOpenPin(pin))
        error("Not open");
}

// Sends one word and returns the word clocked in with it. Widths of 9 to 16 bits use the 16-bit
// transfer, 4 to 8 the byte one, and higher bits are dropped: at 8 bits, 0x1FF goes out as 0xFF.
uint32_t Exchange(uint32_t word)
{
    const int spi = current->number;
    if (Bits() > 8) {
        const uint16_t out = static_cast<uint16_t>(word);
        uint16_t in = 0;
        spi_write16_read16_blocking(spi, &out, &in, 1);
        return in;
    }
    const uint8_t out = static_cast<uint8_t>(word);
    uint8_t in = 0;
    spi_write_read_blocking(spi, &out, &in, 1);
    return in;
}

// OPEN speed, mode [, bits]
void SpiOpen(Text text)
{
    if (IsOpenPin(current->tx_pin))
        StandardError(Err::AlreadyOpen);
    const Arguments args(text, 5);
    // items() counts the commas too, so "speed, mode" is 3 and the full form 5.
    if (args.items() < 3)
        StandardError(Err::ArgumentCount);
    const int64_t speed = args.Int(0);
    const int64_t mode = args.Int(1);
    Bits() = static_cast<uint8_t>(args.Int(2, 4, 16, 8));
    const int spi = current->number;
    spi_init(spi, static_cast<uint32_t>(speed));
    SpiRegisters& registers = spi_hw(spi);
    // The format is changed with the controller disabled. Only the enable bit is saved, so the
    // last step turns it on again only if it was on before.
    const uint32_t enabled = registers.cr1 & SpiRegisters::kEnable;
    hw_clear_bits(registers.cr1, SpiRegisters::kEnable);
    // Mode 0 to 3 packs polarity in bit 1 and phase in bit 0: mode 2 sets polarity and leaves
    // phase clear.
    spi_set_format(spi, Bits(), mode & 2, mode & 1);
    hw_set_bits(registers.cr1, enabled);
    // The reservation comes last, because it is what marks the controller as open.
    for (const uint8_t pin : {current->tx_pin, current->rx_pin, current->clock_pin})
        ExtCfg(pin, kReservedForFunction);
}

// WRITE count, data [, data ...]
void SpiWrite(Text text)
{
    RequireOpen(current->tx_pin);
    const Arguments args(text, kMaxItems);
    // An even number of items means a comma with nothing after it.
    if (args.items() % 2 == 0)
        SyntaxError();
    const int count = static_cast<int>(args.Int(0, 0, kMaxWriteCount));
    if (count == 0)
        return;
    auto* words = GetTempArray<uint32_t>(count);
    // The words are gathered before the first goes out, so nothing is parsed between transfers.
    GetCommsTxData(args, 1, count, words);
    std::for_each(words, words + count, Exchange);
}

// READ count, destination [, destination ...]
void SpiRead(Text text)
{
    RequireOpen(current->rx_pin);
    const Arguments args(text, kMaxItems);
    if (args.items() < 3 || args.items() % 2 == 0)
        SyntaxError();
    const int64_t count = args.Int(0);
    if (count < 1 || count > kMaxWriteCount)
        StandardError(Err::NumberOutOfBounds);
    // The destination is worked out before anything is clocked, so an error there costs no bus
    // traffic.
    const CommsDestination destination = GetCommsRxDest(args, 1, static_cast<int>(count));
    auto* words = GetTempArray<uint32_t>(count);
    // The master has to send to receive, so a zero goes out for each word read.
    std::generate(words, words + count, [] { return Exchange(0); });
    PutCommsRxData(destination, words);
}

// Leaves a controller without pins, or one reserved at boot, untouched. The controller is shut
// down before its pins are released.
void Close(const Controller& controller)
{
    if (controller.tx_pin == kNoPin || PinEntry(controller.tx_pin) >= kReservedAtBoot)
        return;
    spi_deinit(controller.number);
    for (const uint8_t pin : {controller.tx_pin, controller.rx_pin, controller.clock_pin}) {
        if (pin != kNoPin)
            ExtCfg(pin, PinMode::Off);
    }
}

// CLOSE
void SpiClose(Text text)
{
    checkend(text);
    if (current->locked)
        error("Allocated to System SPI");
    Close(*current);
}

void RunOn(const Controller& controller)
{
    static constexpr Subcommand kForms[] = {
        {"OPEN", SpiOpen},
        {"WRITE", SpiWrite},
        {"READ", SpiRead},
        {"CLOSE", SpiClose},
    };
    // Set before the dispatch, since the handlers receive only their text.
    current = &controller;
    if (controller.rx_pin == kNoPin || controller.tx_pin == kNoPin || controller.clock_pin == kNoPin)
        error(controller.pins_message);
    DispatchSubcommand(cmdline, kForms);
}

// SPI(value), SPI2(value)
void ExchangeOn(const Controller& controller)
{
    current = &controller;
    if (controller.rx_pin == kNoPin || controller.tx_pin == kNoPin || controller.clock_pin == kNoPin)
        error(controller.pins_message);
    RequireOpen(controller.tx_pin);
    ReturnInteger(Exchange(static_cast<uint32_t>(getinteger(ep))));
}

// What the end of a program does to a controller that it opened; one that start-up reserved stays.
void SPIClose()
{
    // The open test keeps pins that were assigned but never opened from being turned off.
    if (!SPI0locked && IsOpenPin(SPI0TXpin))
        Close(kControllers[0]);
}

void SPI2Close()
{
    if (!SPI1locked && IsOpenPin(SPI1TXpin))
        Close(kControllers[1]);
}

void CloseProgramControllers()
{
    SPIClose();
    SPI2Close();
}

const IoResetStep kReset{IoResetStage::Spi, CloseProgramControllers};

} // namespace

void cmd_spi()
{
    RunOn(kControllers[0]);
}

void cmd_spi2()
{
    RunOn(kControllers[1]);
}

void fun_spi()
{
    ExchangeOn(kControllers[0]);
}

void fun_spi2()
{
    ExchangeOn(kControllers[1]);
}

} // namespace fw
