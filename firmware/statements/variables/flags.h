// The program's 64 flags, which FLAG sets and FLAG(n) and KX.FLAGS read.
#pragma once

#include <cstdint>

namespace fw {

extern uint64_t g_flag;

} // namespace fw
