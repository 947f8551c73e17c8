/*
 * Reads the statements that write g_Flags, one changing a single bit and the other all 64 at once,
 * and stores the result only after the statement's end has been checked.
 */
#include "host/interpreter/core/statements/flags.h"

#include "host/interpreter/core/evaluator.h"

namespace host {
namespace {

constexpr std::string_view kUsage = "Use FLAG(n) = value or FLAGS = value";

} // namespace

// FLAG(n) = value
void StmtFlag()
{
    ReadText("(", "Use FLAG(n) = value");
    const int64_t bit = EvalInteger();
    ReadText(")");
    RaiseUnless(bit >= 0 && bit <= 63, "FLAG number must be 0 to 63");
    ReadText("=", kUsage);
    const double value = EvalNumber();
    // Any value but zero sets the bit, so FLAG(3) = 0.5 turns bit 3 on.
    if (ExpectStatementEnd())
        g_Flags = WithBit(g_Flags, bit, value != 0);
}

// FLAGS = value
void StmtFlags()
{
    ReadText("=", kUsage);
    const int64_t value = EvalExactInteger();
    if (ExpectStatementEnd())
        g_Flags = value;
}

} // namespace host
