// The forms of the MATH statement, each of which takes the text behind its keyword, and what they share.
#pragma once

#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/array_arguments.h"

namespace fw {

// "Argument count" unless there are that many arguments.
Arguments ExactArguments(Text text, int count);
Arguments ArgumentsBetween(Text text, int minimum, int maximum);

// Element-wise arithmetic.
void MathAdd(Text text);
void MathSubtract(Text text);
void MathMultiply(Text text);
void MathDivide(Text text);
void MathAnd(Text text);
void MathOr(Text text);
void MathXor(Text text);
void MathClamp(Text text);
void MathScale(Text text);
void MathShift(Text text);
void MathPower(Text text);
void MathWindow(Text text);
void MathInterpolate(Text text);
void MathRotateVectors(Text text);

// Matrices and vectors.
void MathInverse(Text text);
void MathTranspose(Text text);
void MathMatrixMultiply(Text text);
void MathMatrixPrint(Text text);
void MathVectorMultiply(Text text);
void MathNormalise(Text text);
void MathCrossProduct(Text text);
void MathVectorPrint(Text text);

// Quaternions.
void MathQuaternionInvert(Text text);
void MathQuaternionVector(Text text);
void MathQuaternionEuler(Text text);
void MathQuaternionCreate(Text text);
void MathQuaternionMultiply(Text text);
void MathQuaternionRotate(Text text);

// Signals.
void cmd_FFT(Text text);
void MathSinc(Text text);
void cmd_SensorFusion(Text text);

// AES-128.
void MathAes128(Text text);

// The determinant by expansion along the first row, as the manual describes it. The work grows with the factorial
// of the size, so the break key is polled.
double Determinant(const double* elements, int size);

} // namespace fw
