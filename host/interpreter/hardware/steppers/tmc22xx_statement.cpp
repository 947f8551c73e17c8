// TMC22XX on the host interpreter: the registers that the set-up would send go straight into the image of the
// drivers that the Stepper Motors window lists.
#include "common/board/tmc22xx.h"
#include "host/devices/models/board.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/number_text.h"
#include "host/devices/models/pins.h"
#include "host/devices/models/steppers.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/hardware/pins/pin_argument.h"
#include "host/interpreter/hardware/steppers/stepper_controller.h"

#include <bit>

namespace host {
namespace {

constexpr std::string_view kRole = "TMC22xx";

bool IsTmcLine(int gp)
{
    return gp >= 0 && g_PinState[gp].mode == PinMode::Special && g_PinState[gp].role == kRole;
}

void WriteSlot(int driver, int slot, uint32_t value)
{
    TmcDriverImage& image = g_TmcDrivers[driver];
    image.registers[slot] = value;
    image.seen |= uint64_t{1} << slot;
    ++image.writes;
    image.tx_pin = g_TmcSetupPin;
}

void TmcClose()
{
    if (!ExpectStatementEnd() || !Require(g_TmcSetupPin >= 0, "Stepper not initialized"))
        return;
    if (IsTmcLine(g_TmcSetupPin)) {
        g_PinState[g_TmcSetupPin].mode = PinMode::Off;
        g_PinState[g_TmcSetupPin].role.clear();
        UpdatePinDisplay();
    }
    g_TmcSetupPin = -1;
}

// SGTHRS driver, value or TCOOLTHRS driver, value
void TmcThreshold(std::string_view keyword, int slot, int64_t largest)
{
    if (!Require(g_TmcSetupPin >= 0, "TMC22xx not initialized"))
        return;
    const int64_t driver = EvalIntInRange(0, kTmcDriverCount - 1);
    if (ErrorPending() || !Require(AcceptText(","), "Syntax"))
        return;
    const int64_t value = EvalIntInRange(0, largest);
    if (!ExpectStatementEnd())
        return;
    AddSimulationLogLine("TMC22xx " + std::string(keyword) + ": driver " + std::to_string(driver) + " = " +
                         std::to_string(value));
    WriteSlot(static_cast<int>(driver), slot, static_cast<uint32_t>(value));
}

bool ExpectArgumentComma()
{
    return !ErrorPending() && Require(AcceptText(","), "Argument count");
}

// pin, model, address, run_mA, hold_percent, microsteps [, rsense [, stealth]]
void TmcSetup()
{
    const int pin = ParsePinArgument();
    if (ErrorPending())
        return;
    // The line is the set-up's until CLOSE, even for another driver on it, as on the board: the drivers that share a
    // line are set up one at a time with a CLOSE between.
    if (!Require(g_PinState[pin].mode != PinMode::Special, "Pin GP" + std::to_string(pin) + " is in use"))
        return;
    common::TmcSetup setup;
    if (!ExpectArgumentComma())
        return;
    setup.chip = static_cast<int>(EvalIntInRange(2208, 2209));
    if (!ExpectArgumentComma())
        return;
    setup.address = static_cast<int>(EvalIntInRange(0, setup.chip == 2208 ? 0 : 3));
    if (!ExpectArgumentComma())
        return;
    setup.current_ma = EvalNumber();
    if (ErrorPending() || !Require(setup.current_ma >= 0 && setup.current_ma <= 2000, kOutOfBounds) ||
        !ExpectArgumentComma())
        return;
    setup.hold_percent = static_cast<int>(EvalIntInRange(0, 100));
    if (!ExpectArgumentComma())
        return;
    setup.microsteps = static_cast<int>(EvalIntInRange(1, 256));
    if (ErrorPending() || !Require(std::has_single_bit(static_cast<unsigned>(setup.microsteps)),
                                   "Microsteps must be one of: 1, 2, 4, 8, 16, 32, 64, 128, or 256"))
        return;
    if (AcceptText(",")) {
        if (PeekChar() != ',' && !AtStatementEnd()) {
            setup.rsense = EvalNumber();
            if (ErrorPending() || !Require(setup.rsense >= 0.08 && setup.rsense <= 0.2, kOutOfBounds))
                return;
        }
        if (AcceptText(","))
            setup.stealth = EvalIntInRange(0, 1) == 1;
    }
    if (!ExpectStatementEnd())
        return;

    // The line is taken only now, so a refused set-up leaves every pin as it was.
    if (g_TmcSetupPin != pin && IsTmcLine(g_TmcSetupPin)) {
        g_PinState[g_TmcSetupPin].mode = PinMode::Off;
        g_PinState[g_TmcSetupPin].role.clear();
    }
    SetPinDeviceUse(pin, kRole);
    g_TmcSetupPin = pin;
    if (const auto registers = common::TmcSetupRegisters(setup)) {
        constexpr int kSlotOf[] = {kSlotGconf, kSlotIholdIrun, kSlotTpowerdown, kSlotChopconf, kSlotPwmconf};
        for (size_t n = 0; n < registers->size(); ++n)
            WriteSlot(setup.address, kSlotOf[n], (*registers)[n].value);
    }
    AddSimulationLogLine("TMC" + std::to_string(setup.chip) + " on GP" + std::to_string(pin) + ", address " +
                         std::to_string(setup.address) + ": " + WithDecimals(setup.current_ma, 0) + " mA, hold " +
                         std::to_string(setup.hold_percent) + "%, " + std::to_string(setup.microsteps) +
                         " microsteps, Rsense " + WithDecimals(setup.rsense, 2) + " ohm, " +
                         (setup.stealth ? "StealthChop" : "SpreadCycle"));
}

// A new run starts without a driver line: the pins of the last one have been freed.
void ForgetTmcLine()
{
    g_TmcSetupPin = -1;
}

const RunReset kReset{ForgetTmcLine, ResetTime::RunStart};

} // namespace

void StmtTmc22xx()
{
    if (!g_Board.rp2350)
        return SetInterpreterError("Unknown command");
    if (AcceptKeyword("CLOSE"))
        return TmcClose();
    if (AcceptKeyword("SGTHRS"))
        return TmcThreshold("SGTHRS", kSlotSgthrs, 255);
    if (AcceptKeyword("TCOOLTHRS"))
        return TmcThreshold("TCOOLTHRS", kSlotTcoolthrs, 0xFFFFF);
    TmcSetup();
}

} // namespace host
