// Short ways to print numbers on the console, for listings and for CSUBs.
#pragma once

#include <cstdint>

namespace fw {

void PInt(int64_t number);
void PIntH(int64_t number); // in hexadecimal
void PFlt(double number);   // four places before the point and four behind

// The same behind ", ".
void PIntComma(int64_t number);
void PIntHC(int64_t number);
void PFltComma(double number);

void PRet(); // ends the line

} // namespace fw
