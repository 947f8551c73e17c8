/*
 * Simulates the bus between a program and one DS18B20. StmtOnewire parses the command and pin,
 * then either resets the bus or lets Transfer move the items, as whole bytes or, in bit mode,
 * through OneWireReadBit and OneWireWriteBit. g_bus holds presence and the half-finished bytes,
 * while g_OneWireDevice and g_OneWireReplies hold the chip's side. TEMPR goes round the bus:
 * StmtTemprStart notes a deadline and precision for the pin, and FnTempr waits for that deadline
 * and takes the temperature straight from g_SensorState.
 */
#include "host/interpreter/hardware/buses/one_wire.h"

#include "host/devices/models/ds18b20.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/number_text.h"
#include "host/devices/models/pins.h"
#include "host/devices/models/sensors.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/integers.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/variables/variables.h"
#include "host/interpreter/hardware/pins/pin_argument.h"
#include "platform/clock.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace host {
namespace {

constexpr std::string_view kUsage =
    "Use ONEWIRE RESET pin, ONEWIRE WRITE pin, flag, length, data ... or ONEWIRE READ pin, flag, length, var ...";

// The flags of WRITE and READ, added together. Others are ignored.
constexpr int64_t kResetBefore = 1;
constexpr int64_t kResetAfter = 2;
constexpr int64_t kBitMode = 4;

constexpr int kUsualPrecision = 1;
constexpr int kHighestPrecision = 3;
constexpr int64_t kUsualTemprWaitMs = 200;
constexpr int64_t kLongestTemprSleepMs = 1000;
constexpr int kEventSliceMs = 20;
constexpr int kNoSensorReading = 1000;

struct OneWireBus {
    int presence = 0;
    int write_bits = 0; // gathered in bit mode, least significant first
    int write_count = 0;
    int read_register = 0;
    int read_bits_left = 0;
};

// One bus serves every pin: the pin number only marks the pin's use and appears in the log, so a
// reset on one pin also clears bits gathered through another.
OneWireBus g_bus;

// What TEMPR START left for TEMPR( ) on each pin.
struct Conversion {
    int64_t deadline_ms = 0; // 0: none started
    int precision = kUsualPrecision;
};

std::array<Conversion, kGpPinCount> g_conversions;

void ResetOneWireRun()
{
    PowerUpOneWireDevice();
    // Presence outlives the start of a run, while half-gathered bits are dropped by the
    // initialiser, which zeroes every member it does not name.
    g_bus = {.presence = g_bus.presence};
    g_conversions.fill({});
}

const RunReset kReset{ResetOneWireRun, ResetTime::RunStart};

int64_t Now()
{
    return platform::ElapsedMilliseconds();
}

// An empty queue reads as 0xFF, the same as a line that nobody pulls low.
int TakeQueuedByte()
{
    if (g_OneWireReplies.empty())
        return 0xFF;
    const int byte = g_OneWireReplies.front();
    g_OneWireReplies.pop_front();
    return byte;
}

// Ends one round of the ROM search, once the bit and its complement have been read and the master
// has written its choice. A choice that differs from the ROM bit makes the device drop out, but
// presence falls to 0 only after the 64th round.
void FinishSearchBit(int bit)
{
    OneWireSearch& search = g_OneWireDevice.search;
    if (bit != GetDs18b20RomBit(search.bit))
        search.lost = true;
    search.step = 0;
    if (++search.bit < OneWireSearch::kRomBits)
        return;
    search.active = false;
    g_OneWireDevice.function_phase = true;
    if (search.lost)
        g_bus.presence = 0;
    AddSimulationLogLine("ONEWIRE: SEARCH ROM finished");
}

// One item of WRITE; the value as the log shows it.
int WriteItem(bool bit_mode)
{
    const int64_t value = EvalInteger();
    if (ErrorPending())
        return 0;
    // Only the low bit or low byte counts: 300 goes out as 44 in byte mode and as 0 in bit mode.
    const int kept = static_cast<int>(value & (bit_mode ? 1 : 0xFF));
    if (g_bus.presence == 0)
        return kept; // an open bus takes whatever is written
    if (bit_mode)
        OneWireWriteBit(kept);
    else
        LogOneWireCommand(static_cast<uint8_t>(kept));
    return kept;
}

int ReadItem(bool bit_mode)
{
    // The variable is scanned before the bus is touched, so a bad name does not use up a queued
    // byte or bit.
    const VariableRef variable = ScanVariableForWrite();
    if (ErrorPending())
        return 0;
    int value = bit_mode ? 1 : 0xFF; // the pull-up's idle level
    if (g_bus.presence != 0)
        value = bit_mode ? OneWireReadBit() : TakeQueuedByte();
    AssignVariable(variable, FloatValue(value));
    return value;
}

void Transfer(const std::string& command, int gp)
{
    if (!ExpectCommaOrError(kUsage))
        return;
    const int64_t flag = EvalInteger();
    if (!ExpectCommaOrError(kUsage))
        return;
    const int64_t length = EvalInteger();
    if (ErrorPending())
        return;
    if (flag & kResetBefore)
        OneWireReset(gp);
    const bool bit_mode = (flag & kBitMode) != 0;
    std::string items;
    // Each item acts on the bus as soon as it is parsed; an error in the third leaves the first
    // two done. A length of 0 or less moves nothing, though the resets that the flag asks for
    // still happen.
    for (int64_t item = 0; item < length; ++item) {
        if (!ExpectCommaOrError(kUsage))
            return;
        const int value = command == "WRITE" ? WriteItem(bit_mode) : ReadItem(bit_mode);
        if (ErrorPending())
            return;
        items += " " + FormatHexByte(value).substr(2);
    }
    if (!ExpectStatementEnd())
        return;
    if (flag & kResetAfter)
        OneWireReset(gp);
    AddSimulationLogLine("ONEWIRE " + command + " " + GpText(gp) + ":" + items);
}

// The resolution that the precision gives, in degrees.
double ReadingStep(int precision)
{
    switch (precision) {
    case 0: return 0.5;
    case 2: return 0.125;
    case 3: return 0.0625;
    default: return 0.25;
    }
}

// The conversion takes its time, during which the window and the Stop button must still answer.
bool WaitForConversion(int64_t deadline_ms)
{
    // The wait is capped at one second from now even when the deadline lies further off. It runs
    // in slices of at most 20 ms, and a false from WaitInsideStatement ends it early.
    const int64_t until = std::min(deadline_ms, Now() + kLongestTemprSleepMs);
    for (int64_t left = until - Now(); left > 0; left = until - Now()) {
        if (!WaitInsideStatement(static_cast<int>(std::min<int64_t>(left, kEventSliceMs))))
            return false;
    }
    return true;
}

} // namespace

