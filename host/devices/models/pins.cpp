/*
 * Keeps the shared table of pin states: it gives pins modes and roles, translates between GP
 * numbers, header pins and names, and works out what a simulated input reads. Pins reserved by the
 * board options and pins taken by devices are both in Special mode, and the start of the role
 * tells them apart. UpdatePinDisplay tells the registered watchers about changes; MakePinOutput,
 * MakePinCounting and AssignReservedPins leave that call to their caller.
 */
#include "host/devices/models/pins.h"

#include "common/board/pin_map.h"
#include "common/text/ascii.h"
#include "common/text/split.h"
#include "host/devices/models/board_options.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace host {
namespace {

// These must cover every role that AssignReservedPins gives, or a pin would stay reserved after
// its option changed. The closing blank keeps "SD " from matching a longer word.
constexpr std::string_view kSystemRolePrefixes[] = {"GPS ", "AUDIO ", "SYSI2C ", "SYSSPI ", "SD ", "PSRAM "};

// A device's roles share their first characters, as "CAMERA D0" and "CAMERA HS" do.
constexpr size_t kRoleFamilyLength = 7;

// The slider's place for 1 kHz.
constexpr double kFirstSignalVolts = 1.98;

std::vector<void (*)()>& Watchers()
{
    // Created on first use, because a PinWatcher that is a global in another source file may
    // register before this file's own globals exist.
    static std::vector<void (*)()> watchers;
    return watchers;
}

void GiveRole(int gp, std::string role)
{
    // Numbers outside the table are ignored, so AssignReservedPins can pass its options on without
    // testing them.
    if (gp < 0 || gp >= kGpPinCount)
        return;
    g_PinState[gp].mode = PinMode::Special;
    g_PinState[gp].role = std::move(role);
}

void FreePin(PinState& pin)
{
    pin.mode = PinMode::Off;
    pin.role.clear();
}

void AssignAudioPins(const BoardOptions& options)
{
    const bool is_pwm_pair = options.audio.starts_with("GP");
    for (int index = 0; const int gp : options.audio_pins) {
        GiveRole(gp, "AUDIO " + (is_pwm_pair ? std::string(index == 0 ? "L" : "R") : std::to_string(index + 1)));
        ++index;
    }
}

// -1 unless the text is a number just as it would be printed.
int PlainNumber(std::string_view text)
{
    int number = -1;
    std::from_chars(text.data(), text.data() + text.size(), number);
    // Comparing with the printed form rejects "07", "7x" and an empty text, which from_chars alone
    // would not tell apart from good input.
    return std::to_string(number) == text ? number : -1;
}

} // namespace

PinWatcher::PinWatcher(void (*on_change)())
{
    Watchers().push_back(on_change);
}

void UpdatePinDisplay()
{
    ++g_PinRevision;
    for (const auto on_change : Watchers())
        on_change();
}

void ResetPinStates()
{
    for (PinState& pin : g_PinState)
        pin = {.volts = pin.volts};
    g_PwmSliceFrequency = {};
    g_PinNames.clear();
    g_HeartbeatOn = false;
    g_BigLedPin = -1;
    // Has to follow the loop above, which wipes the reserved roles too.
    AssignReservedPins();
    UpdatePinDisplay();
}

void MakePinOutput(int gp)
{
    g_PinState[gp].mode = PinMode::DigitalOut;
    // The first output other than the on-board LED gets the big LED and keeps it until
    // ResetPinStates.
    if (g_BigLedPin < 0 && gp != g_Board.led_pin)
        g_BigLedPin = gp;
}

void MakePinCounting(int gp, CounterKind kind)
{
    PinState& pin = g_PinState[gp];
    // A pin new to counting starts at 1 kHz; one that only changes its kind of counting keeps its
    // present signal.
    if (pin.mode != PinMode::Counting)
        pin.volts = kFirstSignalVolts;
    pin.mode = PinMode::Counting;
    pin.counter = kind;
    pin.gate_time_ms = kUsualGateTimeMs;
    pin.counts_both_edges = false;
    pin.count = 0;
}

int GetPhysicalPin(int gp)
{
    if (gp < 0 || gp >= kGpPinCount)
        return 0;
    const int pin = common::kPinOfGpio[gp];
    // Pins numbered beyond the header exist only on the RP2350B board; elsewhere 0 says that the
    // GP has no pin.
    return pin <= common::kHeaderPins || g_Board.rp2350b ? pin : 0;
}

int GetGpOfPhysicalPin(int64_t pin)
{
    return pin <= common::kHeaderPins || g_Board.rp2350b ? common::GpioOfPin(pin) : -1;
}

int PinNumberFromText(std::string_view text)
{
    text = common::Trim(text);
    // Text without "GP" is taken as a physical pin number. "gp7" is accepted as GP7, but "GP07"
    // gives -1.
    if (!common::StartsWithIgnoringCase(text, "GP"))
        return GetGpOfPhysicalPin(PlainNumber(text));
    const int gp = PlainNumber(text.substr(2));
    return gp >= 0 && gp <= g_Board.highest_gp ? gp : -1;
}

int GetPwmSlice(int gp)
{
    return common::PwmSliceOfGpio(gp);
}

