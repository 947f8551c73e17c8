// The forms of DEVICE that bit-bang a pin; each gets the text behind its keyword.
#pragma once

#include "firmware/interpreter/text.h"

namespace fw {

void DeviceSerialRx(Text text);
void DeviceSerialTx(Text text);
void DeviceBitstream(Text text);

} // namespace fw
