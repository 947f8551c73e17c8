#pragma once

#include "host/pending/not_built.h"

// clang-format off
namespace host {

inline void StmtFm() { NotBuiltYet(); }
inline void StmtConfigure() { NotBuiltYet(); }

} // namespace host
