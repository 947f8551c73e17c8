// I2C and I2C2: the same sub-commands on the first and the second controller.
//
// A slave is set up as the chip would be, but nothing in the simulation ever addresses it, so SLAVE READ and SLAVE
// WRITE end by their 100 ms time-out.
#include <algorithm>

#include "firmware/devices/buses/i2c_bus.h"
#include "firmware/devices/buses/i2c_state.h"
#include "firmware/devices/pins/external_io.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/bus_data.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/subcommands.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/i2c.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/time/timers.h"

namespace fw {
namespace {

// Carries out the sub-commands of I2C and I2C2. RunOn stores the controller number in block and
// matches the sub-command, and the handler then reaches its controller through Bus() and the pin
// helpers, so block must be set before any of them is used. Master transfers go through
// ProgramTransfer to I2cMasterCommand and leave their outcome in KX.I2C. WRITE, READ and CHECK
// need an open master, SLAVE READ and SLAVE WRITE an open slave. i2c_disable ends both roles, for
// the closing sub-commands and for the reset step.
constexpr int kMaxItems = 255;
constexpr int kSlaveTimeoutMs = 99;
constexpr int kSystemTransferTimeoutMs = 1000;
constexpr int kSystemTimeoutMs = 5;

// The controller of the statement being run.
constinit int block = 0;

I2cBus& Bus()
{
    return i2c_buses[block];
}
uint8_t SdaPin()
{
    return block == 0 ? I2C0SDApin : I2C1SDApin;
}
uint8_t SclPin()
{
    return block == 0 ? I2C0SCLpin : I2C1SCLpin;
}
bool IsSystemBus()
{
    return block == 0 ? I2C0locked : I2C1locked;
}
// The system bus's master waits longer for a program's transfer than for the background's.
bool IsSystemSdaBus()
{
    // The first test keeps an option that is not set from matching any pin.
    return Option.SYSTEM_I2C_SDA && SdaPin() == Option.SYSTEM_I2C_SDA;
}

void RequireMaster()
{
    if (!Bus().enabled)
        error("I2C not open");
}
void RequireSlave()
{
    if (!(Bus().status & kI2cSlaveOpen))
        error("I2C slave not open");
}

void ReservePins()
{
    ExtCfg(SdaPin(), kReservedForFunction);
    ExtCfg(SclPin(), kReservedForFunction);
}

void PullUpPins()
{
    gpio_pull_up(GpioOf(SdaPin()));
    gpio_pull_up(GpioOf(SclPin()));
}

void i2c_enable(int khz)
{
    ReservePins();
    // The SDK takes hertz, so 400 becomes 400000.
    i2c_init(block, khz * 1000);
    PullUpPins();
    Bus().enabled = true;
}

void i2c_disable()
{
    I2cBus& bus = Bus();
    // The slave interrupt is switched off before the mode is changed and the record is cleared, so
    // that it cannot fire on a half-closed bus.
    if (bus.status & kI2cSlaveOpen) {
        const int irq = block == 0 ? I2C0_IRQ : I2C1_IRQ;
        irq_set_enabled(irq, false);
        i2c_set_slave_mode(block, false, 0);
    }
    // Replaces the whole word, so pending slave requests are dropped along with the open flag, and
    // I2CSlaveInterruptDue finds nothing to run.
    bus.status = kI2cClosed;
    bus.address = bus.send_length = bus.receive_length = bus.timeout_ms = 0;
    bus.send_routine = bus.receive_routine = nullptr;
    i2c_deinit(block);
    bus.enabled = false;
    for (const uint8_t pin : {SdaPin(), SclPin()}) {
        if (pin != kNoPin)
            ExtCfg(pin, PinMode::Off);
    }
}

// A program's transfer on the system bus has a second to finish; the background's keeps its short limit.
int ProgramTransfer(uint8_t* destination)
{
    if (IsSystemSdaBus())
        Bus().timeout_ms = kSystemTransferTimeoutMs;
    const int outcome = I2cMasterCommand(block, destination, true);
    // Restored whatever the outcome; otherwise a later background transfer could block for a full
    // second.
    if (IsSystemSdaBus())
        Bus().timeout_ms = kSystemTimeoutMs;
    return outcome;
}

// OPEN speed, timeout
void I2cOpen(Text text)
{
    const Arguments args(text, 3);
    if (args.size() != 2)
        SyntaxError();
    const int64_t khz = args.Int(0);
    if (khz != 100 && khz != 400 && khz != 1000)
        error("Valid speeds 100, 400, 1000");
    const int64_t timeout = args.Int(1);
    // Accepts 0 or 100 and above, so 50 is refused. The test is made on 64 bits, which makes the
    // later cast to int exact.
    if (timeout != 0 && (timeout < 100 || timeout > INT32_MAX))
        StandardError(Err::NumberOutOfBounds);
    // Either role occupies the controller, so an open slave also blocks OPEN.
    if (Bus().enabled || (Bus().status & kI2cSlaveOpen))
        error("I2C already OPEN");
    Bus().timeout_ms = static_cast<int>(timeout);
    i2c_enable(static_cast<int>(khz));
}

// CLOSE, SLAVE CLOSE
void I2cClose(Text text)
{
    checkend(text);
    // The system bus serves the firmware's own drivers, so a program may not close it.
    if (IsSystemBus())
        error("Allocated to System I2C");
    i2c_disable();
}

// WRITE address, option, count, data [, data ...]
void I2cWrite(Text text)
{
    const Arguments args(text, kMaxItems);
    // Commas count as items: four arguments make 7, and an even count means that a comma has
    // nothing after it.
    if (args.items() < 7 || args.items() % 2 == 0)
        SyntaxError();
    RequireMaster();
    const int address = static_cast<int>(args.Int(0));
    const int option = static_cast<int>(args.Int(1));
    if (option < 0 || option > 3)
        StandardError(Err::NumberOutOfBounds);
    const int count = static_cast<int>(args.Int(2, 1, kI2cSendBufferSize));
    uint32_t words[kI2cSendBufferSize];
    // The data is gathered in a local array and staged only just before the transfer, because the
    // send buffer is shared.
    GetCommsTxData(args, 3, count, words);
    I2cBus& bus = Bus();
    // Only the lowest bit matters here: options 1 and 3 keep the bus, 0 and 2 end with a stop.
    bus.status = option & 1 ? kI2cKeepBus : 0;
    bus.address = address;
    // Each value is cut to its low eight bits, so 0x141 is sent as 0x41.
    std::transform(words, words + count, I2C_Send_Buffer, [](uint32_t word) { return uint8_t(word); });
    bus.send_length = count;
    bus.receive_length = 0;
    ProgramTransfer(nullptr);
}

// READ address, option, count, destination [, destination ...]
void I2cRead(Text text)
{
    const Arguments args(text, kMaxItems);
    if (args.items() < 7 || args.items() % 2 == 0)
        SyntaxError();
    RequireMaster();
    const int address = static_cast<int>(args.Int(0));
    const int option = static_cast<int>(args.Int(1, 0, 1));
    const int64_t count = args.Int(2);
    // The upper limit keeps the size of the word array, four bytes for each item, within 32 bits.
    if (count < 1 || count > INT32_MAX / 8)
        StandardError(Err::NumberOutOfBounds);
    // Resolved before the transfer, so that the bus is not used until the arguments have been
    // worked through.
    const CommsDestination destination = GetCommsRxDest(args, 3, static_cast<int>(count));
    auto* bytes = static_cast<uint8_t*>(GetTempMemory(count));
    auto* words = GetTempArray<uint32_t>(count);
    I2cBus& bus = Bus();
    bus.status = option ? kI2cKeepBus : 0;
    bus.address = address;
    bus.send_length = 0;
    bus.receive_length = static_cast<int>(count);
    ProgramTransfer(bytes);
    // The bytes are widened because PutCommsRxData takes words. This happens whatever the outcome,
    // so a program has to look at KX.I2C to know whether the data arrived.
    std::copy_n(bytes, count, words);
    PutCommsRxData(destination, words);
}

// CHECK address
void I2cCheck(Text text)
{
    RequireMaster();
    const int address = static_cast<int>(getinteger(text));
    if (address < 0 || address > 127)
        error("Invalid I2C address");
    uint8_t byte;
    // A direct one-byte read with a limit of 1000 microseconds; the bus record, with its time-out
    // and status, stays as it was.
    const int result = i2c_read_blocking_until(block, address, &byte, 1, false, time_us_64() + 1000);
    kxI2Cvalue = result >= 0 ? kI2cOk : result == kI2cTimeout ? kI2cTimedOut : kI2cNoDevice;
}

// SLAVE OPEN address, send routine, receive routine
void I2cSlaveOpen(Text text)
{
    const Arguments args(text, 5);
    if (args.items() != 5)
        StandardError(Err::ArgumentCount);
    if (Bus().status & kI2cSlaveOpen)
        error("Slave already open");
    const int address = static_cast<int>(args.Int(0));
    // Both routines are looked up before the pins are reserved and the controller is set up.
    const InterruptRoutine send = GetIntAddress(args[1]);
    const InterruptRoutine receive = GetIntAddress(args[2]);
    ReservePins();
    PullUpPins();
    i2c_init(block, 400'000);
    I2cBus& bus = Bus();
    bus.slave_address = address;
    bus.send_routine = send;
    bus.receive_routine = receive;
    IntSignal();
    i2c_set_slave_mode(block, true, address);
    irq_set_enabled(block == 0 ? I2C0_IRQ : I2C1_IRQ, true);
    // Set last, once the hardware is ready. From here RequireSlave passes and OPEN is refused.
    bus.status = kI2cSlaveOpen;
}

// Waits out the time a master has to start clocking.
void WaitForMaster()
{
    I2CTimer = 0;
    // The loop runs while the timer reads 0 to 99 and ends at 100; CheckAbort is called on each
    // pass.
    while (I2CTimer <= kSlaveTimeoutMs)
        CheckAbort();
}

// SLAVE READ most, destination, count variable
void I2cSlaveRead(Text text)
{
    const Arguments args(text, 5);
    if (args.items() != 5)
        SyntaxError();
    RequireSlave();
    const int most = static_cast<int>(args.Int(0));
    if (most < 1 || most > 255)
        StandardError(Err::NumberOutOfBounds);
    const Variable destination = FindWritable(args[1], kTypeNumber | kTypeString, kWholeArray);
    const Variable counter = FindWritable(args[2], kTypeNumber);
    WaitForMaster();
    // Nothing has been received, so a string becomes empty, a numeric destination keeps its
    // values, and the count below is 0.
    if (destination.IsString())
        destination.SetString("");
    counter.SetInteger(0);
}

// SLAVE WRITE count, data [, data ...]
void I2cSlaveWrite(Text text)
{
    const Arguments args(text, kMaxItems);
    if (args.items() < 3 || args.items() % 2 == 0)
        SyntaxError();
    RequireSlave();
    const int count = static_cast<int>(args.Int(0));
    // One less than the 256 places of the array and of the send buffer.
    if (count < 1 || count > 255)
        StandardError(Err::NumberOutOfBounds);
    uint32_t words[kI2cSendBufferSize];
    GetCommsTxData(args, 1, count, words);
    std::transform(words, words + count, I2C_Send_Buffer, [](uint32_t word) { return uint8_t(word); });
    WaitForMaster();
}

constexpr Subcommand kForms[] = {
    {"OPEN", I2cOpen},
    {"CLOSE", I2cClose},
    {"WRITE", I2cWrite},
    {"READ", I2cRead},
    {"CHECK", I2cCheck},
    {"SLAVE OPEN", I2cSlaveOpen},
    {"SLAVE READ", I2cSlaveRead},
    {"SLAVE WRITE", I2cSlaveWrite},
    {"SLAVE CLOSE", I2cClose},
};

void RunOn(int controller)
{
    // Must come first, since the pin helpers in the next test read it.
    block = controller;
    if (SdaPin() == kNoPin || SclPin() == kNoPin)
        error(controller == 0 ? "Pin not set for I2C" : "Pin not set for I2C2");
    if (!TrySubcommand(cmdline, kForms))
        StandardError(Err::UnknownCommand);
}

// Buses that a program left open close when it ends; the system bus stays.
void CloseProgramBuses()
{
    for (const int controller : {0, 1}) {
        // i2c_disable works on block, so it is set for each controller. The value left behind does
        // no harm, as RunOn sets it again for every statement.
        block = controller;
        if (!IsSystemBus() && (Bus().enabled || (Bus().status & kI2cSlaveOpen)))
            i2c_disable();
    }
}

const IoResetStep kReset{IoResetStage::I2c, CloseProgramBuses};

} // namespace

void cmd_i2c()
{
    RunOn(0);
}

void cmd_i2c2()
{
    RunOn(1);
}

} // namespace fw
