// ONEWIRE, TEMPR START and TEMPR( ) of the host interpreter: the bus side of the simulated DS18B20 that hangs on
// every pin at once (reset and presence, the bit registers, the ROM search). The chip's commands are the device
// model's (host/devices/models/ds18b20.h). GUI thread.
#pragma once

#include "host/interpreter/core/value.h"

namespace host {

// KX.ONEWIRE: 1 when the last reset found the sensor and no search has lost it since.
int GetOneWirePresence();

// ONEWIRE RESET pin | WRITE pin, flag, length, data ... | READ pin, flag, length, var ...
void StmtOnewire();

// TEMPR START pin [, precision] [, timeout]
void StmtTemprStart();

// TEMPR(pin [, timeout])
void FnTempr(InterpValue& result);

// The bus itself, as ONEWIRE's flags and bit mode use it.
void OneWireReset(int gp);
int OneWireReadBit();
void OneWireWriteBit(int bit);

} // namespace host
