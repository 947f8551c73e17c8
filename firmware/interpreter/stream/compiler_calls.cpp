// The statement compiler's calls of user SUBs and FUNCTIONs, with the arguments worked out by compiled code.

#include <array>
#include <utility>

#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program/preparation.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/stream/compiler_parts.h"
#include "firmware/interpreter/symbols.h"

namespace fw::stream {
namespace {

constexpr int kMaxCallArguments = 16;

// A variable or an element and nothing more: the call passes it as itself.
bool IsLoneVariable(Text p, Text end)
{
    p = SkipSpaces(p);
    if (!IsSymbolReference(*p))
        return false;
    p = SkipName(p);
    p = SkipSpaces(p + IsTypeSuffix(*p));
    if (*p == '(') {
        const Text close = ClosingBracket(p);
        if (!close)
            return false;
        p = SkipSpaces(close + 1);
    }
    return p == end;
}

// The parameters of a FUNCTION's definition that compiled code can give numbers to: their count, or -1. A parameter
// without a suffix or AS takes the default type, which the running code must then check.
struct Parameter {
    int type;          // INTEGER or FLOAT by its suffix or AS, else 0 for the default type
    bool by_value;     // BYVAL
    bool by_reference; // BYREF, which needs a type of its own
};
using ParameterList = std::array<Parameter, kMaxCallArguments>;

int RBParams(Text definition, bool& takes_default, ParameterList& list)
{
    Text p = SkipSpaces(definition + kCommandTokenSize);
    p = SkipName(p);
    p = SkipSpaces(p + IsTypeSuffix(*p));
    const bool bracketed = *p == '(';
    if (!bracketed && commandtbl_at(definition) == cmdFUN)
        return -1;
    p = SkipSpaces(p + bracketed);
    int count = 0;
    const uint8_t closing = bracketed ? ')' : 0;
    while (*p != closing) {
        if (count == kMaxCallArguments)
            return -1;
        Parameter& parameter = list[count];
        parameter = {};
        if (const Text after = checkstring(p, "BYVAL")) {
            p = SkipSpaces(after);
            parameter.by_value = true;
        } else if (const Text after = checkstring(p, "BYREF")) {
            p = SkipSpaces(after);
            parameter.by_reference = true;
        }
        if (!StartsName(*p))
            return -1;
        p = SkipName(p);
        const bool suffixed = *p == '!' || *p == '%';
        if (*p == '$')
            return -1;
        parameter.type = suffixed ? SuffixType(*p) : 0;
        p = SkipSpaces(p + suffixed);
        if (*p == tokenAS) {
            const Text type = SkipSpaces(p + 1);
            const Text integer = checkstring(type, "INTEGER");
            if (!integer && !(p = checkstring(type, "FLOAT")))
                return -1;
            p = integer ? integer : p;
            parameter.type = integer ? kTypeInteger : kTypeFloat;
        }
        if (parameter.by_reference && !parameter.type)
            return -1;
        takes_default |= !parameter.type;
        ++count;
        p = SkipSpaces(p);
        if (*p == ',')
            p = SkipSpaces(p + 1);
        else if (*p != closing)
            return -1;
    }
    return count;
}

// What the words of a call say of its arguments: which are floats, which are variables passed by reference, and which
// are elements passed by reference, with the binding of each one's array; and whether a FUNCTION called by a later
// argument may have given such an element's storage up.
struct CallWords {
    uint16_t floats = 0;
    uint16_t references = 0;
    uint16_t elements = 0;
    std::array<uint8_t, kMaxCallArguments> arrays{};
    bool held = false;
};

void EmitCallWords(RBStmtComp& code, int routine, bool takes_default, const CallWords& words, int count)
{
    code.RBOp(static_cast<uint16_t>(routine | (takes_default ? kCallTakesDefault : 0)));
    code.RBOp(words.floats);
    code.RBOp(words.references);
    code.RBOp(words.elements);
    uint16_t held = words.held ? kCallHeldElements : 0;
    for (int i = 0; i < count; ++i) {
        if (words.elements >> i & 1)
            code.RBOp(words.arrays[i] | std::exchange(held, 0));
    }
}

enum class Passing { Reference, Value, Constant, Refused };

// A constant goes to the call as its value, which the text copies too; the executor makes sure that the name is a
// constant when the call runs, and leaves the call to the text where it is not.
Passing ConstantArgument(RBStmtComp& code, Text& p, Text end, int index, CallWords& words)
{
    RBStmtComp attempt = code;
    Text name = p;
    const Binding constant = RBBindK(attempt, name, false, false, false, false, true);
    if (constant.index < 0 || SkipSpaces(name) != end)
        return Passing::Refused;
    attempt.RBOp(Op::Load, constant.index, 1);
    if (attempt.refused)
        return Passing::Refused;
    code = attempt;
    words.floats |= constant.type == kTypeFloat ? 1 << index : 0;
    p = end;
    return Passing::Constant;
}

// A variable or an element alone as an argument goes to the call as itself, which makes it the parameter where their
// types agree and copies its value where they do not, as the text does: the running call decides, for only it knows
// the type of a parameter that takes the default. A FUNCTION called is no variable. A BYREF parameter takes only a
// variable of its own type: the handler reports any other with the argument's text.
Passing ReferenceArgument(RBStmtComp& code, Text& p, Text end, const Parameter& parameter, int index, CallWords& words)
{
    Text q = SkipName(p);
    q = SkipSpaces(q + IsTypeSuffix(*q));
    if (*q == '(' && FindSubFun(p, true) >= 0)
        return parameter.by_reference ? Passing::Refused : Passing::Value;
    RBStmtComp attempt = code;
    Text name = p;
    int type = 0;
    if (*q != '(' && SurveyedConstant(p))
        return parameter.by_reference ? Passing::Refused : ConstantArgument(code, p, end, index, words);
    if (*q == '(') {
        type = RBElement(attempt, name, Op::ElementAddress);
        // An element that does not compile wrote no operation whose array could be read back.
        if (!type || attempt.refused)
            return Passing::Refused;
        words.arrays[index] = static_cast<uint8_t>(attempt.words[attempt.last_operation] >> 8);
        words.elements |= 1 << index;
    } else if (const Binding variable = RBBindK(attempt, name, true, false, false, true); variable.index >= 0) {
        type = variable.type;
        attempt.RBOp(Op::LoadSlot, variable.index, 1);
        words.references |= 1 << index;
    }
    if (!type || attempt.refused || SkipSpaces(name) != end || (parameter.by_reference && type != parameter.type))
        return Passing::Refused;
    code = attempt;
    words.floats |= type == kTypeFloat ? 1 << index : 0;
    p = end;
    return Passing::Reference;
}

// The arguments of a call, from `p` to `end`: numeric expressions, each worked out here, and variables passed by
// reference. Returns their count, or -1.
int RBArgs(RBStmtComp& code, Text p, Text end, const ParameterList& parameters, int parameter_count, CallWords& words)
{
    int count = 0;
    for (p = SkipSpaces(p); p != end; ++count) {
        Text argument_end = *p == ',' ? p : ArgumentEnd(p);
        if (!argument_end || argument_end > end)
            argument_end = end;
        if (argument_end == p || count == parameter_count)
            return -1;
        const Parameter& parameter = parameters[count];
        if (IsLoneVariable(p, argument_end) && !parameter.by_value) {
            const Passing passing = ReferenceArgument(code, p, argument_end, parameter, count, words);
            if (passing == Passing::Refused)
                return -1;
            if (passing == Passing::Reference || passing == Passing::Constant) {
                if (*p == ',')
                    p = SkipSpaces(p + 1);
                continue;
            }
        }
        // Whether this argument calls a FUNCTION, which may erase the array of an element passed before it.
        const bool calls_before = std::exchange(code.calls, false);
        const int type = parameter.by_reference ? 0 : RBEvaluate(code, p);
        words.held |= code.calls && words.elements != 0;
        code.calls |= calls_before;
        if (!type || p != argument_end)
            return -1;
        words.floats |= type == kTypeFloat ? 1 << count : 0;
        if (*p == ',')
            p = SkipSpaces(p + 1);
    }
    return count;
}

// A user FUNCTION whose arguments are all numeric expressions: they are worked out here and passed as values. A string
// result is the text that the call leaves in the temporary memory of the caller's level, as the evaluator takes it.
int CompiledCall(RBStmtComp& code, Text& p, int function, int type)
{
    const Text definition = subfun[function];
    const Text name_end = SkipName(SkipSpaces(definition + kCommandTokenSize));
    bool takes_default = false;
    ParameterList list;
    const int parameters = RBParams(definition, takes_default, list);
    const Text call_suffix = SkipName(p);
    if (parameters < 0 || SuffixType(*name_end) != SuffixType(*call_suffix))
        return 0;
    Text q = SkipSpaces(call_suffix + IsTypeSuffix(*call_suffix));
    if (*q++ != '(')
        return 0;
    const Text close = ClosingBracket(q - 1);
    CallWords words;
    const int count = close ? RBArgs(code, q, close, list, parameters, words) : -1;
    q = close;
    if (count != parameters)
        return 0;
    code.RBOp(Op::CallFunction, count, 1 - count);
    EmitCallWords(code, function, takes_default, words, count);
    code.calls = true;
    code.default_check |= takes_default;
    p = q + 1;
    return type;
}

// What the FUNCTION defined at `definition` gives where its name has no suffix: the INTEGER or FLOAT after AS, else
// 0 (the default type, or a suffix that the call lacks).
int DeclaredResult(Text definition)
{
    const Text name_end = SkipName(SkipSpaces(definition + kCommandTokenSize));
    Text p = SkipSpaces(name_end);
    if (IsTypeSuffix(*name_end) || *p != '(' || !(p = ClosingBracket(p)))
        return 0;
    p = SkipSpaces(p + 1);
    if (*p != tokenAS)
        return 0;
    p = SkipSpaces(p + 1);
    const int type = RBTypeWord(p);
    return type & kTypeNumber && AtStatementEnd(SkipSpaces(p)) ? type : 0;
}

} // namespace

// name [(]arguments[)]: a user SUB called by its name, with numeric arguments worked out here
bool CompileSubCall(RBStmtComp& code, Text statement)
{
    const int sub = FindSubFun(statement, false);
    Text p = SkipName(statement);
    if (sub < 0 || IsTypeSuffix(*p) || commandtbl_at(subfun[sub]) != cmdSUB)
        return false;
    bool takes_default = false;
    ParameterList list;
    const int parameters = RBParams(subfun[sub], takes_default, list);
    p = SkipSpaces(p);
    Text end = StatementEnd(p);
    if (*p == '(') {
        const Text close = ClosingBracket(p);
        if (!close || SkipSpaces(close + 1) != StatementEnd(p))
            return false;
        ++p;
        end = close;
    }
    CallWords words;
    const int count = parameters < 0 ? -1 : RBArgs(code, p, end, list, parameters, words);
    if (parameters < 0 || count != parameters)
        return false;
    code.RBOp(Op::CallSub, count, -count);
    EmitCallWords(code, sub, takes_default, words, count);
    code.calls = true;
    code.default_check |= takes_default;
    return true;
}

// name [(]arguments[)]: a user SUB whose arguments the rule above does not take, such as strings or whole arrays. It is
// called as the statement loop calls it, its arguments read from the text, and the SUB's body follows in the stream.
bool CompileSubCallByText(RBStmtComp& code, Text statement)
{
    const int sub = FindSubFun(statement, false);
    if (sub < 0 || sub > UINT16_MAX || IsTypeSuffix(*SkipName(statement)) || commandtbl_at(subfun[sub]) != cmdSUB)
        return false;
    code.RBOp(Op::CallSubText);
    code.RBOp(static_cast<uint16_t>(sub));
    return true;
}

// A user FUNCTION whose name's suffix gives its type, a number or a string. Unless its arguments can be worked out here,
// it is called with the evaluator's own code, which reads them from the text.
int FunctionCall(RBStmtComp& code, Text& p)
{
    const Text name = p;
    const Text suffix = SkipName(p);
    const int function = FindSubFun(name, true);
    if (function < 0)
        return 0;
    const int type = IsTypeSuffix(*suffix) ? SuffixType(*suffix) : DeclaredResult(subfun[function]);
    if (!(type & (kTypeNumber | kTypeString)))
        return 0;
    {
        RBStmtComp attempt = code;
        if (CompiledCall(attempt, p, function, type) && !attempt.refused) {
            code = attempt;
            return type;
        }
    }
    const Text open = suffix + IsTypeSuffix(*suffix);
    const Text close = *open == '(' ? ClosingBracket(open) : nullptr;
    int offset = 0;
    if (!close || !code.Offset(name, offset))
        return 0;
    code.RBOp(Op::CallFunctionText, offset, 1);
    code.calls = true;
    p = close + 1;
    return type;
}

} // namespace fw::stream
