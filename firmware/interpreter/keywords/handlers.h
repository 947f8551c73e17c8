// Declares the handler of every keyword. A statement's handler reads `cmdline`; a function's reads `ep` and ends with
// one of the routines of function_result.h. Only the editions that have a keyword need its handler.
#pragma once

namespace fw {

using KeywordHandler = void (*)();

#define COMMAND(name, handler, editions) void handler();
#define ASSIGNABLE COMMAND
#include "firmware/interpreter/keywords/commands.inc"
#undef ASSIGNABLE
#undef COMMAND

#define OPERATOR(name, types, precedence)
#define SEPARATOR(name)
#define FUNCTION(name, types, handler, editions) void handler();
#include "firmware/interpreter/keywords/functions.inc"
#undef FUNCTION
#undef SEPARATOR
#undef OPERATOR

} // namespace fw
