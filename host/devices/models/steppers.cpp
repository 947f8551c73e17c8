/*
 * Turns the steppers' wiring and driver registers into text and back. Pin fields stay as the user
 * typed them and are parsed on each question, so a half-typed row is merely unwired. Loading
 * rewrites the shared motor array and its any-motor flag together, while the driver rows only read
 * the register images.
 */
#include "host/devices/models/steppers.h"
#include "host/devices/models/number_text.h"

#include "common/text/ascii.h"
#include "common/text/split.h"
#include "host/devices/models/board.h"

#include <charconv>
#include <cmath>

namespace host {

int ParseStepperPinField(std::string_view pins, int n)
{
    const std::vector<std::string> fields = common::Split(pins, ',');
    if (n < 1 || n > std::ssize(fields))
        return -1;
    // Trimming and upper-casing come before the prefix test, so " gp2" becomes "GP2" and then "2".
    std::string field = common::UpperCase(common::Trim(fields[n - 1]));
    if (field.starts_with("GP"))
        field.erase(0, 2);
    if (field.empty())
        return -1;
    int gp = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), gp);
    // Exactly a whole number's decimal form: "02" and "2.5" are no pins.
    if (error != std::errc() || end != field.data() + field.size() || std::to_string(gp) != field)
        return -1;
    // A minus sign survives the round trip above, so negative numbers are turned away here.
    return gp < 0 || gp > g_Board.highest_gp ? -1 : gp;
}

bool IsStepperMotorWired(const StepperMotor& motor)
{
    switch (motor.kind) {
    case MotorKind::StepDir: return ParseStepperPinField(motor.pins, 1) >= 0;
    case MotorKind::FourCoils:
        return ParseStepperPinField(motor.pins, 1) >= 0 && ParseStepperPinField(motor.pins, 4) >= 0;
    case MotorKind::None: break;
    }
    return false;
}

std::string StepperPinHint(const StepperMotor& motor)
{
    if (motor.kind == MotorKind::StepDir && ParseStepperPinField(motor.pins, 1) < 0)
        return "Pins: STEP,DIR  e.g. GP2,GP3";
    if (motor.kind == MotorKind::FourCoils && ParseStepperPinField(motor.pins, 4) < 0)
        return "Pins: IN1,IN2,IN3,IN4  e.g. GP10,GP11,GP12,GP13";
    return {};
}

std::string StepperMotorsText()
{
    std::string text;
    for (const StepperMotor& motor : g_StepperMotors)
        text += std::to_string(int(motor.kind)) + ";" + motor.pins + ";" + std::to_string(motor.steps_a_turn) + "|";
    return text;
}

void LoadStepperMotorsText(std::string_view text)
{
    const std::vector<std::string> records = common::Split(text, '|');
    // Cleared first, because the loop only ever sets it.
    g_AnyStepperMotor = false;
    for (int i = 0; i < kStepperMotorCount; ++i) {
        StepperMotor& motor = g_StepperMotors[i];
        // Resets the counts as well as the settings; a motor without a record keeps these
        // defaults.
        motor = {};
        if (i >= std::ssize(records))
            continue;
        const std::vector<std::string> fields = common::Split(records[i], ';');
        // Unreadable text leaves these at zero, which then becomes no motor kind and the usual 200
        // steps.
        int kind = 0, steps = 0;
        if (!fields.empty())
            std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), kind);
        if (fields.size() > 2)
            std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), steps);
        motor.kind = kind == 1 || kind == 2 ? MotorKind(kind) : MotorKind::None;
        motor.pins = fields.size() > 1 ? common::UpperCase(common::Trim(fields[1])) : "";
        motor.steps_a_turn = steps > 0 ? steps : kUsualStepsATurn;
        g_AnyStepperMotor |= kind != 0;
    }
}

std::string FormatTmcCurrent(int cs, int vsense)
{
    const double full_scale = vsense != 0 ? 0.18 : 0.325;
    // RMS current, with 0.02 ohm added to the sense resistor. For CS 17, vsense 0 and 0.11 ohm:
    // 18/32 * 0.325 / 0.13 / 1.414 = 0.994 A, shown as 994 mA. With vsense 1 it would be 551 mA.
    const double amps = (cs + 1) / 32.0 * full_scale / (g_TmcSenseResistor + 0.02) / std::sqrt(2.0);
    return WithDecimals(std::round(amps * 1000), 0) + " mA (CS " + std::to_string(cs) + ")";
}

std::vector<std::string> TmcDriverRow(int n)
{
    const TmcDriverImage& driver = g_TmcDrivers[n];
    // This row has four cells, where a driver that was written to has nine.
    if (driver.writes == 0)
        return {std::to_string(n), "-", "0", "not set up"};
    const auto& r = driver.registers;
    std::string run = "-", hold = "-", microsteps = "-", mode = "-", sgthrs = "-", tcoolthrs = "-";
    // Both registers are needed: the current scales lie in IHOLD_IRUN, but the vsense bit that
    // sets their range is bit 17 of CHOPCONF.
    if (driver.Seen(kSlotIholdIrun) && driver.Seen(kSlotChopconf)) {
        const int vsense = r[kSlotChopconf] >> 17 & 1;
        run = FormatTmcCurrent(r[kSlotIholdIrun] >> 8 & 0x1F, vsense);
        hold = FormatTmcCurrent(r[kSlotIholdIrun] & 0x1F, vsense);
    }
    if (driver.Seen(kSlotChopconf)) {
        const uint32_t mres = r[kSlotChopconf] >> 24 & 0xF;
        // 0 gives 256 microsteps, 4 gives 16 and 8 gives 1, a full step. Larger values keep the
        // dash.
        if (mres < 9)
            microsteps = std::to_string(256 >> mres);
    }
    // Bit 2 of GCONF selects SpreadCycle.
    if (driver.Seen(kSlotGconf))
        mode = (r[kSlotGconf] & 4) != 0 ? "SpreadCycle" : "StealthChop";
    if (driver.Seen(kSlotSgthrs))
        sgthrs = std::to_string(r[kSlotSgthrs] & 0xFF);
    if (driver.Seen(kSlotTcoolthrs))
        tcoolthrs = std::to_string(r[kSlotTcoolthrs] & 0xFFFFF);
    return {std::to_string(n),
            "GP" + std::to_string(driver.tx_pin),
            std::to_string(driver.writes),
            run,
            hold,
            microsteps,
            mode,
            sgthrs,
            tcoolthrs};
}

void ResetStepperMotorCounts()
{
    // Until a core run sets this again, positions are not taken from the core; core_position
    // itself keeps its last value.
    g_StepperPositionsFromCore = false;
    for (StepperMotor& motor : g_StepperMotors)
        motor.counted = motor.last_level = 0, motor.zero_offset = 0;
}

} // namespace host
