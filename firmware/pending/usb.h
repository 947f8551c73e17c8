#pragma once

#include "firmware/interpreter/errors.h"

// clang-format off
namespace fw { // for firmware/system
inline void StartUsbHost() {} // at start-up: the HID slots, the controller, USBenabled
inline void TickUsbHost() {} // each millisecond: keytimer and the HID poll counters
inline void PollUsbHost() {} // background, from 2 s on: tuh_task_ext, hid_app_task, sounds, faults
inline void OSK_OnPromptIdle() {}
inline bool OSK_IsUserDisabled() { return false; }
} // namespace fw (for firmware/system)
// clang-format on

// clang-format off
namespace fw { // for firmware/storage
inline void FlashUf2(const uint8_t*) { error("Not built yet"); } // FLASH UF2
} // namespace fw (for firmware/storage)
// clang-format on (storage)
