#pragma once

#include "host/pending/not_built.h"

// clang-format off
namespace host {

inline void StmtPio() { NotBuiltYet(); }
inline void FnPio(InterpValue&) { NotBuiltYet(); }
// To register in run/hooks.h: a reset, the service Pio and the interrupt Pio.

} // namespace host
