// The Stepper Motors window's model: four motors that the user wires to GP pins, and the image of up to four
// TMC2208/TMC2209 drivers as a program has set them up. Both engines fill them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

inline constexpr int kStepperMotorCount = 4;
inline constexpr int kTmcDriverCount = 4;
inline constexpr int kUsualStepsATurn = 200;

enum class MotorKind { None = 0, StepDir = 1, FourCoils = 2 };

struct StepperMotor {
    MotorKind kind = MotorKind::None;
    std::string pins; // "GP2,GP3" or "GP10,GP11,GP12,GP13", upper case
    int steps_a_turn = kUsualStepsATurn;
    int64_t counted = 0;     // from the pins on the host interpreter; half steps for four coils
    int last_level = 0;      // the STEP level, or the coil phase + 1
    int64_t zero_offset = 0; // the Zero button's
    int64_t core_position = 0; // the core's count, as the bridge last read it
};

inline std::array<StepperMotor, kStepperMotorCount> g_StepperMotors;

// Some motor has a kind: the host interpreter's pin statements then follow the stepper pins.
inline bool g_AnyStepperMotor = false;
// Set while a run on the core counts the steps.
inline bool g_StepperPositionsFromCore = false;
inline bool g_StepperWindowShown = false;
inline double g_TmcSenseResistor = 0.11; // ohms

// The registers of a driver, in this order.
enum TmcSlot { kSlotGconf, kSlotIholdIrun, kSlotTpowerdown, kSlotTcoolthrs, kSlotSgthrs, kSlotChopconf, kSlotPwmconf };
inline constexpr int kTmcSlots = 7;

struct TmcDriverImage {
    std::array<uint32_t, kTmcSlots> registers{};
    uint64_t seen = 0; // bit n: slot n was written
    int64_t writes = 0;
    int64_t tx_pin = 0;
    int64_t last_core_count = 0;

    bool Seen(int slot) const { return (seen >> slot & 1) != 0; }
};

inline std::array<TmcDriverImage, kTmcDriverCount> g_TmcDrivers;

// The n-th comma-separated field (from 1) as a GP number: "2", "gp2" and "GP2" alike; -1 when it is none of this board.
int ParseStepperPinField(std::string_view pins, int n);

// Whether the motor's pins are enough to follow it: a STEP pin, or all four coils.
bool IsStepperMotorWired(const StepperMotor& motor);

// "Pins: STEP,DIR  e.g. GP2,GP3" and the like for a row whose pins do not do; empty when they do.
std::string StepperPinHint(const StepperMotor& motor);

// The settings text: each motor as kind;pins;steps followed by "|".
std::string StepperMotorsText();
void LoadStepperMotorsText(std::string_view text);

// A current as the driver works it out from CS and the sense resistor: "1000 mA (CS 17)".
std::string FormatTmcCurrent(int cs, int vsense);

// The driver list's row for driver n: number, TX pin, writes, run and hold current, microsteps, mode, SGTHRS and
// TCOOLTHRS.
std::vector<std::string> TmcDriverRow(int n);

// Forgets the counts and the Zero offsets: a run on the host interpreter starts from zero.
void ResetStepperMotorCounts();

} // namespace host
