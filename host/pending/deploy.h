/*
 * Placeholders for three transfer statements; each only calls NotBuiltYet().
 */
#pragma once

#include "host/pending/not_built.h"

// clang-format off
namespace host {

inline void StmtXmodem() { NotBuiltYet(); }
inline void StmtYmodem() { NotBuiltYet(); }
inline void StmtZmodem() { NotBuiltYet(); }

} // namespace host
