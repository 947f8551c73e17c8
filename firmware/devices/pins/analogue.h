// Single readings of the analogue inputs, and the converter's rate.
#pragma once

namespace fw {

// The voltage of a full-scale reading (OPTION VCC).
extern double VCC;

// The pin whose channel is selected; kNoPin makes the next reading select its own.
extern int last_adc;

// Set by the ADC statement while it has the converter; single readings are refused meanwhile.
extern volatile bool dmarunning;
extern volatile bool ADCDualBuffering;
inline bool AdcCaptureRunning()
{
    return dmarunning || ADCDualBuffering;
}

inline constexpr float kDefaultAdcRate = 500'000;
// In samples a second.
void SetADCFreq(float rate);

void SelectAnaloguePin(int pin);
// 0 to 4095.
int ReadAnalogueRaw(int pin);
// Smoothed over ten readings.
double ReadAnalogueVolts(int pin);
// In degrees Celsius.
double ReadChipTemperature();

} // namespace fw
