/*
 * Placeholders for FRAME, GUI and MSGBOX; the functions leave their InterpValue argument
 * untouched.
 */
#pragma once

#include "host/pending/not_built.h"

// clang-format off
namespace host {

inline void StmtFrame() { NotBuiltYet(); }
inline void StmtGui() { NotBuiltYet(); }
inline void FnFrame(InterpValue&) { NotBuiltYet(); }
inline void FnMsgbox(InterpValue&) { NotBuiltYet(); }

} // namespace host
