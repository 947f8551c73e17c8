// The firmware's non-local exits: errors, END and reboots. Nothing is unwound, so no frame that a jump crosses may own
// an object with a destructor, and locals that change between the two returns of qln_setjmp must be volatile.
#pragma once

#include <cstdint>

namespace fw {

// Plain data: copy it to save an outer resume point.
struct qln_jmp_buf {
    uint64_t words[32];
};

// Returns 0, and again with the value given to qln_longjmp.
extern "C" [[gnu::returns_twice, gnu::visibility("hidden")]] int qln_setjmp(qln_jmp_buf& buffer);

// A value of 0 arrives as 1. A jump out of interrupt work abandons that tick.
extern "C" [[noreturn, gnu::visibility("hidden")]] void qln_longjmp(const qln_jmp_buf& buffer, int value);

} // namespace fw
