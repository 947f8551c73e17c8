// POKE, the writing half of the simulated memory.
#include "common/text/encoding.h"
#include "host/devices/models/frontend.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/memory/memory_access.h"
#include "host/interpreter/core/memory/simulated_memory.h"
#include "host/interpreter/core/subcommands.h"

#include <bit>

namespace host {
namespace {

// Raised when the word after POKE matches neither the width table nor one of the items tested in
// StmtPoke.
constexpr std::string_view kPokeUsage =
    "Use POKE BYTE | SHORT | WORD | INTEGER | FLOAT address, value or POKE VAR var, offset, value";

struct PokeWidth {
    std::string_view word;
    int bytes;
};

// StmtPoke searches this table by word. INTEGER and FLOAT have the same width, so PokeNumber has
// to look at the word again to choose the bit pattern.
constexpr PokeWidth kWidths[] = {{"BYTE", 1}, {"SHORT", 2}, {"WORD", 4}, {"INTEGER", 8}, {"FLOAT", 8}};

// POKE width address, value. An INTEGER keeps all 64 bits of an exact integer.
void PokeNumber(const PokeWidth& width)
{
    const int64_t address = EvalInteger();
    if (ErrorPending() || !ExpectCommaOrError("Use POKE " + std::string(width.word) + " address, value"))
        return;
    // The value is evaluated without forcing a type, since FLOAT needs the double and the other
    // widths need the integer.
    const InterpValue value = EvalExpression();
    if (ErrorPending())
        return;
    // FLOAT stores the double's own bit pattern. The other widths store the low bytes of the
    // integer, so SHORT with 65537 writes 01 00, and with -1 writes FF FF, which PEEK reads back
    // as 65535.
    if (width.word == "FLOAT")
        PokeBytes(address, std::bit_cast<uint64_t>(value.number), 8);
    else
        PokeBytes(address, static_cast<uint64_t>(ValueToInteger(value)), width.bytes);
}

// POKE VAR var, offset, value
void PokeVar()
{
    constexpr std::string_view kUsage = "Use POKE VAR var, offset, value";
    const int64_t address = EvalVariableAddress();
    if (ErrorPending() || !ExpectCommaOrError(kUsage))
        return;
    const int64_t offset = EvalInteger();
    if (ErrorPending() || !ExpectCommaOrError(kUsage))
        return;
    // All three operands are evaluated before anything is written, so an error in the last one
    // leaves memory unchanged. PokeByte keeps the low 8 bits: 300 stores 44.
    const int64_t value = EvalInteger();
    if (!ErrorPending())
        PokeByte(WrappingAdd(address, offset), value);
}

// The board's display registers are not simulated; the log says what the program asked for.
void PokeDisplay()
{
    // The operands are logged as text and not evaluated. Skipping them afterwards leaves nothing
    // for the leftover check in StmtPoke to report.
    AddSimulationLogLine("POKE DISPLAY " + common::ToUtf8(GetRestOfStatement()) + " (not simulated)");
    SkipRestOfStatement();
}

} // namespace

void StmtPoke()
{
    const std::string item = ScanName();
    if (const auto* width = std::ranges::find(kWidths, item, &PokeWidth::word); width != std::end(kWidths))
        PokeNumber(*width);
    else if (item == "VAR")
        PokeVar();
    else if (item == "DISPLAY")
        PokeDisplay();
    else if (item == "VARTBL" || item == "PROGMEM")
        SetInterpreterError("POKE " + item + " is not simulated");
    else
        SetInterpreterError(kPokeUsage);
    // Leftover text is checked only after a clean statement, so that an earlier error is not
    // followed by a second one.
    if (!ErrorPending())
        ReportLeftoverText();
}

} // namespace host
