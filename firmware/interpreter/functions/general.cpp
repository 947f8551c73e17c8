// The functions whose result can be of any type: CHOICE, EVAL and CALL.
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/tokeniser.h"

#include <algorithm>

namespace fw {

namespace {

// A string may be a variable's own, which the rest of the expression could change.
void ReturnCopy(Value value)
{
    if (value.IsString())
        ReturnString(StringView(value.s));
    else
        ReturnValue(value);
}

} // namespace

// CHOICE(condition, if true, if false)
void fun_ternary()
{
    const Arguments args(ep, 3);
    if (args.items() != 5)
        SyntaxError();
    ReturnCopy(args.Any(args.Number(0) != 0 ? 1 : 2));
}

// EVAL(expression$)
void fun_eval()
{
    TokenBuffer tokens;
    ReturnCopy(DoExpression(TokeniseExpression(StringView(getstring(ep)), tokens)));
}

// CALL(name$ [, argument, ...])
void fun_call()
{
    Text arguments = ep;
    const std::string_view name = StringView(evaluate(arguments, kTypeString).s);
    if (*arguments == ',')
        ++arguments;

    uint8_t call[2 * kStringSize + 2];
    uint8_t* end = std::ranges::copy(name, call).out;
    *end++ = '(';
    end = std::ranges::copy(TextView(arguments), end).out;
    *end++ = ')';
    *end = 0;

    Text p = SkipSpaces(call);
    const int function = IsNameStart(*p) ? FindSubFun(p, true) : -1;
    if (function < 0)
        error("Unknown user function");
    ReturnCopy(DefinedFun(p, function));
}

} // namespace fw
