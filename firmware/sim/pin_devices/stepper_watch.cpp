// Up to four stepper motors that count the firmware's step pulses or coil patterns into positions, for the host's
// stepper window.
#include <array>
#include <atomic>

#include "firmware/sim/chip/sio.h"
#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/hooks.h"

namespace fw {
namespace {

enum class MotorKind : int { Off = -1, StepDirection = 0, FourCoils = 1 };

struct Motor {
    std::atomic<MotorKind> kind = MotorKind::Off;
    std::array<std::atomic<int>, 4> pins{}; // step and direction, or the coils; negative for none
    std::atomic<int32_t> position = 0;
    int phase = -1;
};

constinit std::array<Motor, 4> s_st{};

// The half-step phase of each coil pattern (bit 0 the first coil); -1 for a pattern no sequence uses.
constexpr std::array<int8_t, 16> s_half_idx = {-1, 0, 2, 1, 4, -1, 3, -1, 6, 7, -1, -1, 5, -1, -1, -1};

bool Level(uint64_t levels, int pin)
{
    return pin >= 0 && (levels & GpioBit(pin));
}

void WatchStepDirection(Motor& motor, const PinChange& change)
{
    const int step = motor.pins[0];
    if (step < 0 || Level(change.old_out, step) || !Level(change.new_out, step))
        return;
    const int direction = motor.pins[1];
    motor.position += direction < 0 || Level(change.new_out, direction) ? 1 : -1;
}

void WatchCoils(Motor& motor, const PinChange& change)
{
    int pattern = 0;
    for (int coil = 0; coil < 4; ++coil)
        pattern |= Level(change.new_out, motor.pins[coil]) << coil;
    const int phase = s_half_idx[pattern];
    if (phase < 0)
        return;
    if (motor.phase >= 0) {
        const int d = (phase - motor.phase + 8) % 8;
        if (d > 4)
            motor.position -= 8 - d;
        else if (d >= 1 && d <= 3)
            motor.position += d; // 4 half-steps either way cannot be told apart
    }
    motor.phase = phase;
}

void qln_step_watch(const PinChange& change)
{
    for (Motor& motor : s_st) {
        switch (motor.kind.load()) {
        case MotorKind::StepDirection: WatchStepDirection(motor, change); break;
        case MotorKind::FourCoils: WatchCoils(motor, change); break;
        case MotorKind::Off: break;
        }
    }
}

const PinWatcher kWatcher{PinWatchStage::Steppers, qln_step_watch};

} // namespace
} // namespace fw

using namespace fw;

int qln_stepper_set(int n, int type, int gp0, int gp1, int gp2, int gp3)
{
    if (n < 0 || n >= static_cast<int>(s_st.size()))
        return type;
    Motor& motor = s_st[n];
    motor.kind = MotorKind::Off;
    const int given[] = {gp0, gp1, gp2, gp3};
    for (int i = 0; i < 4; ++i)
        motor.pins[i] = given[i] < 0 ? -1 : given[i] % 64;
    motor.phase = -1;
    const MotorKind kind = type == 0 ? MotorKind::StepDirection : type == 1 ? MotorKind::FourCoils : MotorKind::Off;
    motor.kind = kind;
    return static_cast<int>(kind);
}

int qln_stepper_pos(int n)
{
    return n >= 0 && n < static_cast<int>(s_st.size()) ? s_st[n].position.load() : 0;
}

void qln_stepper_zero(int n)
{
    if (n >= 0 && n < static_cast<int>(s_st.size()))
        s_st[n].position = 0;
}
