// SERVO of the host interpreter: a position on the PWM outputs of one slice, as a 50 Hz servo pulse.
#pragma once

namespace host {

// SERVO channel, position_A [, position_B]
void StmtServo();

} // namespace host
