// The host interpreter's ADC statement, and the readings of the simulated MCP3008 on an SPI bus.
#pragma once

namespace host {

// ADC OPEN | FREQUENCY | CLOSE | START | RUN
void StmtAdc();

// Closes the ADC: the channel pins that ADC OPEN took go back to OFF.
void ResetAdcChannels();

// The ADC RUN buffer that was filled last: 1 or 2, and 0 before any.
int GetLastAdcRunBuffer();

// A 10-bit reading of the MCP3008's channel: channel 0 a slow sine, the others steady.
int SimAdcChannelValue(int channel);

} // namespace host
