// ONEWIRE RESET | WRITE | READ, TEMPR START and TEMPR(.
//
// The line is driven push-pull between slots: high is driven, not left to a resistor, and a read releases it to the
// pull-up only for the sampling moment. Whole transfers run with interrupts off.
#include "firmware/devices/sensors/one_wire.h"

#include "common/sensors/one_wire.h"

#include "firmware/devices/pins/external_io.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_io.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/bus_data.h"
#include "firmware/interpreter/function_result.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/interpreter/subcommands.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/system/time/timers.h"

namespace fw {

int kxOWvalue = 0;

namespace {

constinit uint8_t search_crc8 = 0;

constexpr int kMaxItems = 255;
// One count is a sixteenth of a degree, so a raw value of 401 is 25.0625.
constexpr double kDegreesPerCount = 0.0625;
// Returned when the sensor still holds the line low after the wait, or when both temperature bytes
// read 0xFF.
constexpr double kNoReading = 1000;
constexpr int kDefaultPrecision = 1;
constexpr int kDefaultWaitMs = 200;

enum OneWireFlags {
    kResetBefore = 1,
    kResetAfter = 2,
    kBitMode = 4,
    kStrongPullUp = 8,
};

enum Command : uint8_t { kSkipRom = 0xCC, kConvert = 0x44, kReadScratchpad = 0xBE, kWriteScratchpad = 0x4E };

// By physical pin: the value of ds18b20Timer at which a conversion is done; 0 for none.
constinit uint32_t* ds18b20Timers = nullptr;

void Release(int pin)
{
    PinSetBit(pin, PinOp::MakeInput);
    PinSetBit(pin, PinOp::PullUp);
    PinSetBit(pin, PinOp::High);
}

// The least significant bit goes first, so 0x44 leaves as 0, 0, 1, 0, 0, 0, 1, 0. The pin must
// already be an output, because ow_writeBit sets only its level.
void WriteByte(int pin, uint8_t byte)
{
    for (int bit = 0; bit < 8; ++bit)
        ow_writeBit(pin, byte >> bit & 1);
}

// The first slot read becomes bit 0. The pin is left released by the last ow_readBit, so whoever
// drives the line next must make it an output again.
uint8_t ReadByte(int pin)
{
    uint8_t byte = 0;
    PinSetBit(pin, PinOp::MakeOutput);
    for (int bit = 0; bit < 8; ++bit)
        byte |= ow_readBit(pin) << bit;
    return byte;
}

// Makes the pin an output once for the whole run, which the level changes in ow_writeBit depend on
// after a read or a release.
void WriteBytes(int pin, std::initializer_list<uint8_t> bytes)
{
    PinSetBit(pin, PinOp::MakeOutput);
    for (const uint8_t byte : bytes)
        WriteByte(pin, byte);
}

// A plain input with its latch low, then driven high or released as the transfer needs.
void PreparePin(int pin, bool as_output)
{
    CheckPin(pin, 0);
    ExtCfg(pin, PinMode::Off);
    gpio_init(GpioOf(pin));
    PinSetBit(pin, PinOp::High);
    PinSetBit(pin, PinOp::OpenCollectorRelease);
    if (as_output)
        PinSetBit(pin, PinOp::MakeOutput);
}

void HoldHigh(int pin)
{
    PinSetBit(pin, PinOp::High);
    PinSetBit(pin, PinOp::MakeOutput);
}

// Clears only the record of the pin's use and leaves its drive alone, so a line that HoldHigh left
// high stays driven after the command has ended.
void FreePin(int pin)
{
    ExtCurrentConfig[PinRow(pin).pin] = 0;
}

struct Transfer {
    int pin;
    int flags;
    int length;
};

Transfer TransferArguments(const Arguments& args)
{
    // The separators count as items: four arguments and three commas make the minimum of 7, and an
    // even count means a missing argument or a stray comma.
    if (args.items() < 7 || args.items() % 2 == 0)
        StandardError(Err::ArgumentCount);
    return {getpinarg(args[0]), static_cast<int>(args.Int(1, 0, 15)), static_cast<int>(args.Int(2, 1, 255))};
}

// The reset has to come first, since it pulls the line low itself; the strong pull-up is the last
// thing done to the line.
void AfterTransfer(const Transfer& transfer)
{
    if (transfer.flags & kResetAfter)
        ow_reset(transfer.pin);
    if (transfer.flags & kStrongPullUp)
        HoldHigh(transfer.pin);
}

// RESET pin
void OneWireReset(Text text)
{
    const int pin = getpinarg(text);
    PreparePin(pin, false);
    ow_reset(pin);
    FreePin(pin);
}

// WRITE pin, flags, length, data [, data ...]
void OneWireWrite(Text text)
{
    const Arguments args(text, kMaxItems);
    const Transfer transfer = TransferArguments(args);
    auto* values = GetTempArray<uint32_t>(transfer.length);
    GetCommsTxData(args, 3, transfer.length, values);
    PreparePin(transfer.pin, true);
    // The transfer goes on whether or not a device answers this reset. Only kxOWvalue keeps the
    // answer, and a reset after the transfer overwrites it.
    if (transfer.flags & kResetBefore)
        ow_reset(transfer.pin);
    // An interrupt inside the 6 us low pulse of a 1 could stretch it until a device takes it for a
    // 0. A slot lasts 70 us, so 255 bytes keep interrupts off for about 143 ms.
    const uint32_t status = save_and_disable_interrupts();
    for (int i = 0; i < transfer.length; ++i) {
        // In bit mode the length counts slots, not bytes, and any nonzero value is sent as a 1.
        if (transfer.flags & kBitMode)
            ow_writeBit(transfer.pin, values[i] != 0);
        else
            WriteByte(transfer.pin, static_cast<uint8_t>(values[i]));
    }
    restore_interrupts(status);
    AfterTransfer(transfer);
    FreePin(transfer.pin);
}

// READ pin, flags, length, destination [, destination ...]
void OneWireRead(Text text)
{
    const Arguments args(text, kMaxItems);
    const Transfer transfer = TransferArguments(args);
    const CommsDestination destination = GetCommsRxDest(args, 3, transfer.length);
    auto* values = GetTempArray<uint32_t>(transfer.length);
    PreparePin(transfer.pin, false);
    if (transfer.flags & kResetBefore)
        ow_reset(transfer.pin);
    const uint32_t status = save_and_disable_interrupts();
    PinSetBit(transfer.pin, PinOp::MakeOutput);
    for (int i = 0; i < transfer.length; ++i)
        values[i] = transfer.flags & kBitMode ? ow_readBit(transfer.pin) : ReadByte(transfer.pin);
    restore_interrupts(status);
    AfterTransfer(transfer);
    PutCommsRxData(destination, values);
    FreePin(transfer.pin);
}

// Sets the resolution and starts a conversion; the line is then driven high, as parasite power needs.
void Init_ds18b20(int pin, int precision)
{
    CheckPin(pin, 0);
    ExtCfg(pin, PinMode::Off);
    gpio_init(GpioOf(pin));
    ow_reset(pin);
    const uint32_t status = save_and_disable_interrupts();
    // The two zeros fill the alarm bytes, and the third byte is the configuration register, whose
    // bits 5 and 6 hold the resolution: precision 0 to 3 gives 9 to 12 bits, so 1 is sent as 0x20.
    // Skipping the ROM code addresses every device on the line at once.
    WriteBytes(pin, {kSkipRom, kWriteScratchpad, 0x00, 0x00, static_cast<uint8_t>(precision << 5)});
    ow_reset(pin);
    WriteBytes(pin, {kSkipRom, kConvert});
    restore_interrupts(status);
    PinSetBit(pin, PinOp::PullUp);
    HoldHigh(pin);
    ExtCfg(pin, kReservedForDs18b20);
}

void ForgetConversions()
{
    FreeMemorySafe(&ds18b20Timers);
}

const IoResetStep kReset{IoResetStage::Thermometers, ForgetConversions};

} // namespace

void setcrc8(uint8_t value)
{
    search_crc8 = value;
}

uint8_t docrc8(uint8_t value)
{
    search_crc8 = common::OneWireCrc8Step(search_crc8, value);
    return search_crc8;
}

// Low for 481 us, then released; 70 us later a device that is present holds the line low, hence
// the inverted level. The remaining 411 us let its pulse end before the first slot. The pin is
// left as an output.
bool ow_reset(int pin)
{
    PinSetBit(pin, PinOp::High);
    PinSetBit(pin, PinOp::MakeOutput);
    PinSetBit(pin, PinOp::Low);
    uSec(481);
    Release(pin);
    uSec(70);
    kxOWvalue = !PinReadFunc(pin);
    PinSetBit(pin, PinOp::MakeOutput);
    uSec(411);
    return kxOWvalue;
}

// Both forms fill 70 us: 6 low and 64 high for a 1, 60 low and 10 high for a 0. The pin must be an
// output on entry.
void ow_writeBit(int pin, bool bit)
{
    PinSetBit(pin, PinOp::Low);
    uSec(bit ? 6 : 60);
    PinSetBit(pin, PinOp::High);
    uSec(bit ? 64 : 10);
}

bool ow_readBit(int pin)
{
    PinSetBit(pin, PinOp::MakeOutput);
    PinSetBit(pin, PinOp::Low);
    uSec(3);
    Release(pin);
    // The sample falls about 13 us after the falling edge, inside the 15 us for which a device
    // guarantees its bit.
    uSec(10);
    const bool level = PinReadFunc(pin);
    uSec(53);
    return level;
}

// ONEWIRE RESET | WRITE | READ ...
void cmd_onewire()
{
    static constexpr Subcommand kForms[] = {
        {"RESET", OneWireReset},
        {"WRITE", OneWireWrite},
        {"READ", OneWireRead},
    };
    if (!TrySubcommand(cmdline, kForms))
        StandardError(Err::UnknownCommand);
}

// TEMPR START pin [, precision [, milliseconds]]
void cmd_ds18b20()
{
    const Arguments args(cmdline, 1, 5);
    const int pin = getpinarg(args[0]);
    const int precision = static_cast<int>(args.Int(1, 0, 3, kDefaultPrecision));
    // Each step of precision doubles the conversion time: 100, 200, 400 and 800 ms for 0 to 3. An
    // explicit time overrides this.
    int wait_ms = args.Has(1) ? 100 << precision : kDefaultWaitMs;
    if (args.Has(2))
        wait_ms = static_cast<int>(args.Int(2, 100, 2000));
    Init_ds18b20(pin, precision);
    if (!ds18b20Timers)
        ds18b20Timers = GetArray<uint32_t>(kMaxPin + 1);
    ds18b20Timers[PinRow(pin).pin] = ds18b20Timer + wait_ms;
}

// TEMPR(pin [, milliseconds])
void fun_ds18b20()
{
    const Arguments args(ep, 3);
    if (args.items() != 1 && args.items() != 3)
        SyntaxError();
    const int pin = getpinarg(args[0]);
    const int wait_ms = static_cast<int>(args.Int(1, 100, 2000, kDefaultWaitMs));
    uint32_t* const deadline = ds18b20Timers ? &ds18b20Timers[PinRow(pin).pin] : nullptr;
    if (deadline && *deadline) {
        // The signed difference keeps the comparison right when the timer wraps: with a deadline
        // of 0x10 and a timer of 0xFFFFFFF0 it is -32, so the wait goes on.
        while (static_cast<int32_t>(ds18b20Timer - *deadline) < 0)
            CheckAbort();
        *deadline = 0;
    } else {
        // Without a pending TEMPR START the conversion is started here, and the whole wait is
        // spent inside the function. After a START, the milliseconds argument has no effect.
        Init_ds18b20(pin, kDefaultPrecision);
        uSec(wait_ms * 1000);
    }

    double reading = kNoReading;
    // A DS18B20 answers a read slot with 0 while it is still converting. An empty line reads 1
    // through the pull-up and is caught below by its 0xFF bytes.
    if (ow_readBit(pin)) {
        ow_reset(pin);
        const uint32_t status = save_and_disable_interrupts();
        WriteBytes(pin, {kSkipRom, kReadScratchpad});
        const uint8_t low = ReadByte(pin);
        const uint8_t high = ReadByte(pin);
        restore_interrupts(status);
        ow_reset(pin);
        // The cast restores the sign: 0xFF5E is -162 counts, or -10.125 degrees.
        if (low != 0xFF || high != 0xFF)
            reading = static_cast<int16_t>(high << 8 | low) * kDegreesPerCount;
    }
    ExtCfg(pin, PinMode::Off);
    ReturnFloat(reading);
}

} // namespace fw
