// PIO DMA and PIO INTERRUPT: the transfers between arrays and the FIFOs, and the routines that they and the FIFOs call.
#pragma once

#include <cstdint>

#include "firmware/interpreter/text.h"
#include "firmware/system/interrupts/interrupts.h"

namespace fw {

// Sub-commands of PIO.
void PioDmaRx(Text arguments);
void PioDmaTx(Text arguments);
void PioInterrupt(Text arguments);

// For the interrupt dispatcher: the FIFO routines first, then the end of a DMA receive, then of a transmit.
InterruptRoutine PioInterruptDue();
bool PioInterruptPolled();

// KX.INFO(PIO RX DMA) and KX.INFO(PIO TX DMA).
bool PioRxDmaBusy();
bool PioTxDmaBusy();
// PIO(DMA RX POINTER) and PIO(DMA TX POINTER).
uint32_t PioRxDmaPointer();
uint32_t PioTxDmaPointer();

// By END: stops both receive and both transmit channels.
void AbortPioDma();

// Whether a state machine of a block left to programs is running; the CPU speed may not change then.
bool UserPIOActive();

// The GPIOs that PIO 2 drives, which I2S audio output must share a window with.
uint64_t GpiosOfAudioPio();

} // namespace fw
