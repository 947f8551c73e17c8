// The Stepper Motors window's motors and TMC22xx drivers on the core: the core counts the steps at the pins that the
// window wires, and keeps the registers that a program wrote to the drivers.
#include "host/bridge/core/core_table.h"
#include "host/bridge/devices/core_asks.h"
#include "host/bridge/run/core_run.h"
#include "host/devices/models/steppers.h"

#include <algorithm>

namespace host {
namespace {

CoreAnswer SendStepperSetup(int)
{
    if (!g_CoreApi.qln_stepper_set)
        return std::nullopt;
    for (int i = 0; i < kStepperMotorCount; ++i) {
        const StepperMotor& motor = g_StepperMotors[i];
        const auto pin = [&](int n) { return ParseStepperPinField(motor.pins, n); };
        if (motor.kind == MotorKind::StepDir && pin(1) >= 0)
            g_CoreApi.qln_stepper_set(i, 0, pin(1), pin(2), 0, 0);
        else if (motor.kind == MotorKind::FourCoils && pin(1) >= 0 && pin(4) >= 0)
            g_CoreApi.qln_stepper_set(i, 1, pin(1), pin(2), pin(3), pin(4));
        else
            g_CoreApi.qln_stepper_set(i, -1, 0, 0, 0, 0);
    }
    return 1;
}

// Until a run on the host interpreter begins, the core's counts stay the ones to show.
CoreAnswer ReadStepperPositions(int)
{
    if (!g_StepperPositionsFromCore || !g_CoreApi.qln_stepper_pos)
        return std::nullopt;
    for (int i = 0; i < kStepperMotorCount; ++i)
        g_StepperMotors[i].core_position = g_CoreApi.qln_stepper_pos(i);
    return 1;
}

// A driver whose write count has not moved keeps what the window shows.
CoreAnswer ReadTmcDrivers(int)
{
    if (!g_CoreRunActive || !g_CoreApi.qln_tmc_get)
        return std::nullopt;
    for (int i = 0; i < kTmcDriverCount; ++i) {
        uint32_t registers[kTmcSlots] = {};
        int seen = 0, pin = 0;
        const int count = g_CoreApi.qln_tmc_get(i, registers, &seen, &pin);
        TmcDriverImage& driver = g_TmcDrivers[i];
        if (count == 0 || count == driver.last_core_count)
            continue;
        driver.last_core_count = driver.writes = count;
        std::copy(std::begin(registers), std::end(registers), driver.registers.begin());
        driver.seen = static_cast<uint64_t>(seen);
        driver.tx_pin = pin;
    }
    return 1;
}

// The core counts the steps of a run from where its motors stand when it starts.
void AttachStepperMotors()
{
    SendStepperSetup(0);
    g_StepperPositionsFromCore = true;
    for (int i = 0; i < kStepperMotorCount; ++i)
        g_StepperMotors[i].zero_offset = g_CoreApi.qln_stepper_pos ? g_CoreApi.qln_stepper_pos(i) : 0;
}

const CoreStep kAttach{CoreMoment::Attach, AttachStepperMotors};
const CoreAnswerer kSetup{CoreAsk::StepperSetup, SendStepperSetup};
const CoreAnswerer kPositions{CoreAsk::StepperPositions, ReadStepperPositions};
const CoreAnswerer kDrivers{CoreAsk::TmcDrivers, ReadTmcDrivers};

} // namespace
} // namespace host