int GetPwmSliceCount()
{
    return g_Board.rp2350b ? kMostPwmSlices : 8;
}

int GetAdcChannel(int gp)
{
    // The small package's fourth channel measures the supply, and has no pin.
    return GetPhysicalPin(gp) == 0 ? -1 : common::AdcChannelOfGpio(gp, g_Board.rp2350b);
}

int GetFirstAdcPin()
{
    return common::FirstAdcGpio(g_Board.rp2350b);
}

double GetPinInputFrequency(int gp)
{
    const double fraction = g_PinState[gp].volts / kSupplyVolts;
    if (fraction < 0.005)
        return 0;
    // The slider is logarithmic, up to 100 kHz at full voltage. A fraction of 0.3 gives 31.6 Hz
    // and 0.5 gives 316 Hz.
    const double frequency = std::pow(10, 5 * fraction);
    return frequency < 100 ? std::round(frequency * 10) / 10 : std::round(frequency);
}

double ReadCountingPin(int gp)
{
    const PinState& pin = g_PinState[gp];
    const double frequency = GetPinInputFrequency(gp);
    switch (pin.counter) {
    case CounterKind::Frequency: {
        const auto gate = double(pin.gate_time_ms);
        // Only whole cycles within the gate time count, as on a real counter: 31.6 Hz over 100 ms
        // is 3 cycles and reads as 30 Hz.
        return std::floor(frequency * gate / 1000) * 1000 / gate;
    }
    case CounterKind::Period: return frequency > 0 ? 1000 / frequency : 0;
    case CounterKind::Count: break;
    }
    return std::floor(pin.count);
}

bool IsOutputDrivenLow(int gp)
{
    return g_PinState[gp].mode == PinMode::DigitalOut && !g_PinState[gp].level;
}

uint64_t GatherPinLevels(int first, int count)
{
    uint64_t levels = 0;
    for (int bit = 0; bit < std::min(count, 64); ++bit) {
        // GP numbers wrap after 31, so first 30 with count 4 takes GPs 30, 31, 0 and 1. A GP the
        // board lacks reads as 0.
        const int gp = (first + bit) & 31;
        levels |= uint64_t{gp <= g_Board.highest_gp && g_PinState[gp].level} << bit;
    }
    return levels;
}

bool IsSystemReservedPin(int gp)
{
    return std::ranges::any_of(kSystemRolePrefixes,
                               [&](std::string_view prefix) { return g_PinState[gp].role.starts_with(prefix); });
}

void AssignReservedPins()
{
    // Old reservations go first, so a pin dropped from the options becomes free. Roles taken by
    // devices stay unless an option below claims the pin.
    for (int gp = 0; gp < kGpPinCount; ++gp) {
        if (IsSystemReservedPin(gp))
            FreePin(g_PinState[gp]);
    }
    BoardOptions& options = g_BoardOptions;
    GiveRole(options.sys_spi_clk, "SYSSPI CLK");
    GiveRole(options.sys_spi_mosi, "SYSSPI MOSI");
    GiveRole(options.sys_spi_miso, "SYSSPI MISO");
    GiveRole(options.sd_cs, "SD CS");
    GiveRole(options.sd_clk, "SD CLK");
    GiveRole(options.sd_mosi, "SD MOSI");
    GiveRole(options.sd_miso, "SD MISO");
    GiveRole(options.psram_pin, "PSRAM CS");
    GiveRole(options.sys_i2c_sda, "SYSI2C SDA");
    GiveRole(options.sys_i2c_scl, "SYSI2C SCL");
    GiveRole(options.gps_tx, "GPS TX");
    GiveRole(options.gps_rx, "GPS RX");
    if (options.audio_pins.empty())
        options.audio.clear();
    AssignAudioPins(options);
}

void SetPinDeviceUse(int gp, std::string_view role)
{
    const PinState& pin = g_PinState[gp];
    // A device may move its own pin to another role: "CAMERA D0" and "CAMERA HS" agree in their
    // first seven characters. A pin in any other use is left alone, without a report.
    const bool is_own = pin.mode == PinMode::Special && pin.role != role &&
                        pin.role.substr(0, kRoleFamilyLength) == role.substr(0, kRoleFamilyLength);
    if (pin.mode != PinMode::Off && !is_own)
        return;
    GiveRole(gp, std::string(role));
    UpdatePinDisplay();
}

void ReleaseDevicePins(std::string_view role_prefix)
{
    for (PinState& pin : g_PinState) {
        // The prefix has to name the device, since an empty one would match every pin in Special
        // mode, reserved ones too.
        if (pin.mode == PinMode::Special && pin.role.starts_with(role_prefix))
            FreePin(pin);
    }
    UpdatePinDisplay();
}

std::string GetSystemI2cBusName()
{
    if (g_BoardOptions.sys_i2c_sda == kNoPin)
        return "Not set";
    // SDA on a GP divisible by four belongs to the first bus: GP4 gives "I2C" and GP6 gives
    // "I2C2".
    return g_BoardOptions.sys_i2c_sda % 4 == 0 ? "I2C" : "I2C2";
}

} // namespace host
