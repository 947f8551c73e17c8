#include "host/interpreter/hardware/devices/servo.h"

#include "host/devices/models/pins.h"
#include "host/interpreter/core/evaluator.h"

#include <optional>

namespace host {
namespace {

constexpr int64_t kServoChannels = 8; // GP32 and up belong to slices 8-11, which SERVO cannot name
constexpr double kLowestPosition = -20;
constexpr double kHighestPosition = 120;
constexpr double kServoFrequency = 50;

// A 20 ms period: position 0 is a 1 ms pulse and 100 a 2 ms pulse.
double ServoDuty(double position)
{
    return position * 0.05 + 5;
}

std::optional<double> ScanPosition()
{
    if (PeekChar() == u',' || AtStatementEnd())
        return std::nullopt;
    return EvalNumber();
}

bool IsPositionInRange(const std::optional<double>& position)
{
    return !position || (*position >= kLowestPosition && *position <= kHighestPosition);
}

} // namespace

void StmtServo()
{
    const int64_t channel = EvalInteger();
    if (ErrorPending() || !Require(channel >= 0 && channel < kServoChannels, "SERVO channel must be 0 to 7") ||
        !ExpectText(",", "Expected , and a position"))
        return;
    const std::optional<double> position_a = ScanPosition();
    std::optional<double> position_b;
    if (AcceptText(","))
        position_b = EvalNumber();
    if (!ExpectStatementEnd() || !Require(IsPositionInRange(position_a) && IsPositionInRange(position_b), "Syntax"))
        return;

    bool found = false;
    for (int gp = 0; gp < kGpPinCount; ++gp) {
        PinState& pin = g_PinState[gp];
        if (pin.mode != PinMode::Pwm || GetPwmSlice(gp) != channel)
            continue;
        found = true;
        // The A output of a slice is its even pin, the B output its odd one.
        const std::optional<double>& position = gp % 2 == 0 ? position_a : position_b;
        if (!position)
            continue;
        pin.is_servo = true;
        pin.servo_position = *position;
        pin.pwm_duty = ServoDuty(*position);
    }
    if (!Require(found, "No pin is set up for PWM channel " + std::to_string(channel) + " (SETPIN GP" +
                            std::to_string(2 * channel) + ", PWM)"))
        return;
    g_PwmSliceFrequency[channel] = kServoFrequency;
    UpdatePinDisplay();
}

} // namespace host
