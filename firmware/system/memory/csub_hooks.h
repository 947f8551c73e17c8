// The call table of CSUB code, and the hooks that such code may set through it. Firmware thread.
#pragma once

#include <array>
#include <cstdint>

namespace fw {

inline constexpr int kCFuncRamSize = 256;

// Code addresses that stored code sets: routines for the four counting-pin interrupts and for every millisecond.
// They are kept as the board keeps them, but never called: the code is the board processor's.
extern uint32_t CFuncInt1;
extern uint32_t CFuncInt2;
extern uint32_t CFuncInt3;
extern uint32_t CFuncInt4;
extern uint32_t CFuncmSec;
// Memory kept for stored code.
extern std::array<uint8_t, kCFuncRamSize> CFuncRam;

// At start-up: the table's address into word 7 of the vector table.
void InstallCallTable();
// KX.INFO(CALLTABLE)
const void* CallTableAddress();
// Each millisecond.
void TickCSub();
// When a program starts.
void ClearCSubHooks();

} // namespace fw
