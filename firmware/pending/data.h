#pragma once

#include "firmware/system/interrupts/interrupts.h"

// clang-format off
namespace fw { // for firmware/system
inline void CountInterruptCall(const uint8_t* /*sub*/) {} // the profiler's call count of a SUB entered by an interrupt
} // namespace fw (for firmware/system)
// clang-format on

#include "firmware/interpreter/errors.h"

// clang-format off
namespace fw { // for firmware/system
inline void StartProfiling(uint32_t /*sample_buffer_size, 0 for no sampling*/) { error("Not built yet"); } // OPTION PROFILING ON
inline void StopProfiling() {} // OPTION PROFILING OFF
} // namespace fw (for firmware/system)
// clang-format on

// clang-format off
namespace fw { // for firmware/statements
inline void ResetPerfCounters() {}
inline void PrintProfileReport() {} // at END, when profiling is on
} // namespace fw (for firmware/statements)
// clang-format on (statements)
