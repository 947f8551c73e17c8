// CSUB calls, and the routines of the call table that CSUB code may use. Firmware thread.
#pragma once

#include <cstdint>

#include "firmware/interpreter/text.h"

namespace fw {

// A call of the CSUB defined at `definition`, with the call's argument text, the text behind the CSUB's name and the
// calling line. The record is found and the arguments checked; the machine code is then refused.
[[noreturn]] void CallCFunction(Text definition, Text arguments, Text types, Text line);

// Runs tokenised statements as a nested program.
void CallExecuteProgram(Text statements);

uint64_t uSecFunc(uint64_t us);
uint64_t uSecTimer();
void PIOExecute(int pio, int sm, uint32_t instruction);
double FAdd(double a, double b);
double FSub(double a, double b);
double FMul(double a, double b);
double FDiv(double a, double b);
int FCmp(double a, double b);
float SAdd(float a, float b);
float SSub(float a, float b);
float SMul(float a, float b);
float SDiv(float a, float b);
int SCmp(float a, float b);
double LoadFloat(uint64_t bits);
double IntToFloat(int64_t n);
float DtoS(double x);
double StoD(float x);
int64_t StoI(float x);
float ItoS(int64_t n);
int32_t IDiv(int32_t a, int32_t b);
int32_t IMod(int32_t a, int32_t b);
int64_t LMul(int64_t a, int64_t b);
int64_t LDiv(int64_t a, int64_t b);
int64_t LMod(int64_t a, int64_t b);
uint64_t LShl(uint64_t value, int count);
uint64_t LLsr(uint64_t value, int count);
int64_t LAsr(int64_t value, int count);

} // namespace fw
