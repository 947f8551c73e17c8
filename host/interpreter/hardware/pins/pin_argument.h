// The one reader of a pin argument, for every hardware statement and function of the host interpreter.
#pragma once

#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/scanner.h"

#include <string>

namespace host {

// The variable, as the program wrote it, through which the last pin argument came; empty for any other expression.
inline std::string g_PinArgumentName;

// Reads a GP name ("GP7"), a header pin's number or a string holding a GP name at the scan position, and gives its GP
// number. After an error, which has been raised, the result is -1.
int ParsePinArgument();

// A GP name, or a number taken as a GPIO number.
double EvalPinOrNumber();

// "GP" and the number, as messages write a pin.
std::string GpText(int gp);

// ExpectText for one character, which the pin statements read millions of times a second.
[[nodiscard]] inline bool ExpectChar(char16_t wanted)
{
    if (ErrorPending())
        return false;
    if (PeekChar() == wanted) {
        ++g_StatementText.position;
        return true;
    }
    SetInterpreterError(std::string("Expected ") + static_cast<char>(wanted));
    return false;
}

// ExpectChar for a last step, whose failure is only reported.
inline void ReadChar(char16_t wanted)
{
    static_cast<void>(ExpectChar(wanted));
}

// Require, for a message that must be put together: a pin statement may run millions of times a second, and
// should not build a text each time that nobody reads.
template <class MakeMessage>
[[nodiscard]] bool RequireOr(bool condition, MakeMessage make_message)
{
    if (!condition)
        SetInterpreterError(make_message());
    return !ErrorPending();
}

} // namespace host
