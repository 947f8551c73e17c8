// Console output: where a character goes, and the print column.

#include "firmware/graphics/text/display_console.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/system/console/console.h"

#include <cstdarg>
#include <cstdio>

namespace fw {

constinit uint8_t OptionConsole = kConsoleBoth;
constinit int KXCharPos = 1;
constinit int ConsoleRedirect = 0;
constinit int ConsoleRedirectDepth = 0;

// While output is redirected, the character goes to the file alone. Otherwise the two bits of
// OptionConsole choose the screen, the serial console or both.
void putConsole(int c, bool flush)
{
    if (ConsoleRedirect) {
        KXfputc(c, ConsoleRedirect);
        return;
    }
    if (OptionConsole & kConsoleScreen)
        DisplayPutC(c);
    if (OptionConsole & kConsoleSerial)
        SerialConsolePutC(c, flush);
}

char KXputchar(char c, bool flush)
{
    putConsole(c, flush);
    // Redirected text leaves the print column alone, as nothing moved on the console.
    if (ConsoleRedirect)
        return c;
    if (IsPrintableKey(c))
        ++KXCharPos;
    else if (c == '\r')
        KXCharPos = 1;
    return c;
}

void KXPrintString(const char* text)
{
    // Only the last character asks for a flush, so the string goes out together.
    for (; *text; ++text)
        KXputchar(*text, text[1] == 0);
}

void KXPrintf(const char* format, ...)
{
    // Output beyond 255 characters is cut off.
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    KXPrintString(text);
}

// Bypasses the screen, the redirection and the print column, as escape sequences for the terminal
// need.
void SSPrintString(const char* text)
{
    for (; *text; ++text)
        SerialConsolePutC(*text, text[1] == 0);
}

void setterminal(int lines, int columns)
{
    char request[32];
    std::snprintf(request, sizeof request, "\33[8;%d;%dt", lines, columns);
    SSPrintString(request);
}

} // namespace fw
