// OPTION: the options of the language. Those of the simulated board have a table of their own, and a word that
// neither knows is accepted and does nothing, as the board's own options may be written for another firmware.
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/options.h"
#include "host/interpreter/core/run/calls.h"
#include "host/interpreter/core/statements/handlers.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/hardware/board_option_statement.h"

namespace host {
namespace {

void OptionExplicit()
{
    g_InterpOptions.explicit_declarations = true;
}

// OPTION ANGLE DEGREES | RADIANS
void OptionAngle()
{
    if (AcceptKeyword("DEGREES"))
        g_InterpOptions.angle_factor = kDegreesPerRadian;
    else if (ExpectKeyword("RADIANS", "Syntax"))
        g_InterpOptions.angle_factor = 1;
}

// OPTION DEFAULT INTEGER | STRING | FLOAT | NONE
void OptionDefault()
{
    g_InterpOptions.default_type = AcceptTypeWord().value_or(ValueType::Float);
}

// OPTION BASE 0 | 1
void OptionBase()
{
    const int64_t base = EvalInteger();
    if (Require(base == 0 || base == 1, "OPTION BASE must be 0 or 1"))
        g_InterpOptions.base = static_cast<int>(base);
}

} // namespace

void StmtOption()
{
    static constexpr Subcommand kForms[] = {
        {"EXPLICIT", OptionExplicit}, {"ANGLE", OptionAngle}, {"DEFAULT", OptionDefault}, {"BASE", OptionBase}};
    if (!TrySubcommand(kForms) && !TryBoardOption())
        SkipRestOfStatement();
}

} // namespace host
