#pragma once

#include "firmware/system/interrupts/interrupts.h"

// clang-format off
namespace fw { // for firmware/system
inline bool UserPIOActive() { return false; }
inline InterruptRoutine PioInterruptDue() { return nullptr; } // the FIFOs, then DMA receive, then DMA transmit
inline bool PioInterruptPolled() { return false; }
} // namespace fw (for firmware/system)
// clang-format on

// clang-format off
namespace fw { // the ADC statement
inline InterruptRoutine AdcInterruptDue() { return nullptr; } // also completes the capture
inline bool AdcInterruptPolled() { return false; }
} // namespace fw (the ADC statement)
// clang-format on (ADC)

// clang-format off
namespace fw { // for firmware/system
inline int AdcBufferInUse() { return 0; } // KX.INFO(ADC): 1 or 2 under ADC RUN
inline bool PioRxDmaBusy() { return false; } // KX.INFO(PIO RX DMA)
inline bool PioTxDmaBusy() { return false; }
inline uint64_t GpiosOfAudioPio() { return 0; } // OPTION AUDIO I2S: piomap of PIO 2
} // namespace fw (for firmware/system)
// clang-format on

// clang-format off
namespace fw { // for firmware/statements
inline void AbortPioDma() {} // by do_end: the two receive and the two transmit channels
} // namespace fw (for firmware/statements)
// clang-format on (statements)
