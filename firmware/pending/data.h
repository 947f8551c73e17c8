#pragma once

#include "firmware/system/interrupts/interrupts.h"

// clang-format off
namespace fw { // for firmware/system
inline void InstallCallTable() {} // first thing at start-up: the address of CallTable into word 7 of the vector table
inline void TickCSub() {} // each millisecond: calls CFuncmSec when it is set
} // namespace fw (for firmware/system)
// clang-format on

#include "firmware/interpreter/errors.h"

// clang-format off
namespace fw { // for firmware/system
inline const void* CallTableAddress() { error("Not built yet"); } // KX.INFO(CALLTABLE)
} // namespace fw (for firmware/system)
// clang-format on

// clang-format off
namespace fw { // for firmware/statements
inline void ClearCSubHooks() {} // by ClearRuntime: the CSUB interrupt and timer hooks
inline void CallCFunction(const uint8_t* /*definition*/, const uint8_t* /*arguments*/, const uint8_t* /*types*/, const uint8_t* /*line*/) { error("Not built yet"); }
} // namespace fw (for firmware/statements)
// clang-format on (statements)
