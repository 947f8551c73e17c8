/*
 * Fills two tables of handler pointers at compile time, in the row order of the keyword tables, so
 * that a token's row also finds its handler.
 */
#include "firmware/interpreter/keywords/handlers.h"

#include "firmware/interpreter/keywords.h"

namespace fw {

using namespace keyword_editions;

// Built at compile time, so the handlers of keywords that this edition lacks are never asked of the linker.
constinit const std::array<KeywordHandler, kCommandCount> command_handlers = []() consteval
{
    std::array<KeywordHandler, kCommandCount> handlers{};
    int row = 0;
// Tests the same condition as the keyword table's Add, so an absent keyword takes no row in either
// and later rows stay aligned.
#define COMMAND(name, handler, editions)                                                                               \
    if (editions)                                                                                                      \
        handlers[row++] = handler;
#define ASSIGNABLE COMMAND
#include "firmware/interpreter/keywords/commands.inc"
    return handlers;
}
();

constinit const std::array<KeywordHandler, kTokenCount> function_handlers = []() consteval
{
    std::array<KeywordHandler, kTokenCount> handlers{};
    int row = 0;
// Takes up a row but leaves its handler null.
#define OPERATOR(name, types, precedence) ++row;
#define SEPARATOR(name) ++row;
#define FUNCTION(name, types, handler, editions) COMMAND(name, handler, editions)
#include "firmware/interpreter/keywords/functions.inc"
    return handlers;
}
();

// Stored programs depend on these places.
static_assert(tokenFOR == 0xC7 && tokenAS == 0xD4 && GetTokenValue("~(") == 0xF1);
// Operator counts up from 0x80 by itself, so its order must match the rows: Xor is row 19, token
// 0x93.
static_assert(GetTokenValue("Xor") == TokenOf(Operator::Xor) && GetTokenValue("=") == tokenEQUAL);
// Row 166 is stored as 0xA6 0x81: 0x80 + 38, then 0x80 + 1.
static_assert(cmdIF == 30 && GetCommandValue("Color") == 127 && GetCommandValue("Update Firmware") == 166);
static_assert(kEdition.suffix != "webrp2350" || (kCommandCount == 209 && kTokenCount == 121));

void cmd_null() {}

} // namespace fw
