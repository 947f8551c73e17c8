// Turns a line of source text into the form of program_text.h.
#pragma once

#include "firmware/interpreter/text.h"

#include <array>
#include <cstdint>
#include <string_view>

#pragma GCC visibility push(hidden)

namespace fw {

inline constexpr int kLineBufferSize = 256;

extern char inpbuf[kLineBufferSize];    // the line being typed or loaded, as a C string
extern uint8_t tknbuf[kLineBufferSize]; // its tokens

// Carried from line to line; whoever stores a program clears both first.
extern bool multi;          // a /* comment is open
extern bool tokenise_insub; // between SUB or FUNCTION and its END

// Why a program line was refused; null when it was only too long.
extern const char* tokenise_refusal;

// Tokenises `inpbuf`, which it may rewrite, into `tknbuf`, and ends that with three zero bytes. A console line has no
// header, may gain a CALC, and fails with an error. A program line fails with 1 and an empty `tknbuf`; its length,
// with the zero that ends its last statement, is NextLine(tknbuf) - tknbuf.
int tokenise(bool console);

// For text that is run while `tknbuf` is in use. Neither touches the two buffers or `multi`.
using TokenBuffer = std::array<uint8_t, kLineBufferSize>;
Text TokeniseStatements(std::string_view source, TokenBuffer& buffer); // as a console line, for ExecuteProgram
Text TokeniseExpression(std::string_view source, TokenBuffer& buffer); // for evaluate

// The names that become the function ~( with a letter, in the order of those letters from A.
inline constexpr std::array<const char*, 25> overlaid_functions = {
    "KX.HRES",     "KX.VRES",       "KX.VER",      "KX.I2C",    "KX.FONTHEIGHT", "KX.FONTWIDTH", "KX.PS2",
    "KX.HPOS",     "KX.VPOS",       "KX.ONEWIRE",  "KX.Errno",  "KX.ErrMsg$",    "KX.WATCHDOG",  "KX.DEVICE$",
    "KX.CMDLINE$", "KX.MESSAGE$",   "KX.ADDRESS$", "KX.TOPIC$", "KX.FLAGS",      "KX.DISPLAY",   "KX.WIDTH",
    "KX.HEIGHT",   "KX.PERSISTENT", "KX.CODE",     "KX.ErrLine"};

} // namespace fw

#pragma GCC visibility pop
