// The pins of a program that runs on the core, copied into the host's pin state at most every 30 ms, and the
// voltages and signals of the host's sliders passed the other way. Inputs keep the level that the host drives.
#include "host/bridge/poll/core_pins.h"

#include "host/bridge/core/core_library.h"
#include "host/bridge/core/core_table.h"
#include "host/bridge/devices/core_asks.h"
#include "host/bridge/run/core_run.h"
#include "host/bridge/setup/setup_lines.h"
#include "host/devices/models/board.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/core_link.h"
#include "host/devices/models/display/display.h"
#include "host/devices/models/pins.h"

#include <array>
#include <cmath>

namespace host {
namespace {

constexpr int64_t kPinPollPeriodMs = 30;
constexpr int kPinStatusSize = 256;

// The pin mode codes of the firmware's SETPIN table; qln_pin_mode ORs reservation flags above the low byte.
constexpr int kModeCodeMask = 0xFF;
// Codes of one kind lie side by side, so a first code and an offset give the line. The ranges of
// the two chips overlap: 47 and 48 are PWM on the RP2350 but PIO on the RP2040, so a code from 47
// up means nothing until the board is known.
enum CoreModeCode {
    kFree = 0,
    kAnalogue = 1,
    kDigitalIn = 2,
    kFrequency = 3,
    kPeriod = 4,
    kCount = 5,
    kInterruptHigh = 6,
    kInterruptLow = 7,
    kDigitalOut = 8,
    kHeartbeat = 9,
    kInterruptBoth = 10,
    kFirstCom = 11,
    kFirstI2c = 15,
    kFirstSpi = 19,
    kIr = 25,
    kFirstInterruptPin = 26,
    kLastInterruptPin = 29,
    kFirstPwm = 30,
    kLastLowPwm = 45,
    kAnalogueRaw = 46,
    kFirstHighPwm = 47,
    kLastHighPwm = 54,
    kFirstRp2350Pio = 55,
    kLastRp2350Pio = 57,
    kFastFrequency = 58,
    kFirstRp2040Pio = 47,
    kLastRp2040Pio = 48,
};

// Where the voltage slider of a pin is set when the pin starts to count.
constexpr double kCountingSliderVolts = 1.98;

// A 50 Hz-ish period with a 0.4 to 2.6 ms pulse is taken for a servo's signal.
constexpr int64_t kServoPeriodFrom = 15'000'000, kServoPeriodTo = 25'000'000;
// In nanoseconds, like the period above, whose 15 to 25 ms correspond to about 67 down to 40 Hz.
constexpr int64_t kServoHighFrom = 400'000, kServoHighTo = 2'600'000;
constexpr double kNanosecondsPerMs = 1'000'000;
constexpr double kNanosecondsPerSecond = 1e9;
// Smaller changes, here in percent of duty and below in servo position, do not count as news for
// the panel.
constexpr double kDutyChange = 0.05;
constexpr double kServoChange = 0.2;

// What a firmware mode code means to the host's pin panel; the fields after the mode count only
// for the kinds of pin that they belong to.
struct PanelMode {
    PinMode mode;
    std::string role; // of a Special pin
    CounterKind counter = CounterKind::Count;
    PinInterrupt interrupt = PinInterrupt::None; // of a digital input
};

std::string PioRole(int block)
{
    return "PIO" + std::to_string(block);
}

// Turns what qln_pin_mode returned into a panel mode. The fixed codes are tested first, then the
// ranges that both chips share, and last those that depend on the board; a code that fits none is
// shown as "in use".
PanelMode MapModeCode(int entry)
{
    const int code = entry & kModeCodeMask;
    const auto special = [](std::string role) { return PanelMode{PinMode::Special, std::move(role)}; };
    // The whole entry is compared as well: 0 is a free pin, while 0x100 has the free code but a
    // reservation flag, so it is "in use".
    if (code == kFree)
        return entry == kFree ? PanelMode{PinMode::Off} : special("in use");
    if (code == kAnalogue || code == kAnalogueRaw)
        return {PinMode::AnalogIn};
    if (code == kDigitalIn)
        return {PinMode::DigitalIn};
    if (code == kInterruptHigh)
        return {.mode = PinMode::DigitalIn, .interrupt = PinInterrupt::Rising};
    if (code == kInterruptLow)
        return {.mode = PinMode::DigitalIn, .interrupt = PinInterrupt::Falling};
    if (code == kInterruptBoth)
        return {.mode = PinMode::DigitalIn, .interrupt = PinInterrupt::Both};
    if (code == kFrequency || code == kFastFrequency)
        return {PinMode::Counting, {}, CounterKind::Frequency};
    if (code == kPeriod)
        return {PinMode::Counting, {}, CounterKind::Period};
    if (code == kCount)
        return {PinMode::Counting, {}, CounterKind::Count};
    if (code == kDigitalOut || code == kHeartbeat)
        return {PinMode::DigitalOut};
    if (code >= kFirstCom && code < kFirstI2c) {
        // TX and RX alternate: code 13 gives index 2, which is "COM2 TX".
        const int index = code - kFirstCom;
        return special("COM" + std::to_string(index / 2 + 1) + (index % 2 == 0 ? " TX" : " RX"));
    }
    if (code >= kFirstI2c && code < kFirstSpi) {
        // The first two codes are I2C and the next two I2C2, so 17 gives index 2, "I2C2 SDA".
        const int index = code - kFirstI2c;
        return special(std::string(index < 2 ? "I2C" : "I2C2") + (index % 2 == 0 ? " SDA" : " SCL"));
    }
    if (code >= kFirstSpi && code < kIr) {
        static constexpr std::array<const char*, 3> kLines = {" RX", " TX", " CLK"};
        // Three lines for each bus: code 23 gives index 4, which is "SPI2 TX".
        const int index = code - kFirstSpi;
        return special(std::string(index < 3 ? "SPI" : "SPI2") + kLines[index % 3]);
    }
    if (code == kIr)
        return special("IR");
    // Counted from kIr, the code just before the range, so that 26 becomes COUNT1 and 29 COUNT4.
    if (code >= kFirstInterruptPin && code <= kLastInterruptPin)
        return special("COUNT" + std::to_string(code - kIr));
    if (code >= kFirstPwm && code <= kLastLowPwm)
        return {PinMode::Pwm};
    if (g_Board.rp2350) {
        if (code >= kFirstHighPwm && code <= kLastHighPwm)
            return {PinMode::Pwm};
        if (code >= kFirstRp2350Pio && code <= kLastRp2350Pio)
            return special(PioRole(code - kFirstRp2350Pio));
    } else if (code >= kFirstRp2040Pio && code <= kLastRp2040Pio) {
        return special(PioRole(code - kFirstRp2040Pio));
    } else if (code >= kFirstRp2350Pio && code < kFirstRp2350Pio + 2) {
        return special(PioRole(code - kFirstRp2350Pio)); // the RP2040 core numbers its two blocks as the RP2350's
    }
    return special("in use");
}

// What has to last from one poll to the next: the timer, and the signal last sent to each pin, so
// that only changes are sent.
struct PinPoller {
    PollTimer timer{kPinPollPeriodMs};
    std::array<int, kGpPinCount> pushed_millihertz{};
    int backlight = kFullBacklight;
};

PinPoller g_poller;

int BoardLedPin()
{
    return g_Board.rp2350b ? 23 : 25;
}

// The core takes whole thousandths of a hertz, so 12.5 Hz is sent as 12500. A pin that has stopped
// counting is sent 0 once, which takes its signal away.
void PushCountingSignal(int gp, const PinState& pin)
{
    if (!g_CoreApi.qln_pin_freq)
        return;
    const int millihertz = pin.mode == PinMode::Counting ? int(std::lround(GetPinInputFrequency(gp) * 1000)) : 0;
    if (millihertz != g_poller.pushed_millihertz[gp]) {
        g_CoreApi.qln_pin_freq(gp, millihertz);
        g_poller.pushed_millihertz[gp] = millihertz;
    }
}

// True when the panel must show the change.
bool TakeMode(int gp, PinState& pin, const PanelMode& mode, bool level)
{
    // Must come before pin.mode is overwritten below. It acts only on the step into counting, so
    // later polls leave the user's slider alone.
    if (mode.mode == PinMode::Counting && pin.mode != PinMode::Counting) {
        pin.volts = kCountingSliderVolts;
        pin.counter = mode.counter;
        pin.gate_time_ms = mode.counter == CounterKind::Frequency ? kUsualGateTimeMs : 1;
    }
    if (pin.mode != mode.mode || pin.interrupt != mode.interrupt ||
        (mode.mode == PinMode::Special && pin.role != mode.role)) {
        pin.mode = mode.mode;
        pin.role = mode.role;
        pin.interrupt = mode.interrupt;
        pin.level = level;
        // The first digital output found becomes the big LED, unless it is the pin of the board's
        // own LED. Once g_BigLedPin is set, this leaves it alone.
        if (mode.mode == PinMode::DigitalOut && g_BigLedPin < 0 && gp != BoardLedPin())
            g_BigLedPin = gp;
        return true;
    }
    if ((pin.mode == PinMode::DigitalOut || pin.IsPio()) && pin.level != level) {
        pin.level = level;
        return true;
    }
    return false;
}

bool TakePwm(int gp, PinState& pin)
{
    int period = 0, high = 0;
    // No PWM reading, or a period below 1, leaves the pin as it was and keeps the divisions below
    // from dividing by zero.
    if (!g_CoreApi.qln_pwm_get || g_CoreApi.qln_pwm_get(gp, &period, &high) != 1 || period < 1)
        return false;
    const double duty = high * 100.0 / period;
    // A period of 20,000,000 ns with 1,500,000 ns high is a servo signal with a duty of 7.5 %. Its
    // position is (1.5 - 1) / 0.01 = 50, so 1 ms stands for 0 and 2 ms for 100.
    const bool is_servo =
        period >= kServoPeriodFrom && period <= kServoPeriodTo && high >= kServoHighFrom && high <= kServoHighTo;
    const double position = (high / kNanosecondsPerMs - 1) / 0.01;
    // Stored even when the change is too small to show: the period can alter while the duty stays
    // the same.
    g_PwmSliceFrequency[GetPwmSlice(gp) % kMostPwmSlices] = kNanosecondsPerSecond / period;
    // The comparison is with the values last taken over, not last read, so a slow drift adds up
    // until it shows.
    if (std::abs(duty - pin.pwm_duty) <= kDutyChange && is_servo == pin.is_servo &&
        (!is_servo || std::abs(position - pin.servo_position) <= kServoChange))
        return false;
    pin.pwm_duty = duty;
    pin.is_servo = is_servo;
    if (is_servo)
        pin.servo_position = position;
    return true;
}

void TakeBacklight()
{
    const int gp = g_BoardOptions.lcd_backlight_pin;
    // Without a valid backlight pin, an LCD panel on the core or the PWM call, the brightness is
    // left as it is.
    if (gp < 0 || gp >= kGpPinCount || CoreLcdPanelOption().empty() || !g_CoreApi.qln_pwm_get)
        return;
    int period = 0, high = 0;
    // High for 5000 of a period of 10000 gives 50. A pin that gives no PWM reading counts as fully
    // lit.
    const int brightness = g_CoreApi.qln_pwm_get(gp, &period, &high) == 1 && period > 0
                               ? int(std::lround(high * 100.0 / period))
                               : kFullBacklight;
    if (brightness != g_DisplayState.Backlight) {
        g_DisplayState.Backlight = brightness;
        g_DisplayState.RefreshNeeded = true;
    }
}

// Back to 0 at the start of a run, so that the first poll sends a counting pin's signal again even
// if the slider has not moved since the last run.
void ForgetPushedSignals()
{
    g_poller.pushed_millihertz.fill(0);
}

void PollOnSchedule()
{
    if (g_poller.timer.IsDue())
        PollCorePins();
}

// The user flipped an input's level on the board picture.
CoreAnswer DriveInputLevel(int gp)
{
    // Without a run on the core the question stays unanswered; 1 means that the core has been
    // given the level.
    if (!g_CoreRunActive)
        return std::nullopt;
    g_CoreApi.qln_pin_drive(gp, g_PinState[gp].level);
    return 1;
}

CoreAnswer ListPinUses(int)
{
    if (!g_CoreRunActive || !g_CoreApi.qln_pin_status)
        return std::nullopt;
    // Starts with no use for any pin, so a pin with a negative status stays empty instead of
    // keeping an earlier answer.
    g_CorePinUses.assign(g_Board.highest_gp + 1, std::nullopt);
    for (int gp = 0; gp <= g_Board.highest_gp; ++gp) {
        // Zeroed for each pin, so that no text is left over from the pin before.
        std::array<char, kPinStatusSize> text{};
        const int pin = g_CoreApi.qln_pin_status(gp, text.data(), static_cast<int>(text.size()));
        if (pin >= 0)
            g_CorePinUses[gp] = CorePinUse{pin, text.data()};
    }
    return 1;
}

// A core counts the edges of its counting pins itself.
CoreAnswer CountsItsPins(int)
{
    return g_CoreRunActive ? CoreAnswer{1} : std::nullopt;
}

const CoreStep kForget{CoreMoment::RunStart, ForgetPushedSignals};
const CoreStep kPoll{CorePoll::Pins, PollOnSchedule};
// Goes past the timer, so that changes made since the last scheduled poll still reach the panel.
const CoreStep kLastLook{CoreMoment::RunFinished, PollCorePins};
const CoreAnswerer kDrive{CoreAsk::PinLevel, DriveInputLevel};
const CoreAnswerer kUses{CoreAsk::PinUses, ListPinUses};
const CoreAnswerer kCounts{CoreAsk::PinCounts, CountsItsPins};

} // namespace

void PollCorePins()
{
    // Asks whether the core is loaded, not whether a run is active, so the look after a run's end
    // does not depend on the run still counting as active.
    if (!g_CoreRunning || !g_CoreApi.qln_pin_mode)
        return;
    bool changed = false;
    for (int gp = 0; gp < kGpPinCount; ++gp) {
        if (g_Board.IsRadioPin(gp))
            continue;
        const int entry = g_CoreApi.qln_pin_mode(gp);
        // A negative entry is no mode; the pin keeps the state it has.
        if (entry < 0)
            continue;
        PinState& pin = g_PinState[gp];
        // "|=" does not skip its right side, so TakeMode runs for this pin even when an earlier
        // one has already changed.
        changed |= TakeMode(gp, pin, MapModeCode(entry), g_CoreApi.qln_pin_level(gp) != 0);
        // After TakeMode, as it goes by the pin's new mode: a pin that has just begun to count
        // gets its signal in the same poll.
        PushCountingSignal(gp, pin);
        // Sent in millivolts, so 1.98 V goes out as 1980.
        if (pin.mode == PinMode::AnalogIn && g_CoreApi.qln_pin_volts)
            g_CoreApi.qln_pin_volts(gp, int(std::lround(pin.volts * 1000)));
        if (pin.mode == PinMode::Pwm)
            changed |= TakePwm(gp, pin);
    }
    TakeBacklight();
    // One update after the loop serves all the pins that changed.
    if (changed)
        UpdatePinDisplay();
}

} // namespace host
