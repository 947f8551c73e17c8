// Clearing what a run leaves behind. The interpreter clears its own control stacks; the rest reaches every part of
// the firmware, which defines it (statements/flow/run_state.cpp).
#pragma once

namespace fw {

// Empties the FOR, DO and GOSUB stacks.
void ClearControlStacks();

// The same, and goes back to the outermost level and to the first DATA.
void ClearStack();

// Everything that RUN resets: files, pins, run-time options, variables and the heap. Without `all`, as for CHAIN,
// the split of the variable table and the blocks in PSRAM stay.
void ClearRuntime(bool all);

// The same before another program is stored; the stored one is not erased. Without `full` PSRAM keeps its bytes.
void ClearProgram(bool full);

// What InitHeap tells the parts that keep blocks of the heap: before it is wiped, those that must let go of theirs
// (sound, the steppers), and after it, those that only forget their pointers (graphics memory, frames, JSON).
void ReleaseHeapUsers();
void ForgetHeapUsers();

} // namespace fw
