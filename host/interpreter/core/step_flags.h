// What makes a statement loop leave its short path after a statement. The reasons are bytes of one word, each kept
// by its own writers, so that a statement that leaves nothing to attend to costs the loop one test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace host {

enum class RunState : uint8_t { Stopped = 0, Running = 1, Sleeping = 2, WaitingForInput = 3 };

struct StepFlags {
    bool error_pending = false;
    RunState run_state = RunState::Stopped;
    bool on_error_counts = false; // ON ERROR SKIP has statements to count, even without an error
    bool needs_attention = false; // the clock, the interrupts or the debugger are to be looked at
    uint8_t unused[4] = {};
};
static_assert(sizeof(StepFlags) == sizeof(uint64_t));

inline StepFlags g_StepFlags;

// No error, the run goes on, and nothing else to see to. A loop that looks at the clock by itself, as a FUNCTION's
// does, leaves needs_attention to the slice.
template <bool kWithAttention = true>
inline bool IsStepQuiet()
{
    constexpr uint64_t kQuiet = uint64_t{static_cast<uint8_t>(RunState::Running)} << 8;
    constexpr uint64_t kAttention = uint64_t{1} << 24;
    static_assert(offsetof(StepFlags, run_state) == 1 && offsetof(StepFlags, needs_attention) == 3);
    uint64_t word;
    std::memcpy(&word, &g_StepFlags, sizeof word);
    return (kWithAttention ? word : word & ~kAttention) == kQuiet;
}

} // namespace host
