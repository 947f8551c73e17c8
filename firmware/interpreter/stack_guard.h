// The test that keeps deep recursion from running off the firmware's stack. Start-up sets the limits and the stack
// check (system/boot/stack_check.h) defines them and what a near miss does. Firmware thread only.
#pragma once

#include <cstdint>

#pragma GCC visibility push(hidden)

namespace fw {

// Below `stackwarn` a near miss is remembered for the next prompt; below `heapend` it is an error.
extern uintptr_t heapend;
extern uintptr_t stackwarn;

void StackNearLimit(uintptr_t stack_pointer);

// Call it on entering anything that a BASIC program can make recurse.
[[gnu::always_inline]] inline void TestStackOverflow()
{
    uintptr_t stack_pointer;
    asm("mov %%rsp, %0" : "=r"(stack_pointer));
    if (stack_pointer < stackwarn) [[unlikely]]
        StackNearLimit(stack_pointer);
}

// The lowest word of the second core's stack, which the compiled stream of the editions that have it looks at
// between statements: anything else there means that the second core ran off its stack.
inline constexpr uint32_t kCore1StackGuard = 0x12345678;
extern volatile uint32_t Core1StackGuardWord;

} // namespace fw

#pragma GCC visibility pop
