#include "firmware/system/boot/stack_check.h"

#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/runtime/memory.h"
#include "firmware/system/console/console.h"

namespace fw {

constinit uintptr_t heapend = 0;
constinit uintptr_t stackwarn = 0;
constinit volatile uint32_t Core1StackGuardWord = kCore1StackGuard;

namespace {

constexpr uint32_t kPaint = 0x5A5A5A5A;

// Both from the bottom of the stack's area. What lies below the hard limit must be enough to report the error, after
// the deepest step between two tests; AddressSanitizer's frames take about twice the room.
#ifdef __SANITIZE_ADDRESS__
constexpr uintptr_t kHardLimitOffset = 0x5000;
#else
constexpr uintptr_t kHardLimitOffset = 0x2800;
#endif
constexpr uintptr_t kWarningOffset = kHardLimitOffset + 0x400;

// The closest miss since the last prompt, 0 for none, and the call depth at which it happened.
constinit uintptr_t StackLow = 0;
constinit int StackLowDepth = 0;

} // namespace

// The painted range is below this function's frame, which a sanitizer takes for an overflow.
[[gnu::no_sanitize_address]] void StackPaintCore0()
{
    heapend = AddressOf(StackAreaStart()) + kHardLimitOffset;
    stackwarn = AddressOf(StackAreaStart()) + kWarningOffset;

    constexpr uintptr_t kRoomForThisFrame = 512;
    const auto* end = PointerTo<uint32_t>(AddressOf(__builtin_frame_address(0)) - kRoomForThisFrame);
    for (auto* word = reinterpret_cast<volatile uint32_t*>(StackLimit()); word < end; ++word)
        *word = kPaint;
}

[[gnu::no_sanitize_address]] int StackPeakBytes()
{
    const auto* word = reinterpret_cast<const uint32_t*>(StackLimit());
    while (*word == kPaint)
        ++word;
    return AddressOf(StackTop()) - AddressOf(word);
}

void StackNearLimit(uintptr_t stack_pointer)
{
    if (stack_pointer < heapend) {
        StackLow = 0;
        error("Stack overflow, at depth %, stack \\, heap \\", g_LocalIndex, int64_t(stack_pointer), int64_t(heapend));
    }
    if (StackLow == 0 || stack_pointer < StackLow) {
        StackLow = stack_pointer;
        StackLowDepth = g_LocalIndex;
    }
}

void ReportStackNearMiss()
{
    if (StackLow == 0)
        return;
    KXPrintf("Warning: the stack came within %d bytes of its limit, at depth %d\r\n", int(StackLow - heapend),
             StackLowDepth);
    StackLow = 0;
}

} // namespace fw
