// A thread that runs on stacks of the caller's choice and can be interrupted between any two instructions, as a
// processor is. There is one such thread at a time.
#pragma once

#include <cstdint>
#include <span>

namespace platform {

struct Interruption {
    enum class Source { Periodic, OneShot };

    Source source;
    int periods; // that have passed since the last periodic interruption: more than 1 when the thread was kept waiting
    uintptr_t instruction_pointer; // of the code that was interrupted
    uintptr_t stack_pointer;
};

struct PreemptedThread {
    const char* name; // as debuggers and process listings show it: at most 15 characters
    void (*body)();
    // Runs on the thread itself, on `handler_stack`. It can be interrupted in turn, and may leave by a long jump.
    // System calls that it interrupts are restarted, except for sleeps and polls.
    void (*handler)(const Interruption& interruption);
    uint32_t period_us;
    std::span<uint8_t> stack;
    std::span<uint8_t> handler_stack; // also serves the thread's fault handler
};

[[nodiscard]] bool StartPreemptedThread(const PreemptedThread& thread);
// Waits for the body to return, and gives the process its previous signal handling back.
void JoinPreemptedThread();

// For the thread and its handler: one more interruption, after the delay.
void InterruptOnceAfter(uint32_t delay_us);

// These three are safe in a handler.
uint64_t MonotonicMicroseconds();
// The time that the calling thread has spent on a processor, which stands still while the PC runs other work.
uint64_t ThreadRunningMicroseconds();
// An interruption cuts the sleep short.
void SleepAtMost(uint32_t us);

} // namespace platform
