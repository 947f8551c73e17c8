// Work that goes on writing into a global's storage after the statement that started it: the variable of a keypad,
// the arrays of an ADC capture, a DMA buffer. Each such feature adds a step in its own file that names the feature
// when it uses a byte of the range; ERASE, REDIM and CLEAR then refuse to take that storage away.
//
//     const StorageUser kStorage{StorageUserKind::Keypad, [](const StorageRange& range, const char*& user) { ... }};
#pragma once

#include "firmware/sim/runtime/hooks.h"

namespace fw {

struct StorageRange {
    const uint8_t* begin;
    const uint8_t* end;

    bool Holds(const void* address) const { return address >= begin && address < end; }
};

enum class StorageUserKind { Keypad, Ir, AdcCapture, PioDma, PidChannels, Vs1053, TcpClient };

// Firmware thread. Sets `user` to the feature's name, as the error names it, when the feature uses the range.
using StorageUser = Hook<StorageUserKind, const StorageRange&, const char*&>;

} // namespace fw
