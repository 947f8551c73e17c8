// The host interpreter's PIO statement and PIO( function.
#pragma once

#include "host/interpreter/core/value.h"

namespace host {

// PIO ASSEMBLE | PROGRAM | CLEAR | INIT MACHINE | START | STOP | EXECUTE | WRITE | READ | INTERRUPT | DMA | ...
void StmtPio();

// PIO(PINCTRL ...), PIO(FSTAT pio), PIO(.WRAP) and the rest, from the text after the name.
void FnPio(InterpValue& result);

} // namespace host
