// The 64 flags of FLAG and FLAGS. They are the board's, so a new run does not clear them.
#pragma once

#include <cstdint>

namespace host {

inline int64_t g_Flags = 0;

void StmtFlag();
void StmtFlags();

} // namespace host
