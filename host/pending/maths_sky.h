#pragma once

#include "host/pending/not_built.h"

// clang-format off
namespace host {

inline void FnGps(InterpValue&) { NotBuiltYet(); }
// To register in run/hooks.h: a reset, the service Pid and the interrupt Pid.

} // namespace host
