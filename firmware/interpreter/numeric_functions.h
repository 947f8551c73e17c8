// The arithmetic behind the numeric functions, for the compiled stream, CSUBs and whoever works in the program's unit
// of angle. Each raises the same errors as its function.
#pragma once

#include <cstdint>

#pragma GCC visibility push(hidden)

namespace fw {

inline constexpr double kDegreesPerRadian = 57.29577951308232;

// OPTION ANGLE: the program's angles are radians times `optionangle`.
extern bool useoptionangle;
extern double optionangle;
void SetAngleInDegrees(bool degrees);

int64_t FnAbsI(int64_t x);
int64_t FnSgnF(double x);
int64_t FnInt(double x);
int64_t FnFix(double x);
double FnSqr(double x);
double FnLog(double x);
double FnExp(double x);
double FnSin(double angle);
double FnCos(double angle);
double FnTan(double angle);
double FnAtn(double x);
double FnDeg(double radians);
double FnRad(double degrees);
double RndVal();
// The next number of the firmware's own generator, 0 to 32767: RND, and the noise of PLAY SOUND.
int NextRandom15();

double FirmwareVersionNumber(); // KX.VER

} // namespace fw

#pragma GCC visibility pop
