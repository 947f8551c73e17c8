#pragma once

#include "host/pending/not_built.h"

// clang-format off
namespace host {

inline void StmtPlay() { NotBuiltYet(); }
// To register in run/hooks.h: ResetSoundState, the service Sound and the interrupt Play.

} // namespace host
