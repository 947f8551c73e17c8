#pragma once

#include "host/pending/not_built.h"

// clang-format off
namespace host {

inline void StmtStepper() { NotBuiltYet(); }
inline void StmtTmc22xx() { NotBuiltYet(); }
// To register in run/hooks.h: the service Steppers, and at ResetTime::RunStart the motors' counted positions.

} // namespace host
