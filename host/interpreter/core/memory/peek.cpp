// PEEK( ) and VARADDR, the reading half of the simulated memory.
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/memory/memory_access.h"
#include "host/interpreter/core/memory/simulated_memory.h"
#include "host/interpreter/hardware/steppers/stepper_controller.h"

#include <bit>

namespace host {
namespace {

// Shown when the first word names none of the items that FnPeek handles.
constexpr std::string_view kPeekUsage =
    "Use PEEK(BYTE | SHORT | WORD | INTEGER | FLOAT addr) or PEEK(VARADDR | VAR | VARHEADER var ...)";

// The item's value, or nothing when `item` is not an address item. An INTEGER keeps all 64 bits.
std::optional<InterpValue> PeekAddressItem(std::string_view item)
{
    // The word fixes the width. INTEGER and FLOAT share 8 bytes and differ only in how the bits
    // are turned into a result below.
    int bytes = 0;
    if (item == "BYTE")
        bytes = 1;
    else if (item == "SHORT")
        bytes = 2;
    else if (item == "WORD")
        bytes = 4;
    else if (item == "INTEGER" || item == "FLOAT")
        bytes = 8;
    else
        return {};
    const int64_t address = EvalInteger();
    // A failure returns a zero value rather than an empty optional, because FnPeek takes empty to
    // mean an unknown word and would go on to raise the usage message. Only SHORT and WORD demand
    // an aligned address.
    if (ErrorPending() || !Require(bytes != 2 || address % 2 == 0, "Address not divisible by 2") ||
        !Require(bytes != 4 || address % 4 == 0, "Address not divisible by 4"))
        return FloatValue(0);
    const uint64_t bits = PeekBytes(address, bytes);
    if (item == "FLOAT")
        return FloatValue(std::bit_cast<double>(bits));
    if (item == "INTEGER")
        return IntegerValue(static_cast<int64_t>(bits));
    // The narrow widths are unsigned: the bytes FF FF read as a SHORT give 65535, not -1. Up to 32
    // bits a double holds the number exactly.
    return FloatValue(static_cast<double>(bits));
}

// PEEK(VAR var, offset)
double PeekVar()
{
    // The offset counts bytes, not elements, from wherever the variable, element or whole array
    // begins. For a string holding "AB", offset 0 gives the length 2 and offset 1 gives 65.
    const int64_t address = EvalVariableAddress();
    if (ErrorPending() || !ExpectCommaOrError("Use PEEK(VAR var, offset)"))
        return 0;
    const int64_t offset = EvalInteger();
    return ErrorPending() ? 0 : PeekSimulatedByte(WrappingAdd(address, offset));
}

// The interpreter keeps no variable table or program image in memory, so these read as zeros.
double PeekUnmapped(const std::string& item)
{
    // The offset is still evaluated, so the scan position moves past it and FnPeek finds the
    // closing parenthesis.
    if (ExpectCommaOrError("Use PEEK(" + item + ", offset)"))
        EvalNumber();
    return 0;
}

} // namespace

void FnPeek(InterpValue& result)
{
    if (!ExpectText("("))
        return;
    const std::string item = ScanName();
    if (std::optional<InterpValue> value = PeekAddressItem(item))
        result = std::move(*value);
    else if (item == "VARADDR")
        SetValueFloat(result, static_cast<double>(EvalVariableAddressArgument()));
    else if (item == "VARHEADER")
        SetValueFloat(result, static_cast<double>(EvalVariableAddressArgument() - 64));
    else if (item == "VAR")
        SetValueFloat(result, PeekVar());
    else if (item == "VARTBL" || item == "PROGMEM")
        SetValueFloat(result, PeekUnmapped(item));
    else if (item == "STEPPER")
        SetValueFloat(result, PeekStepper());
    else if (item == "CFUNADDR")
        SetValueInteger(result, CsubCodeAddress());
    else
        SetInterpreterError(kPeekUsage);
    // After an error the scan position may be anywhere, so the parenthesis is looked for only when
    // the item was read in full.
    if (!ErrorPending())
        ReadText(")");
}

void FnVaraddr(InterpValue& result)
{
    // The result is set as an integer here, whereas PEEK(VARADDR ...) gives the same address as a
    // float. After an error the result is left as it was.
    const int64_t address = EvalVariableAddressArgument();
    if (!ErrorPending())
        SetValueInteger(result, address);
}

} // namespace host
