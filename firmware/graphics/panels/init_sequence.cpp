/*
 * Sends commands and their parameters through the two functions of a CommandPort, from a list or
 * from a text that Run parses as it goes.
 */
#include "firmware/graphics/panels/init_sequence.h"

#include "firmware/sim/sdk/time.h"

#include <charconv>

namespace fw {

void CommandPort::SendParameter(int code, int position, int value) const
{
    // The first parameter uses the command already sent. For E0 0F 24 the port sees command E0,
    // data 0F, command E1, data 24.
    if (one_register_a_byte && position > 0)
        command(code + position);
    data(value & 0xFF);
}

void CommandPort::Send(int code, std::initializer_list<int> parameters) const
{
    command(code);
    int position = 0;
    for (const int value : parameters)
        SendParameter(code, position++, value);
}

void CommandPort::Run(std::string_view sequence) const
{
    constexpr int kNoRecord = -1;
    int code = kNoRecord;
    int position = 0;
    const char* end = sequence.data() + sequence.size();
    for (const char* p = sequence.data(); p < end;) {
        int value = 0;
        // Only ';' ends a record; a wait keeps the command and the position. Sequences may hold
        // nothing but hexadecimal numbers, blanks, ';' and '+' with a decimal number, since
        // nothing else moves `p` on.
        if (*p == ' ' || *p == ';') {
            code = *p++ == ';' ? kNoRecord : code;
        } else if (*p == '+') {
            p = std::from_chars(p + 1, end, value).ptr;
            WaitForPanel(value);
        } else if (code == kNoRecord) {
            p = std::from_chars(p, end, code, 16).ptr;
            position = 0;
            command(code);
        } else {
            p = std::from_chars(p, end, value, 16).ptr;
            SendParameter(code, position++, value);
        }
    }
}

void WaitForPanel(int milliseconds)
{
    WaitForHardware(milliseconds * uint64_t{1000});
}

} // namespace fw
