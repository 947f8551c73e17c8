#include "firmware/system/time/ir_decoder.h"

#include "common/ir/remote_frames.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/devices/ir/ir_remote.h"
#include "firmware/sim/sdk/time.h"

#include <algorithm>
#include <optional>

namespace fw {

constinit void* volatile IrDev = nullptr;
constinit void* volatile IrCmd = nullptr;
constinit volatile uint8_t IrVarType = 0;
constinit InterruptRoutine IrInterrupt = nullptr;
constinit volatile bool IrGotMsg = false;

namespace {

// The receiver's states that matter here.
constexpr uint8_t kIrIdle = 1;
constexpr uint8_t kIrSonyBetweenBits = 3;
constexpr uint8_t kIrNecBitMark = 8;
constexpr int kNecFrameBits = 32;

constexpr uint32_t kFrameStallUs = 15000; // a frame that has not gone on for this long is given up
constexpr uint32_t kSonyFrameEndUs = 2800;

constinit common::RemoteRepeatFilter repeat_filter;
constinit uint64_t last_tick_ms = 0;

// The milliseconds since the decoder last ran. A busy PC runs the tick late and then only once, so the filter is
// given the clock's time rather than a count of ticks.
int ElapsedMs()
{
    constexpr uint64_t kLongestStepMs = 1000;
    const uint64_t now = time_us_64() / 1000;
    const uint64_t elapsed = last_tick_ms == 0 || now < last_tick_ms ? 1 : now - last_tick_ms;
    last_tick_ms = now;
    return static_cast<int>(std::clamp<uint64_t>(elapsed, 1, kLongestStepMs));
}

std::optional<common::RemoteCode> CompleteFrame(uint32_t quiet_us)
{
    if (IrState == kIrSonyBetweenBits && quiet_us > kSonyFrameEndUs)
        return common::DecodeSony(IrBits, IrCount);
    if (IrState == kIrNecBitMark && IrCount == kNecFrameBits) {
        const common::RemoteCode code = common::DecodeNec(IrBits);
        IrBits = static_cast<int32_t>(common::NecBitsToKeep(IrBits));
        return code;
    }
    return std::nullopt;
}

void Store(void* variable, bool is_float, int value)
{
    if (!variable)
        return;
    if (is_float)
        *static_cast<volatile double*>(variable) = value;
    else
        *static_cast<volatile int64_t*>(variable) = value;
}

void Deliver(const common::RemoteCode& code)
{
    Store(IrDev, IrVarType & kIrDeviceIsFloat, code.device);
    Store(IrCmd, IrVarType & kIrCommandIsFloat, code.command);
    IrGotMsg = true;
    if (IrInterrupt)
        IntSignal();
}

} // namespace

void TickIrDecoder()
{
    if (IRpin == kNoPin)
        return;
    const int elapsed_ms = ElapsedMs();
    const uint32_t quiet_us = readIRclock();
    // A late tick can find a whole frame already received and long quiet: finish it before giving up on a stall.
    const std::optional<common::RemoteCode> code = CompleteFrame(quiet_us);
    if (!code) {
        if (quiet_us > kFrameStallUs && IrState > kIrIdle)
            IrReset();
        repeat_filter.Tick(elapsed_ms);
        return;
    }
    repeat_filter.Tick(elapsed_ms - 1);
    if (repeat_filter.Accept())
        Deliver(*code);
    IrReset();
}

} // namespace fw
