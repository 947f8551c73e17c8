// LCD and I2CLCD on the host interpreter: an HD44780 character display, shown in the Character LCD window.
#pragma once

#include <string_view>

namespace host {

// The keyword, LCD or I2CLCD, names the statement in its messages.
void StmtLcd(std::string_view keyword);
inline void StmtLcd()
{
    StmtLcd("LCD");
}
inline void StmtI2clcd()
{
    StmtLcd("I2CLCD");
}

} // namespace host
