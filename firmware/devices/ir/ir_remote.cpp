// IR device, key, routine | IR CLOSE | IR SEND pin, device, key.
//
// The receiver times the edges of its pin: a Sony (SIRC) frame starts with a 2.4 ms mark and a NEC frame with a 9 ms
// one. The millisecond tick finishes the frame (ir_decoder.cpp). The sender makes a Sony 12-bit frame.
#include "firmware/devices/ir/ir_remote.h"

#include "firmware/devices/panels/keypad.h"
#include "firmware/devices/pins/external_io.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_edges.h"
#include "firmware/devices/pins/pin_io.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/lent_storage.h"
#include "firmware/interpreter/subcommands.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/time/ir_decoder.h"
#include "firmware/system/time/timers.h"

namespace fw {

constinit volatile uint8_t IrState = 0;
constinit volatile int IrCount = 0;
constinit volatile int32_t IrBits = 0;

namespace {

enum IrStates : uint8_t {
    kClosed = 0,
    kIdle = 1,
    kFirstEdge = 2,
    kSonyBetweenBits = 3,
    kSonyBitMark = 4,
    kNecLeadMark = 5,
    kNecBetweenBits = 7,
    kNecBitMark = 8,
};

constexpr int kNecBits = 32;
constexpr int kMostSonyBits = 20;
constexpr int kSendStartHalfCycles = 186;
constexpr int kSendOneHalfCycles = 92;
constexpr int kSendZeroHalfCycles = 46;
constexpr int kHalfCycleUs = 13; // a carrier of about 38.5 kHz

constinit volatile uint64_t IRoffset = 0;
constinit volatile int32_t last_nec_bits = 0;

void writeIRclock()
{
    IRoffset = time_us_64();
}

bool Within(uint32_t t, uint32_t low, uint32_t high)
{
    return t >= low && t <= high;
}

void IRHandler()
{
    const uint32_t t = readIRclock();
    switch (IrState) {
    case kIdle:
        writeIRclock();
        IrState = kFirstEdge;
        return;
    case kFirstEdge:
        if (Within(t, 2001, 2799) || Within(t, 8001, 9999)) {
            IrState = t < 5000 ? kSonyBetweenBits : kNecLeadMark;
            IrCount = 0;
            IrBits = 0;
            return writeIRclock();
        }
        return IrReset();
    case kSonyBetweenBits:
        if (!Within(t, 300, 900))
            return IrReset();
        writeIRclock();
        IrState = kSonyBitMark;
        return;
    case kSonyBitMark:
        if (!Within(t, 300, 1500) || IrCount > kMostSonyBits)
            return IrReset();
        if (t > 900)
            IrBits = IrBits | 1 << IrCount;
        IrCount = IrCount + 1;
        writeIRclock();
        IrState = kSonyBetweenBits;
        return;
    case kNecLeadMark:
        if (Within(t, 2001, 2499)) { // a repeat: the last frame again
            IrCount = kNecBits;
            IrBits = last_nec_bits;
            IrState = kNecBitMark;
            return;
        }
        if (!Within(t, 4001, 4999))
            return IrReset();
        IrState = kNecBitMark;
        return writeIRclock();
    case kNecBetweenBits:
        if (!Within(t, 400, 1800))
            return IrReset();
        if (t > 840)
            IrBits = IrBits | static_cast<int32_t>(1u << (31 - IrCount));
        IrCount = IrCount + 1;
        last_nec_bits = IrBits;
        writeIRclock();
        IrState = kNecBitMark;
        return;
    case kNecBitMark:
        if (!Within(t, 400, 700))
            return IrReset();
        if (IrCount == kNecBits)
            return;
        writeIRclock();
        IrState = kNecBetweenBits;
        return;
    default: return;
    }
}

void OnEdge(const GpioEdge& edge)
{
    if (IrState != kClosed && IRpin != kNoPin && edge.gpio == GpioOf(IRpin))
        IRHandler();
}

const EdgeListener kListener{EdgeUser::Ir, OnEdge};

void IrInit()
{
    if (PinEntry(IRpin) >= kReservedForFunction)
        StandardError(Err::PinInUse, IRpin, IRpin);
    // Setting the mode takes the pin off every signal, the receiver's too.
    const uint8_t pin = IRpin;
    ExtCfg(pin, PinMode::Ir);
    IRpin = pin;
    ExtCfg(IRpin, kReservedForFunction);
    PinSetBit(IRpin, PinOp::PullUp);
    // The receiver counts as open from its first state on, so the edges must be heard by then.
    EnablePinEdges(EdgeUser::Ir, IRpin, GPIO_IRQ_EDGE_BOTH);
    IrReset();
}

const StorageUser kStorage{StorageUserKind::Ir, [](const StorageRange& range, const char*& user) {
    if (IrInterrupt && (range.Holds(IrDev) || range.Holds(IrCmd)))
        user = "IR";
}};

void IrClose()
{
    DisablePinEdges(EdgeUser::Ir);
    IrInterrupt = nullptr;
    IrDev = nullptr;
    IrCmd = nullptr;
    if (IRpin != kNoPin)
        ExtCfg(IRpin, PinMode::Off);
    IrState = kClosed;
    IrGotMsg = false;
}

void* IrVariable(Text text, uint8_t float_bit)
{
    const Variable variable = FindVariable(text);
    if (variable.slot->IsConstant())
        StandardError(Err::CannotChangeConstant);
    if (!variable.IsNumber())
        StandardError(Err::InvalidVariable);
    RequireGlobal(variable.data);
    if (variable.IsFloat())
        IrVarType = IrVarType | float_bit;
    return variable.data;
}

// device variable, key variable, routine
void IrOpen(Text text)
{
    if (IRpin == kNoPin)
        error("Pin not configured for IR");
    if (IrState != kClosed)
        StandardError(Err::AlreadyOpen);
    const Arguments args(text, 5);
    if (args.items() != 5)
        SyntaxError();
    IrVarType = 0;
    void* const device = IrVariable(args[0], kIrDeviceIsFloat);
    void* const key = IrVariable(args[1], kIrCommandIsFloat);
    IntSignal();
    IrInterrupt = GetIntAddress(args[2]);
    IrDev = device;
    IrCmd = key;
    IrInit();
}

void IRSendSignal(int pin, int half_cycles)
{
    for (int i = 0; i < half_cycles; ++i) {
        PinSetBit(pin, PinOp::Toggle);
        uSec(kHalfCycleUs);
    }
}

// SEND pin, device, key
void IrSend(Text text)
{
    const Arguments args(text, 5);
    if (args.items() != 5)
        SyntaxError();
    const int pin = getpinarg(args[0]);
    const int device = static_cast<int>(args.Int(1, 0, 31));
    const int key = static_cast<int>(args.Int(2, 0, 127));
    if (PinEntry(pin) >= kReservedForFunction)
        StandardError(Err::PinInUse, pin, pin);
    ExtCfg(pin, PinMode::DigitalOut);
    const int value = key + device * 128;
    IRSendSignal(pin, kSendStartHalfCycles);
    for (int bit = 0; bit < 12; ++bit) {
        uSec(600);
        IRSendSignal(pin, value >> bit & 1 ? kSendOneHalfCycles : kSendZeroHalfCycles);
    }
}

void IrCloseCommand(Text text)
{
    checkend(text);
    if (IrState == kClosed)
        error("Not Open");
    IrClose();
}

void CloseAtReset()
{
    if (IrState != kClosed)
        IrClose();
}

const IoResetStep kReset{IoResetStage::Ir, CloseAtReset};

} // namespace

void IrReset()
{
    IrState = kIdle;
    IrCount = 0;
    IrBits = 0;
    writeIRclock();
}

uint32_t readIRclock()
{
    return static_cast<uint32_t>(time_us_64() - IRoffset);
}

void UserInterruptsOff()
{
    if (IrInterrupt)
        IrClose();
    KeypadClose();
}

void cmd_ir()
{
    static constexpr Subcommand kForms[] = {{"CLOSE", IrCloseCommand}, {"SEND", IrSend}};
    if (!TrySubcommand(cmdline, kForms))
        IrOpen(cmdline);
}

int IrReceiverGpio()
{
    return IrState != 0 && IRpin != kNoPin ? static_cast<int>(GpioOf(IRpin)) : -1;
}

} // namespace fw
