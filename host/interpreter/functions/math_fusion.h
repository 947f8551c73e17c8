// MATH SENSORFUSION: an orientation kept between statements and updated from accelerometer, gyroscope and
// magnetometer readings.
#pragma once

namespace host {

// The scan position after the word SENSORFUSION.
void StmtMathSensorFusion();

} // namespace host
