// The board's GPIO pins as the host sees them, whichever engine runs the program. The host interpreter's statements
// write them; during a run on the core they mirror the core's.
#pragma once

#include "host/devices/models/board.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

inline constexpr double kSupplyVolts = 3.3;
inline constexpr int kMostPwmSlices = 12;
inline constexpr double kServoCentre = 50;
inline constexpr int kUsualGateTimeMs = 1000;

enum class PinMode { Off = 0, DigitalOut = 1, DigitalIn = 2, AnalogIn = 3, Pwm = 4, Special = 5, Counting = 6 };
enum class PinInterrupt { None, Rising, Falling, Both };
enum class CounterKind { Frequency, Period, Count };

struct PinState {
    PinMode mode = PinMode::Off;
    bool level = false;
    double volts = 0;         // also where the slider of a counting input stands
    std::string role;         // of a Special pin; empty when it is merely reserved
    std::string program_name; // the variable by which the program calls it

    PinInterrupt interrupt = PinInterrupt::None;
    bool interrupt_pending = false;
    std::string interrupt_routine;

    bool analog_raw = false;

    double pwm_duty = 0; // per cent
    bool is_servo = false;
    double servo_position = kServoCentre; // 0 to 100 is 1 to 2 ms

    CounterKind counter = CounterKind::Count;
    int64_t gate_time_ms = kUsualGateTimeMs;
    bool counts_both_edges = false;
    double count = 0;

    int64_t pulse_end_ms = 0; // 0 while no PULSE runs

    bool HasSlider() const { return mode == PinMode::AnalogIn || mode == PinMode::Counting; }
    bool IsPio() const { return mode == PinMode::Special && role.starts_with("PIO"); }
    double ServoAngle() const { return servo_position * 1.8; }
    double ServoPulseMs() const { return 1 + servo_position * 0.01; }
};

inline std::array<PinState, kGpPinCount> g_PinState;
inline std::array<double, kMostPwmSlices> g_PwmSliceFrequency{};

// The program's names for pins, in upper case.
inline std::map<std::string, int, std::less<>> g_PinNames;

inline constexpr int kHeartbeatPin = 25;
inline bool g_HeartbeatOn = false;

// The first output other than the board's own LED, or -1.
inline int g_BigLedPin = -1;

// While ADC OPEN samples, its frequency; else 0.
inline double g_AdcSampleRate = 0;

// ---- Changes

// Call after every change. The watchers run at once; windows notice g_PinRevision and repaint later.
void UpdatePinDisplay();
inline uint64_t g_PinRevision = 0;

// For a device that must see every edge, such as a stepper driver or a panel's chip select. Define a constant.
struct PinWatcher {
    explicit PinWatcher(void (*on_change)());
};

// Every pin off, apart from those that OPTIONs have taken. The sliders stay where they are.
void ResetPinStates();

void MakePinOutput(int gp);
void MakePinCounting(int gp, CounterKind kind);

// ---- Numbering

// 0 for a GPIO that has no pin on this board.
int GetPhysicalPin(int gp);

// -1 for a number that is no GPIO of this board.
int GetGpOfPhysicalPin(int64_t pin);

// "GP7" or a physical pin's number, written out; -1 for anything else.
int PinNumberFromText(std::string_view text);

inline bool CanCount(int gp)
{
    return gp >= 6 && gp <= 9;
}

int GetPwmSlice(int gp);
int GetPwmSliceCount();

// -1 for a pin that has no slider as an analogue input.
int GetAdcChannel(int gp);
int GetFirstAdcPin();

// ---- Readings

// Of the signal that a counting input's slider stands for: none at the left end, 100 kHz at the right.
double GetPinInputFrequency(int gp);
double ReadCountingPin(int gp);

bool IsOutputDrivenLow(int gp);

// For the PIO, whose pin numbers wrap at 32.
uint64_t GatherPinLevels(int first, int count);

// ---- Roles

// Whether an OPTION has taken the pin.
bool IsSystemReservedPin(int gp);

// Gives the pins of g_BoardOptions their roles, and frees those that no longer have one.
void AssignReservedPins();

// A device takes a pin that is free, or that is already one of its own. Any other pin is left as it is.
void SetPinDeviceUse(int gp, std::string_view role);

// Frees the pins whose role begins so.
void ReleaseDevicePins(std::string_view role_prefix);

// "I2C", "I2C2" or "Not set".
std::string GetSystemI2cBusName();

// LIST PINS during a run on the core: for each GP, its pin number and the core's own words for its use, or nothing for
// a GP that the core's chip lacks. The bridge fills it when asked.
struct CorePinUse {
    int pin = 0;
    std::string text;
};

inline std::vector<std::optional<CorePinUse>> g_CorePinUses;

} // namespace host
