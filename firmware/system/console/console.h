// The console: one byte stream each way. Output fans out to the display, USB, a UART and telnet, or goes to a file;
// input from all of them meets in one ring. Firmware thread only, except where a comment says otherwise.
#pragma once

#include "firmware/editions/edition.h"
#include "firmware/interpreter/frontend.h"
#include "firmware/interpreter/statement_flags.h"
#include "firmware/system/console/keys.h"

#include <cstdint>

namespace fw {

// --- Output

// Bits of `OptionConsole`.
enum ConsoleRoute : uint8_t { kConsoleNone = 0, kConsoleSerial = 1, kConsoleScreen = 2, kConsoleBoth = 3 };

extern uint8_t OptionConsole;
extern int KXCharPos;            // the print column, 1 at the left
extern int ConsoleRedirect;      // the file number that takes all output, or 0
extern int ConsoleRedirectDepth; // `ExecDepth` when the redirection began

// This keeps `KXCharPos`, as KXPrintString (interpreter/frontend.h) does.
char KXputchar(char c, bool flush = true);

void putConsole(int c, bool flush = true);

// Straight to the serial side: not to the display, nor to a redirection.
void SSPrintString(const char* text);
char SerialConsolePutC(char c, bool flush = true);

// Asks the terminal to resize itself.
void setterminal(int lines, int columns);

// Whether everything written has left for the terminal.
bool ConsoleOutputDrained();

// --- Input

// The edition's own: code that the build compiles once for every edition cannot see it.
#ifdef QUILLON_EDITION
constexpr int kConsoleRxSize = kEdition.console_ring_size;
extern volatile uint8_t ConsoleRxBuf[kConsoleRxSize];
#endif
extern volatile int ConsoleRxBufHead; // advanced by the producers, which may be interrupt work
extern volatile int ConsoleRxBufTail;

extern volatile uint8_t BreakKey; // 0 for none
// KXAbort, the break key's flag, is in statement_flags.h.
extern bool EchoOption;           // `KXgetline` echoes what is typed
extern bool PrintScreenOn;
extern volatile bool PrintScreenPending;

// Makes the next `KXgetline` from the console drop whatever was typed ahead.
extern bool fm_sanitize_next_console_input;

// How every source hands a byte to the console, on either thread: deals with the break key, print screen and ON KEY,
// and queues the rest, dropping the oldest byte of a full ring. Returns false for the break key.
bool DeliverConsoleByte(uint8_t byte);

// The next raw byte, or -1. Runs the background work, and ends the program if the break key arrived.
int getConsole();
int kbhitConsole();
void DiscardConsoleInput();

// The next key with escape sequences decoded, or `kNoKey`.
int KXInkey();
void KXInkeyUnget(int key);

// Waits for a key with the cursor shown.
int KXgetchar();

// What a function key types, without a line end; null for any other key.
const char* FunctionKeyText(int key);

// Reads a line of at most 255 characters from the console (file number 0) or a file, as a C string.
void KXgetline(int file_number, char* line);

} // namespace fw