int GetOneWirePresence()
{
    return g_bus.presence;
}

void OneWireReset(int gp)
{
    ResetOneWireDevice();
    g_bus = {.presence = g_SensorState.no_sensor ? 0 : 1};
    SetPinDeviceUse(gp, "ONEWIRE");
}

int OneWireReadBit()
{
    OneWireSearch& search = g_OneWireDevice.search;
    if (search.active) {
        // A device that has dropped out leaves the line to the pull-up, but the master still counts its slots, so
        // the search ends after 64 bits all the same.
        const int bit = GetDs18b20RomBit(search.bit);
        // Each search round is a fixed cycle: step 0 gives the ROM bit, step 1 its complement, and
        // step 2 gives 1 until a write moves the search on. A lost device gives 1 twice, which a
        // master takes as nobody answering.
        switch (search.step) {
        case 0: search.step = 1; return search.lost ? 1 : bit;
        case 1: search.step = 2; return search.lost ? 1 : 1 - bit;
        default: return 1;
        }
    }
    // A new byte is fetched only when the last one is used up, and its lowest bit leaves first:
    // 0x28 is read as 0, 0, 0, 1, 0, 1, 0, 0.
    if (g_bus.read_bits_left == 0) {
        g_bus.read_register = TakeQueuedByte();
        g_bus.read_bits_left = 8;
    }
    const int bit = g_bus.read_register & 1;
    g_bus.read_register >>= 1;
    --g_bus.read_bits_left;
    return bit;
}

