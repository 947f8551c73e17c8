/*
 * Formats each number into a buffer on the stack and prints it at once. The comma forms print the
 * separator and then call the plain forms, so the two cannot differ in format.
 */
#include "firmware/interpreter/print_numbers.h"

#include "firmware/interpreter/frontend.h"
#include "firmware/interpreter/number_text.h"

namespace fw {

void PInt(int64_t number)
{
    char text[kNumberTextSize];
    KXPrintString(IntToStr(text, number));
}

void PIntH(int64_t number)
{
    char text[kNumberTextSize];
    KXPrintString(IntToStr(text, number, 16));
}

void PFlt(double number)
{
    char text[kNumberTextSize];
    // 2.5 comes out as "   2.5000".
    KXPrintString(FloatToStr(text, number, 4, 4));
}

void PIntComma(int64_t number)
{
    KXPrintString(", ");
    PInt(number);
}

void PIntHC(int64_t number)
{
    KXPrintString(", ");
    PIntH(number);
}

void PFltComma(double number)
{
    KXPrintString(", ");
    PFlt(number);
}

void PRet()
{
    KXPrintString("\r\n");
}

} // namespace fw
