// The functions that read the console: TAB and INKEY$.
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/string_functions.h"
#include "firmware/interpreter/variables.h"
#include "firmware/system/console/console.h"

#include <string_view>

namespace fw {

// TAB(column)
void fun_tab()
{
    constexpr std::string_view kNewLine = "\r\n";
    const int column = getint(ep, 1, kMaxStringLength);
    const bool passed = KXCharPos > column;
    const int spaces = passed ? column - 1 : column - KXCharPos;
    if (passed && kNewLine.size() + spaces > kMaxStringLength)
        error("String too long");
    uint8_t* const result = TempString(passed ? kNewLine : "");
    uint8_t filler[kStringSize];
    Mstrcat(result, StrFill(filler, ' ', spaces));
    ReturnTempString(result);
}

// INKEY$
void fun_inkey()
{
    const int key = KXInkey();
    ReturnTempString(StrFill(NewTempString(), key, key != kNoKey));
}

} // namespace fw