void OneWireWriteBit(int bit)
{
    const OneWireSearch& search = g_OneWireDevice.search;
    if (search.active) {
        // Until the master has read the bit and its complement, what it writes is no choice.
        if (search.step == 2)
            FinishSearchBit(bit & 1);
        return;
    }
    // The first bit written lands in bit 0, so 0, 0, 1, 1, 0, 0, 1, 1 makes 0xCC. Fewer than eight
    // bits stay here across statements until the rest arrive or a reset clears them.
    g_bus.write_bits |= (bit & 1) << g_bus.write_count;
    if (++g_bus.write_count < 8)
        return;
    const auto byte = static_cast<uint8_t>(g_bus.write_bits);
    g_bus.write_bits = g_bus.write_count = 0;
    LogOneWireCommand(byte);
}

void StmtOnewire()
{
    const std::string command = ScanName();
    if (!Require(command == "RESET" || command == "WRITE" || command == "READ", kUsage))
        return;
    const int gp = ParsePinArgument();
    if (gp < 0)
        return;
    if (command != "RESET")
        return Transfer(command, gp);
    if (!ExpectStatementEnd())
        return;
    OneWireReset(gp);
    AddSimulationLogLine("ONEWIRE RESET " + GpText(gp) +
                         (g_bus.presence ? ": a DS18B20 answered"
                                         : ": no device (No sensor is ticked in the Temperature / Humidity window)"));
}

void StmtTemprStart()
{
    if (!Require(AcceptKeyword("START"), "Expected TEMPR START pin [, precision] [, timeout]"))
        return;
    const int gp = ParsePinArgument();
    if (gp < 0)
        return;
    int64_t precision = kUsualPrecision;
    std::optional<int64_t> timeout;
    if (AcceptText(",")) {
        // The precision may be left empty: with ",,400" after the pin it stays 1 and the timeout
        // becomes 400 ms.
        if (PeekChar() != u',')
            precision = EvalInteger();
        if (AcceptText(","))
            timeout = EvalInteger();
    }
    // The range check has to come before the shift below, which is undefined for a negative or
    // very large count. Precision 3 gives 100 << 3 = 800 ms.
    if (!ExpectStatementEnd() ||
        !Require(precision >= 0 && precision <= kHighestPrecision, "TEMPR START: precision must be 0 to 3"))
        return;
    // A finer reading takes longer: 100 ms at 9 bits, doubling with each bit.
    const int64_t wait_ms = timeout.value_or(int64_t{100} << precision);
    SetPinDeviceUse(gp, "DS18B20");
    g_conversions[gp] = {.deadline_ms = Now() + wait_ms, .precision = static_cast<int>(precision)};
    NoteSensorRead(g_SensorState.temperature_last_read, "TEMPR START " + GpText(gp));
}

void FnTempr(InterpValue& result)
{
    if (!ExpectText("("))
        return;
    const int gp = ParsePinArgument();
    if (gp < 0)
        return;
    int64_t wait_ms = kUsualTemprWaitMs;
    ScanOptionalCommaInt(wait_ms);
    if (!ExpectText(")"))
        return;
    SetPinDeviceUse(gp, "DS18B20");
    Conversion& conversion = g_conversions[gp];
    // The timeout given to TEMPR( ) matters only when no START is waiting on this pin; otherwise
    // the deadline from START stands.
    if (conversion.deadline_ms == 0)
        conversion.deadline_ms = Now() + wait_ms;
    // At the command prompt the reading comes at once. A wait that is broken off returns without a
    // result and leaves the conversion pending.
    if (conversion.deadline_ms - Now() >= 1 && !g_AtCommandPrompt && !WaitForConversion(conversion.deadline_ms))
        return;
    // The reading uses up the conversion: deadline and precision go back to their defaults, so the
    // next TEMPR( ) on this pin starts afresh.
    conversion.deadline_ms = 0;
    const double step = ReadingStep(std::exchange(conversion.precision, kUsualPrecision));
    // The temperature is rounded to a whole number of steps: 21.3 at 0.25 is 85.2 steps, so 85,
    // which gives 21.25. Without a sensor the result is 1000, far above what a DS18B20 can
    // measure.
    const double reading = g_SensorState.no_sensor
                               ? kNoSensorReading
                               : static_cast<double>(RoundHalfAway(g_SensorState.temperature / step)) * step;
    SetValueFloat(result, reading);
    NoteSensorRead(g_SensorState.temperature_last_read, "TEMPR(" + GpText(gp) + ")");
}

} // namespace host
