// The values of KX.INFO(keyword ...): one table a topic. A driver adds rows to one of them, or a table to the list in
// info.cpp. Rows are tried in order, so "ADC DMA" must stand before "ADC".
#pragma once

#include "firmware/interpreter/basic.h"

#include <span>

namespace fw {

using InfoTable = std::span<const Subcommand>;

extern const InfoTable kSystemInfo;
extern const InfoTable kFileInfo;
extern const InfoTable kDisplayInfo;
extern const InfoTable kDeviceInfo;
extern const InfoTable kNetworkInfo;

// KX.INFO(OPTION word)
void OptionInfo(Text word);

// Addresses are given as the chip's 32 bits.
inline void ReturnAddress(const volatile void* address)
{
    ReturnInteger(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)));
}

// For the values that are numbers, but that programs get as text.
void ReturnDigits(int64_t number);

} // namespace fw
