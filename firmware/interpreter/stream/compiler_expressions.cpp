// The statement compiler's variables and expressions, compiled in the evaluator's own order.

#include <algorithm>
#include <array>
#include <cstring>
#include <numbers>

#include "common/text/ascii.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/literals.h"
#include "firmware/interpreter/operators.h"
#include "firmware/interpreter/stream/stream_records.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/stream/compiler_parts.h"
#include "firmware/interpreter/symbols.h"

namespace fw::stream {
namespace {

constexpr int kMaxIntegerDigits = 18; // as many as the evaluator reads without a check
constexpr int kLongestStringLiteral = 64;
constexpr uint8_t kTokenPi = GetTokenValue("Pi");

// The value on top becomes a float. A literal is converted where it stands.
void RBCvif(RBStmtComp& code)
{
    const int at = code.last_constant;
    if (at >= 0 && at == code.count - 5 && code.words[at] == Word(Op::Constant, kTypeInteger)) {
        int64_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<int64_t>(code.words[at + 1 + i]) << (16 * i);
        const double value = static_cast<double>(bits);
        std::memcpy(&bits, &value, sizeof bits);
        code.count = at;
        code.depth -= 1;
        code.Constant(kTypeFloat, bits);
        return;
    }
    code.RBOp(Op::ToFloat);
}

// Where the right operand of an operation is a literal, the two become one operation that holds the literal, `fused`.
bool FuseConstant(RBStmtComp& code, Op fused, int operand = 0)
{
    const int at = code.last_constant;
    if (at < 0 || at != code.count - 5)
        return false;
    code.words[at] = Word(fused, operand);
    code.depth -= 1;
    code.last_constant = -1;
    code.last_operation = at;
    return true;
}

void Operation(RBStmtComp& code, Op op, Op fused, int operand = 0)
{
    if (!FuseConstant(code, fused, operand))
        code.RBOp(op, operand, -1);
}

int Subscripts(RBStmtComp& code, Text& p, int& count)
{
    // `p` is at the opening bracket.
    count = 0;
    ++p;
    for (;;) {
        const int type = RBEvaluateS(code, p);
        if (!(type & kTypeNumber))
            return 0;
        code.RBOp(Op::Index, type == kTypeFloat);
        ++count;
        p = SkipSpaces(p);
        if (*p == ')')
            break;
        if (*p != ',' || count == 5)
            return 0;
        ++p;
    }
    ++p;
    return 1;
}

int NumberLiteral(RBStmtComp& code, Text& p)
{
    Text end = p;
    while (common::IsDigit(*end))
        ++end;
    const bool fraction = *end == '.';
    if (fraction) {
        ++end;
        while (common::IsDigit(*end))
            ++end;
    }
    if (IsNameChar(*end) || *end == '.' || (!fraction && end - p > kMaxIntegerDigits) || end - p > 17)
        return 0;
    Text q = p;
    const Value value = fraction ? ReadDecimalLiteral(q) : Value{};
    int64_t bits = 0;
    if (fraction) {
        std::memcpy(&bits, &value.f, sizeof bits);
    } else {
        for (Text digit = p; digit < end; ++digit)
            bits = bits * 10 + (*digit - '0');
    }
    code.Constant(fraction ? kTypeFloat : kTypeInteger, bits);
    p = end;
    return fraction ? kTypeFloat : kTypeInteger;
}

// "text": the counted string held in the code itself.
int StringLiteral(RBStmtComp& code, Text& p)
{
    const Text first = p + 1;
    Text end = first;
    while (*end != '"' && *end != 0 && *end != '\\')
        ++end;
    const int length = static_cast<int>(end - first);
    if (*end != '"' || length > kLongestStringLiteral)
        return 0;
    std::array<uint8_t, kLongestStringLiteral + 2> counted{};
    counted[0] = static_cast<uint8_t>(length);
    std::memcpy(&counted[1], first, length);
    const int words = (length + 2) / 2;
    code.RBOp(Op::StringLiteral, words, 1);
    for (int i = 0; i < words; ++i)
        code.RBOp(static_cast<uint16_t>(counted[2 * i] | counted[2 * i + 1] << 8));
    p = end + 1;
    return kTypeString;
}

constexpr SplicedFunction kSplicedFunctions[] = {
    {GetTokenValue("Asc("), kTypeInteger, 1, 1, false},     {GetTokenValue("Len("), kTypeInteger, 1, 1, false},
    {GetTokenValue("Chr$("), kTypeString, 1, 1, false},     {GetTokenValue("Mid$("), kTypeString, 2, 3, false},
    {GetTokenValue("Instr("), kTypeInteger, 2, 3, false},   {GetTokenValue("Str$("), kTypeString, 1, 4, false},
    {GetTokenValue("Space$("), kTypeString, 1, 1, false},   {GetTokenValue("SChange$("), kTypeString, 1, 2, true},
    {GetTokenValue("TopBottom("), kTypeFloat, 1, 16, true}, {GetTokenValue("ASin("), kTypeFloat, 1, 1, false},
    {GetTokenValue("ACos("), kTypeFloat, 1, 1, false},      {GetTokenValue("Atan2("), kTypeFloat, 2, 2, false},
    {GetTokenValue("Cint("), kTypeInteger, 1, 1, false},
};

// The first value that the function's handler reads only after it has checked another, its letter or the number of
// its values, or looked at the display, or kMostSplicedValues where there is none. Compiled code works every value out
// first, so from that one on it must raise no error, which would come before the handler's own: a later value's code
// that can is left to the text.
int FirstValueAfterCheck(uint8_t token, int first_type, uint8_t letter, int values)
{
    if (token == GetTokenValue("SChange$(")) {
        const uint8_t form = common::ToUpper(letter);
        const bool cuts = form == 'E' || form == 'R';
        return (cuts || form == 'L' || form == 'U') && values == (cuts ? 2 : 1) ? kMostSplicedValues : 0;
    }
    if (token == GetTokenValue("Pixel("))
        return 0;
    if (token == GetTokenValue("base$(") || token == GetTokenValue("RGB(") ||
        (token == GetTokenValue("Instr(") && first_type != kTypeString))
        return 1;
    if (token == GetTokenValue("Mid$(") || token == GetTokenValue("Str$("))
        return 2;
    return kMostSplicedValues;
}

} // namespace

int RBFnSplice(RBStmtComp& code, Text& p, const SplicedFunction& function)
{
    std::array<uint8_t, kLongestSpliceText + 2> text{};
    int length = 0;
    Text q = SkipSpaces(p + 1);
    if (function.letter_first) {
        if (!common::IsLetter(*q))
            return 0;
        text[length++] = *q;
        q = SkipSpaces(q + 1);
        if (*q != ',')
            return 0;
        text[length++] = ',';
        ++q;
    }
    int values = 0;
    int first_type = 0;
    std::array<int, kMostSplicedValues + 1> starts{};
    for (;;) {
        starts[values] = code.count;
        const int type = RBEvaluateS(code, q);
        if (!type || values == kMostSplicedValues || (type == kTypeString && values > kLastStringSlot))
            return 0;
        if (values == 0)
            first_type = type;
        text[length++] = kSpliceMark;
        text[length++] = PlaceholderLetter(type, values++);
        if (*q == ')')
            break;
        if (*q != ',' || length > kLongestSpliceText - 3)
            return 0;
        text[length++] = ',';
        ++q;
    }
    // INSTR takes its third argument only where the first is where to start.
    const bool instr = function.token == GetTokenValue("Instr(");
    if (values < function.fewest || values > function.most || (instr && (values == 3) == (first_type == kTypeString)))
        return 0;
    if (const int checked = FirstValueAfterCheck(function.token, first_type, text[0], values);
        checked < values && !CannotRaise(code.words.data() + starts[checked], code.count - starts[checked]))
        return 0;
    const int words = (length + 2) / 2;
    code.RBOp(Op::SpliceFunction, words, 1 - values);
    code.RBOp(static_cast<uint16_t>(function.token << 8 | function.result << kSpliceResultShift | values));
    for (int i = 0; i < words; ++i)
        code.RBOp(static_cast<uint16_t>(text[2 * i] | text[2 * i + 1] << 8));
    p = q + 1;
    return function.result;
}

namespace {

// The numeric functions that compiled code works out itself, each as its handler does.
struct CompiledFunction {
    uint8_t token;
    Function number;
    int result; // 0: the argument's own type
};
constexpr CompiledFunction kCompiledFunctions[] = {
    {GetTokenValue("Sin("), Function::Sin, kTypeFloat},   {GetTokenValue("Cos("), Function::Cos, kTypeFloat},
    {GetTokenValue("Tan("), Function::Tan, kTypeFloat},   {GetTokenValue("Atn("), Function::Atn, kTypeFloat},
    {GetTokenValue("Sqr("), Function::Sqr, kTypeFloat},   {GetTokenValue("Exp("), Function::Exp, kTypeFloat},
    {GetTokenValue("Log("), Function::Log, kTypeFloat},   {GetTokenValue("Deg("), Function::Deg, kTypeFloat},
    {GetTokenValue("Rad("), Function::Rad, kTypeFloat},   {GetTokenValue("Int("), Function::Int, kTypeInteger},
    {GetTokenValue("Fix("), Function::Fix, kTypeInteger}, {GetTokenValue("Sgn("), Function::Sgn, kTypeInteger},
    {GetTokenValue("Abs("), Function::AbsFloat, 0},
};

// SIN(x) and its kin: the argument, a float unless ABS keeps an integer, and the function.
int NumericFunction(RBStmtComp& code, Text& p, const CompiledFunction& function)
{
    ++p;
    const int argument = RBEvaluateS(code, p);
    if (!argument || *p != ')')
        return 0;
    ++p;
    if (function.number == Function::AbsFloat && argument == kTypeInteger) {
        code.RBOp(Op::Function, static_cast<int>(Function::AbsInteger));
        return kTypeInteger;
    }
    Convert(code, argument, kTypeFloat);
    code.RBOp(Op::Function, static_cast<int>(function.number));
    return function.result ? function.result : kTypeFloat;
}

int RBValue(RBStmtComp& code, Text& p)
{
    p = SkipSpaces(p);
    const uint8_t c = *p;
    int type = 0;
    if (IsSymbolReference(c)) {
        const Text suffix = p + SymbolReferenceSize(c);
        const Text after = suffix + (SuffixType(*suffix) != 0);
        if (*after == '(') {
            type = RBElement(code, p, Op::Element);
        } else if (*after != '.') {
            const Binding variable = RBBindK(code, p, false, false, true);
            type = variable.type;
            code.RBOp(variable.type == kTypeString ? Op::LoadString : Op::Load, variable.index, 1);
        }
    } else if (c == '"') {
        type = StringLiteral(code, p);
    } else if (common::IsDigit(c)) {
        type = NumberLiteral(code, p);
    } else if (c == '&') {
        // &H, &O and &B: read as the evaluator reads them, which a name straight after would not end
        const RadixNumber number = ParseRadixNumber(TextView(p + 1));
        if (number.length > 0 && !IsNameChar(p[1 + number.length]) && !IsSymbolReference(p[1 + number.length])) {
            code.Constant(kTypeInteger, number.value);
            p += 1 + number.length;
            type = kTypeInteger;
        }
    } else if (c == '(') {
        ++p;
        type = RBEvaluateS(code, p);
        if (*(p = SkipSpaces(p)) != ')')
            type = 0;
        ++p;
    } else if (c == kTokenPi) {
        ++p;
        const double value = std::numbers::pi;
        int64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        code.Constant(kTypeFloat, bits);
        type = kTypeFloat;
    } else if (const auto* function = std::ranges::find(kCompiledFunctions, c, &CompiledFunction::token);
               function != std::end(kCompiledFunctions)) {
        type = NumericFunction(code, p, *function);
    } else if (const auto* spliced = std::ranges::find(kSplicedFunctions, c, &SplicedFunction::token);
               spliced != std::end(kSplicedFunctions)) {
        type = RBFnSplice(code, p, *spliced);
    } else if (c == TokenOf(Operator::Not)) {
        ++p;
        type = Numeric(RBValue(code, p));
        code.RBOp(type == kTypeFloat ? Op::NotFloat : Op::NotInteger);
    } else if (c == TokenOf(Operator::Inv)) {
        ++p;
        type = Numeric(RBValue(code, p));
        Convert(code, type, kTypeInteger);
        code.RBOp(Op::Invert);
        type = type ? kTypeInteger : 0;
    } else if (c == TokenOf(Operator::Add)) {
        ++p;
        type = Numeric(RBValue(code, p));
    } else if (c == TokenOf(Operator::Subtract)) {
        ++p;
        type = Numeric(RBValue(code, p));
        while (type && *p == TokenOf(Operator::Power)) // -2^2 is -4
            type = RBDoExpr(code, p, type, PrecedenceOf(TokenOf(Operator::Power)) + 1);
        code.RBOp(type == kTypeFloat ? Op::NegateFloat : Op::NegateInteger);
    } else {
        type = BuiltinOperand(code, p);
    }
    p = SkipSpaces(p);
    return code.refused ? 0 : type;
}

Relation RelationOf(Operator op)
{
    switch (op) {
    case Operator::Less: return kLess;
    case Operator::LessOrEqual: return kLessOrEqual;
    case Operator::Greater: return kGreater;
    case Operator::GreaterOrEqual: return kGreaterOrEqual;
    case Operator::Equal: return kEqual;
    default: return kNotEqual;
    }
}

// Applies an operator to the two values on top, typed `left` and `right`, converting them as the evaluator does.
int Apply(RBStmtComp& code, Operator op, int left, int right)
{
    if (left == kTypeString || right == kTypeString) {
        // Joined or compared by the operator's own handler.
        if (left != right || !(TokenRow(TokenOf(op)).type & kTypeString))
            return 0;
        if (op != Operator::Add && !IsComparison(TokenOf(op)))
            return 0;
        code.RBOp(Op::StringOperator, TokenOf(op), -1);
        return op == Operator::Add ? kTypeString : kTypeInteger;
    }
    const bool takes_floats = TokenRow(TokenOf(op)).type & kTypeFloat;
    const bool any_float = left == kTypeFloat || right == kTypeFloat;
    if (op == Operator::Not || op == Operator::Inv || (op == Operator::Power && !any_float))
        return 0; // a syntax error, or a type that only the result can tell
    if (op == Operator::Divide || op == Operator::Power || (takes_floats && any_float)) {
        if (right != kTypeFloat)
            RBCvif(code);
        if (left != kTypeFloat)
            code.RBOp(Op::SecondToFloat);
        switch (op) {
        case Operator::Add: Operation(code, Op::AddFloat, Op::AddFloatConstant); return kTypeFloat;
        case Operator::Subtract: Operation(code, Op::SubtractFloat, Op::SubtractFloatConstant); return kTypeFloat;
        case Operator::Multiply: Operation(code, Op::MultiplyFloat, Op::MultiplyFloatConstant); return kTypeFloat;
        case Operator::Divide:
        case Operator::Power:
            Operation(code, Op::FloatOperator, Op::FloatOperatorConstant, TokenOf(op));
            return kTypeFloat;
        default:
            if (!IsComparison(TokenOf(op)))
                return 0;
            code.RBOp(Op::CompareFloat, RelationOf(op), -1);
            return kTypeInteger;
        }
    }
    if (right == kTypeFloat)
        code.RBOp(Op::ToInteger);
    if (left == kTypeFloat)
        code.RBOp(Op::SecondToInteger);
    switch (op) {
    case Operator::Add: Operation(code, Op::AddInteger, Op::AddIntegerConstant); break;
    case Operator::Subtract: Operation(code, Op::SubtractInteger, Op::SubtractIntegerConstant); break;
    case Operator::Multiply: Operation(code, Op::MultiplyInteger, Op::MultiplyIntegerConstant); break;
    case Operator::DivideInteger:
    case Operator::Mod:
    case Operator::ShiftLeft:
    case Operator::ShiftRight:
        Operation(code, Op::IntegerOperator, Op::IntegerOperatorConstant, TokenOf(op));
        break;
    case Operator::And: code.RBOp(Op::Logic, 0, -1); break;
    case Operator::Or: code.RBOp(Op::Logic, 1, -1); break;
    case Operator::Xor: code.RBOp(Op::Logic, 2, -1); break;
    default:
        if (!IsComparison(TokenOf(op)))
            return 0;
        code.RBOp(Op::CompareInteger, RelationOf(op), -1);
        break;
    }
    return kTypeInteger;
}

// The operator at `p`, its right operand taking all that binds more tightly.
int ApplyNext(RBStmtComp& code, Text& p, int left)
{
    const uint8_t token = *p++;
    int right = RBValue(code, p);
    if (right && IsOperator(*p) && PrecedenceOf(*p) < PrecedenceOf(token))
        right = RBDoExpr(code, p, right, PrecedenceOf(token));
    return right ? Apply(code, static_cast<Operator>(token), left, right) : 0;
}

} // namespace

// --- variables -----------------------------------------------------------------------------------------------------

// A symbol reference with its suffix. `p` moves behind the suffix.
Binding RBBindK(RBStmtComp& code, Text& p, bool write, bool array, bool strings, bool slot, bool constant)
{
    if (!IsSymbolReference(*p))
        return {};
    const int id = SymbolId(p);
    if (id > kSymbolIdMask)
        return {};
    const Text suffix = p + SymbolReferenceSize(*p);
    const int suffix_type = SuffixType(*suffix);
    // What a name without a suffix holds is guessed from its declarations, else from the OPTION DEFAULT in force; the
    // executor checks the guess.
    const uint8_t surveyed = suffix_type ? 0 : SurveyedType(p);
    const int type = suffix_type                         ? suffix_type
                     : surveyed && surveyed != kMixedTypes ? surveyed
                                                           : walk->default_type;
    if (!(type & kTypeNumber) && !(type == kTypeString && strings && !array))
        return {};
    const int named = suffix_type == kTypeFloat ? 1 : suffix_type == kTypeInteger ? 2 : suffix_type ? 3 : 0;
    const uint16_t symbol =
        static_cast<uint16_t>(id | named << kNamedTypeShift | (IsLibraryReference(*p) ? kSymbolInLibrary : 0));
    const uint16_t use =
        static_cast<uint16_t>(type | (array ? kUseArray : 0) | (slot ? kUseSlot : 0) | (constant ? kUseConstant : 0));
    p = suffix + (suffix_type != 0);
    for (int i = 0; i < code.binding_count; ++i) {
        if ((code.bindings[2 * i] & ~kSymbolWritten) == symbol && code.bindings[2 * i + 1] == use) {
            if (write)
                code.bindings[2 * i] |= kSymbolWritten;
            return {i, type};
        }
    }
    if (code.binding_count == kMaxBindings)
        return {};
    code.bindings[2 * code.binding_count] = static_cast<uint16_t>(symbol | (write ? kSymbolWritten : 0));
    code.bindings[2 * code.binding_count + 1] = use;
    return {code.binding_count++, type};
}

// --- expressions, in the evaluator's own order -------------------------------------------------------------------
//
// Each returns the type of the value that its code leaves on the stack, or 0 where the text must do it.

int Numeric(int type)
{
    return type & kTypeNumber ? type : 0;
}

// Converts the value on top from one numeric type to another, as LET and the evaluator do.
void Convert(RBStmtComp& code, int from, int to)
{
    if (from == to)
        return;
    if (!(from & kTypeNumber) || !(to & kTypeNumber)) {
        code.refused = true; // a string where a number is wanted, or the reverse: the text reports it
        return;
    }
    if (to == kTypeFloat)
        RBCvif(code);
    else
        code.RBOp(Op::ToInteger);
}

// From `p`, inside a bracket: the ")" that closes it, or with `commas` also a comma outside further brackets and
// strings. Null when the statement ends first.
Text BracketEnd(Text p, bool commas)
{
    int depth = 0;
    for (; *p; ++p) {
        if (*p == '"') {
            while (*++p != '"')
                if (*p == 0)
                    return nullptr;
        } else if (OpensBracket(*p)) {
            ++depth;
        } else if (*p == ')' && depth-- == 0) {
            return p;
        } else if (*p == ',' && commas && depth == 0) {
            return p;
        }
    }
    return nullptr;
}

// The bracket that closes the one at `p`, or null when the statement ends first.
Text ClosingBracket(Text p)
{
    return BracketEnd(p + 1, false);
}

// Where the argument of a call that begins at `p` ends: at a comma or the closing bracket.
Text ArgumentEnd(Text p)
{
    return BracketEnd(p, true);
}

int RBElement(RBStmtComp& code, Text& p, Op op, int* array_binding)
{
    if (FindSubFun(p, true) >= 0)
        return op == Op::Element ? FunctionCall(code, p) : 0;
    const Binding array = RBBindK(code, p, op == Op::ElementAddress, true);
    int count = 0;
    if (array.index < 0 || *p != '(' || !Subscripts(code, p, count))
        return 0;
    code.RBOp(op, array.index, 1 - count);
    code.RBOp(static_cast<uint16_t>(count));
    if (array_binding)
        *array_binding = array.index;
    return array.type;
}

// A placeholder's letter: the type of the value and its place among the function's values.
uint8_t PlaceholderLetter(int type, int index)
{
    return static_cast<uint8_t>(type == kTypeFloat ? 'a' + index : type == kTypeInteger ? 'A' + index : '0' + index);
}

int RBDoExpr(RBStmtComp& code, Text& p, int left, int precedence_limit)
{
    do {
        left = ApplyNext(code, p, left);
    } while (left && IsOperator(*p) && PrecedenceOf(*p) < precedence_limit);
    return code.refused ? 0 : left;
}

int RBEvaluateS(RBStmtComp& code, Text& p)
{
    const int type = RBValue(code, p);
    return !type || !IsOperator(*p) ? type : RBDoExpr(code, p, type, kAnyPrecedence);
}

int RBEvaluate(RBStmtComp& code, Text& p)
{
    return Numeric(RBEvaluateS(code, p));
}

// An expression followed by its SHADOW check.
int CheckedExpression(RBStmtComp& code, Text& p, Op check)
{
    int offset = 0;
    const Text text = SkipSpaces(p);
    const int type = RBEvaluateS(code, p);
    if (type && Shadowing() && !code.calls) {
        if (!code.Offset(text, offset))
            return 0;
        code.RBOp(check, offset);
        code.RBOp(static_cast<uint16_t>(type));
    }
    return type;
}

// A value of a given numeric type, converted as an assignment converts.
bool CheckedValue(RBStmtComp& code, Text& p, int type)
{
    const int found = CheckedExpression(code, p, Op::ShadowValue);
    Convert(code, found, type);
    return found != 0;
}

// The jump past what follows when the condition on top, of this type, is false. A comparison just made becomes part
// of it. Returns the jump's placeholder.
int JumpIfFalse(RBStmtComp& code, int type)
{
    if (!(type & kTypeNumber))
        code.refused = true;
    const int last = code.count - 1;
    const uint8_t op = code.words[last] & 0xFF;
    if (code.last_operation == last &&
        (op == static_cast<uint8_t>(Op::CompareInteger) || op == static_cast<uint8_t>(Op::CompareFloat))) {
        const bool floats = op == static_cast<uint8_t>(Op::CompareFloat);
        const int relation = code.words[last] >> 8;
        const int depth = code.depth - 1; // once the truth is popped
        --code.count;
        if (!FuseConstant(code, floats ? Op::CompareJumpFloatConstant : Op::CompareJumpIntegerConstant, relation))
            code.RBOp(floats ? Op::CompareJumpFloat : Op::CompareJumpInteger, relation);
        code.depth = depth;
        return code.Placeholder();
    }
    return code.RBJump(type == kTypeFloat ? Op::JumpIfZeroFloat : Op::JumpIfZeroInteger, -1);
}

// A condition, and the jump past what follows when it is false. Returns the jump's placeholder, or -1.
int Condition(RBStmtComp& code, Text& p)
{
    const int type = CheckedExpression(code, p, Op::ShadowCond);
    return type ? JumpIfFalse(code, type) : -1;
}

void ConstantOne(RBStmtComp& code, int type)
{
    const double one = 1;
    int64_t bits = 1;
    if (type == kTypeFloat)
        std::memcpy(&bits, &one, sizeof bits);
    code.Constant(type, bits);
}

} // namespace fw::stream
