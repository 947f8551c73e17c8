// The forms of the MATH( ) function, each of which takes the text behind its keyword and sets the function's result.
#pragma once

#include "firmware/interpreter/text.h"

namespace fw {

// MATH(C_... ): arithmetic on complex numbers packed into an integer, the real part in the low 32 bits and the
// imaginary part in the high 32 bits, each a single-precision float.
bool TryComplexFunction(Text text);

// MATH(CRC8 ...) to MATH(CRC32 ...) and MATH(BASE64 ...).
void MathCrc8(Text text);
void MathCrc12(Text text);
void MathCrc16(Text text);
void MathCrc32(Text text);
void MathBase64(Text text);

} // namespace fw
