// Stands in for the parts of the interpreter's frontend that the desktop program does not define yet.
#include "host/interpreter/frontend.h"
#include "host/interpreter/core/run/debugging.h"

// clang-format off
namespace host {

[[gnu::weak]] void RebuildRoutineBreakpointMap() {}
[[gnu::weak]] bool HasBreakpointAt(int) { return false; }
[[gnu::weak]] void ResumeRun() { ResumeHostRun(); }
[[gnu::weak]] void ResetBreakOnState() {}
[[gnu::weak]] int EvaluateBreakOnRows(std::string&) { return -1; }

} // namespace host
