// The MATH statement over whole arrays, and the result routines that its forms and the MATH( ) function share.
#pragma once

#include "common/math/quaternion.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace host {

// MATH form ... and ARRAY ADD | INSERT | SET | SLICE ...; the scan position after the keyword.
void StmtMath();
void StmtArray();

// Reads the output array at the scan position and stores the first `count` values into it. With `extent1` of 1 or
// more the output must have exactly that shape.
void StoreDoublesToArray(const std::vector<double>& values, int64_t count, int64_t extent1, int64_t extent2);

// Reads an output numeric array or string variable and stores the bytes into it; `context` starts the messages.
void StoreByteListResult(const std::vector<uint8_t>& bytes, std::string_view context);

// Of an n x n matrix in flat order, which it overwrites.
double MatrixDeterminant(std::vector<double>& matrix, int n);

// Reads a five-element array; false, with the error raised, for another size.
bool ScanQuaternionArg(common::Quaternion& quaternion);

} // namespace host
