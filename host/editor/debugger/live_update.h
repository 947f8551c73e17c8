// Whether Variables and Watch follow a program while it runs.
#pragma once

namespace host {

inline bool g_LiveUpdate = true;

} // namespace host
