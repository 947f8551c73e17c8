// What the interpreter asks of the firmware above it: the console, the prompt, the end of a run, the debugger, the
// editor's place, the flash, and a few facts of the statements and the display. Each is defined by the part of the
// firmware named beside it, whose header includes this one where the rest of the firmware uses it too. Firmware
// thread only.
#pragma once

#include <atomic>
#include <cstdint>

#include "firmware/interpreter/error_recovery.h"
#include "firmware/interpreter/text.h"

#pragma GCC visibility push(hidden)

namespace fw {

// The console (system/console/console.h). This keeps the print column.
void KXPrintString(const char* text);
// printf to the console, for at most 255 characters. Not for floats, which BASIC prints by rules of its own.
[[gnu::format(printf, 1, 2)]] void KXPrintf(const char* format, ...);
// Ends the console's line unless the print position is at its start (statements/io/print.h).
void StartNewLine();

// The prompt (system/boot/prompt.h): abandons whatever is running and goes to the prompt loop's restart point.
[[noreturn]] void ReturnToPrompt();
// The console PIN was given. Whatever starts a program clears it.
extern bool IgnorePIN;

// The clean-up after any run (statements/flow/run_control.h). With `end_hook` it also runs SUB KX.END, or keeps the
// argument at `cmdline` for the prompt to run.
void do_end(bool end_hook);

// What a failing statement leaves set outside the interpreter (statements/flow/error_report.cpp): the console's
// redirection to a file, masked interrupts, EXECUTE's time-out and the suspended cursor. `recovery` is how the error
// will be recovered from (error_recovery.h).
void CancelStatementSettings(Recovery recovery);

// The name by which an error calls a pin (devices/pins/pin_table.h).
const char* PinLabel(int64_t pin);

// The debugger (debugger/debugger.h), set by the host's first debugger call after a boot.
extern std::atomic<bool> qln_dbg_on;
// While that is set, before each line of the program in program memory, with the line's first statement (past its
// header, number, label and spaces). It returns when the line may run.
void qln_line_hook(Text line, Text statement);

// Where the next EDIT opens (storage/editor/editor_session.h): a line of program memory (set by error reporting), or
// else a line number (set on leaving the editor), and the column.
extern Text StartEditPoint;
extern int StartEditLine; // -1 for none
extern int StartEditChar;

// For the symbol routines (storage/programs/program_store.h): erases the library, or the program, whose symbol table
// is damaged. Returns the name of what was erased, for the one message that tells of it, or null when it was neither.
const char* DiscardDamagedImage(bool library);

// The flash (storage/flash/flash_writer.h): whole sectors and whole pages. These mask interrupts themselves, unless
// they are masked already.
void safe_flash_range_erase(uint32_t offset, uint32_t count);
void safe_flash_range_program(uint32_t offset, const void* data, uint32_t count);

// The options (system/options/option_record.h): whether the library has its slot of flash.
bool FlashLibraryStored();

// A string array is about to be freed: a LISTBOX that shows it becomes empty (graphics/gui/controls.h).
void ForgetListArray(const void* elements);

// Whether a name alone is a justification that TEXT reads, such as CM or LTU (graphics/text/text.h).
bool IsJustificationArgument(const uint8_t* argument);

// OPTION LEGACY ON: colour arguments are indexes into `LDS1map` (graphics/colours.h).
extern bool LDS1;

} // namespace fw

#pragma GCC visibility pop
