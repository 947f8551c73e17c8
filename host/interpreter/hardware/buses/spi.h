// SPI and SPI2 of the host interpreter. The one device on either bus is the simulated 8-channel converter of
// common/sensors/spi_adc.h; speed, mode, bits and pins change nothing. GUI thread.
#pragma once

#include "host/interpreter/core/value.h"

namespace host {

// SPI OPEN speed [, mode [, bits]] | CLOSE | WRITE count, data ... | READ count, var
void StmtSpi();
void StmtSpi2();

// SPI(byte), SPI2(byte): one byte out, the answer in.
void FnSpi(InterpValue& result);
void FnSpi2(InterpValue& result);

// One byte exchanged with the converter on bus 1 or 2.
int SpiTransferByte(int bus, int64_t byte);

} // namespace host
