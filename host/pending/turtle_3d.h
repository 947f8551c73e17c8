#pragma once

#include "host/pending/not_built.h"

// clang-format off
namespace host {

inline void StmtDraw3d() { NotBuiltYet(); }
inline void FnDraw3d(InterpValue&) { NotBuiltYet(); }

} // namespace host
