#include "firmware/interpreter/evaluator.h"

#include "common/text/ascii.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/calls/routine_layout.h"
#include "firmware/interpreter/function_result.h"
#include "firmware/interpreter/kept_expressions.h"
#include "firmware/interpreter/kept_literals.h"
#include "firmware/interpreter/literals.h"
#include "firmware/interpreter/operators.h"
#include "firmware/interpreter/profile_counts.h"
#include "firmware/interpreter/program/position_cache.h"
#include "firmware/interpreter/stack_guard.h"
#include "firmware/interpreter/stream/stream.h"
#include "firmware/interpreter/variable_access.h"

#include <algorithm>
#include <cstring>

namespace fw {

constinit bool OptionEscape = false;
constinit int g_ExprStructType = -1;
constinit Text ep = kEmptyText;
constinit Value function_result = {};

namespace {

constexpr int kAnyPrecedence = 255;
constexpr int kMaxFileNameLength = 127;

// What becomes of an operand's value, which says whether a string literal may be read where it is kept.
enum class Taker {
    Caller,          // the caller may hold it or change it: a copy in temporary memory
    Operator,        // an operator, which makes a value of its own, or a caller that copies it at once
    OperatorIfAny,   // the first operand of an expression: an operator if one follows, else the caller
};

Value EvaluateFrom(Text& p, Value left, int precedence_limit);

[[gnu::always_inline]] inline Value Negate(Text& p)
{
    Value value = getvalue(p);
    while (*p == TokenOf(Operator::Power)) // -2^2 is -4
        value = doexpr(p, value);
    return value.IsFloat() ? Value::Float(-value.f) : Value::Integer(-value.AsInteger());
}

[[gnu::always_inline]] inline Value LogicalNot(Value value)
{
    return value.IsFloat() ? Value::Float(!value.IsTrue()) : Value::Integer(!value.IsTrue());
}

// Where the arguments of a built-in function end, kept for the place of its token: they are copied for the handler at
// every call, but their closing bracket is looked for once, for one that stands in another's too where that one's
// copy reads as the program. Beside it, whether they hold a comma or a built-in's token (or a byte that reads as one),
// where the handler may cut them or call that built-in, which find what is kept for them through the place that they
// were copied from.
struct BuiltInArguments {
    Text end;
    bool noted;
};
constinit PositionCache<BuiltInArguments, 256, 2> closing_brackets;

[[gnu::noinline]] BuiltInArguments FindArgumentsEnd(Text p)
{
    const Text bracket = getclosebracket(p);
    const BuiltInArguments found{bracket, std::any_of(p + 1, bracket, [](uint8_t c) {
                                     return c == ',' || (IsToken(c) && (TokenRow(c).type & kRowFunction));
                                 })};
    closing_brackets.Keep(p, found);
    return found;
}

[[gnu::always_inline]] inline BuiltInArguments ArgumentsEnd(Text p)
{
    if (const BuiltInArguments* const kept = closing_brackets.Find(p))
        return *kept;
    return FindArgumentsEnd(p);
}

// Arguments copied for the handler of `token` from `source`, where the references that the copy spelled out, if
// any, are `spelled`: the handler runs with the place they came from noted.
[[gnu::noinline]] Value CallNotingSource(uint8_t token, Text arguments, int length, Text source, bool spelled)
{
    const ArgumentsSource here{arguments, source, length, !spelled};
    const ArgumentsSource* const outer = g_ArgumentsSource;
    g_ArgumentsSource = &here;
    const Value result = CallBuiltIn(token, arguments);
    g_ArgumentsSource = outer;
    return result;
}

// The handler gets a copy of its arguments, which ends where they do. The arguments of one that stands in another's
// lie in the outer one's copy, which is kept for the place it was copied from where it reads as that place.
Value CallWithArguments(Text& p)
{
    const uint8_t token = *p;
    const Text first = p + 1;
    const ArgumentsSource* const outer = g_ArgumentsSource;
    const Text place = outer ? outer->PlaceOf(p) : p;
    const BuiltInArguments found = ArgumentsEnd(place);
    const int length = found.end - (place + 1);
    p = first + length + 1;

    uint8_t arguments[kStringSize + 1];
    int copied = length;
    bool spelled = false;
    if (SymAwareFunction(token) && length <= kMaxStringLength)
        std::memcpy(arguments, first, length);
    else
        copied = SymExpand(arguments, first, length, kMaxStringLength, &spelled);
    if (copied < 0)
        error("Line is too long");
    arguments[copied] = 0;
    if (found.noted)
        return CallNotingSource(token, arguments, copied, place + 1, spelled);
    return CallBuiltIn(token, arguments);
}

[[gnu::always_inline]] inline Value ReadToken(Text& p)
{
    switch (static_cast<Operator>(*p)) {
    case Operator::Not: return LogicalNot(getvalue(++p));
    case Operator::Inv: return Value::Integer(~getvalue(++p).AsInteger());
    case Operator::Add: return getvalue(++p);
    case Operator::Subtract: return Negate(++p);
    default: break;
    }
    const int type = TokenRow(*p).type;
    if (type & kRowFunction)
        return CallWithArguments(p);
    if (type & kRowBareFunction)
        return CallBuiltIn(*p++, kEmptyText);
    return {}; // a keyword or an operator, which is left for the caller to complain of
}

// A whole number of digits alone, which needs no decimal reader; else the decimal reader's.
Value ReadNumber(Text& p)
{
    constexpr int kSafeDigits = 18;
    Text end = p;
    int64_t number = 0;
    for (; common::IsDigit(*end); ++end)
        number = number * 10 + (*end - '0');
    if (IsNameChar(*end) || end - p > kSafeDigits)
        return ReadDecimalLiteral(p);
    p = end;
    return Value::Integer(number);
}

// Numbers longer than ReadOperand reads itself are read once for each place in the program.
struct KeptNumber {
    Value value;
    Text end;
};
constinit PositionCache<KeptNumber, kLargerChip ? 512 : 128> kept_numbers;

[[gnu::noinline]] Value ReadNumberToKeep(Text& p)
{
    const Text start = p;
    const Value value = ReadNumber(p);
    kept_numbers.Keep(start, {value, p});
    return value;
}

Value ReadKeptNumber(Text& p)
{
    if (const KeptNumber* known = kept_numbers.Find(p)) {
        p = known->end;
        return known->value;
    }
    return ReadNumberToKeep(p);
}

[[gnu::always_inline]] inline Value ReadName(Text& p)
{
    const Text end = SkipName(p);
    if (end[IsTypeSuffix(*end)] == '(') {
        // The binding cache often knows already that no routine has the name, as for most arrays.
        SymbolBinding* const binding = BindingAt(p);
        if (!binding || binding->routine != -1) {
            if (const int function = FindSubFun(binding, p, true); function >= 0)
                return DefinedFun(p, function);
        }
    }
    VarSlot* array;
    if (const uint8_t* const element = KnownElement(p, array)) {
        g_ExprStructType = -1;
        return LoadValue(element, array->ValueType());
    }
    const Variable variable = FindVariable(p);
    g_ExprStructType = variable.type == kTypeStruct ? variable.size : -1;
    p = variable.end;
    return LoadValue(variable.data, variable.type);
}

Value ReadBracketed(Text& p)
{
    const Value value = EvaluatePrefix(++p);
    if (*p != ')')
        error("No closing bracket");
    ++p;
    return value;
}

template <Taker kTaker>
[[gnu::noinline]] Value ReadLiteral(Text& p) // apart, so that the other operands' reader stays as short
{
    if constexpr (kTaker == Taker::Caller)
        return ReadStringLiteral(p);
    // Who takes the value is settled before the literal is read: reading it to keep copies a literal that is no
    // part of the program, such as a line typed at the prompt or a #DEFINE, to temporary memory, and a second copy
    // for the caller would leave that one behind until the statement ends.
    if (kTaker == Taker::OperatorIfAny && !IsOperator(*SkipSpaces(SkipStringLiteral(p))))
        return ReadStringLiteral(p);
    return ReadKeptLiteral(p);
}

template <Taker kTaker>
[[gnu::noinline]] Value ReadAnyOperand(Text& p)
{
    TestStackOverflow();
    const uint8_t c = *p;
    if (IsToken(c))
        return ReadToken(p);
    if (StartsName(c))
        return ReadName(p);
    if (c == '(')
        return ReadBracketed(p);
    if (c == '"')
        return ReadLiteral<kTaker>(p);
    if (common::IsDigit(c) || c == '.')
        return ReadKeptNumber(p);
    if (c == '&')
        return ReadRadixLiteral(p);
    if (kEdition.has_compiler && c == kSpliceMark)
        return RBSpliceValue(p);
    SyntaxError();
}

// A reference to a known array: its element, found by the reference's shape, or whatever the full path reads.
[[gnu::noinline]] Value ReadArrayOperand(Text& p)
{
    VarSlot* array;
    if (const uint8_t* const element = KnownElement(p, array)) { // a served shape names no routine
        g_ExprStructType = -1;
        return LoadValue(element, array->ValueType());
    }
    return ReadAnyOperand<Taker::Caller>(p);
}

// What a reference with a bracket behind it names at its place in the program: the FUNCTION that it calls, with the
// suffix and where the bracket behind them stands, kept once the routine's layout has been read and the suffix has
// passed; or -1 where no routine has the name, so that it is an element. No run of the same program can change either.
struct KeptCall {
    int16_t routine;
    uint8_t suffix;
    uint8_t bracket; // from the reference
};
constinit PositionCache<KeptCall, 64> kept_calls;

// ReadBracketedReference where its place has nothing kept yet: the binding tells, and what it tells is kept.
template <Taker kTaker>
[[gnu::noinline]] Value FindBracketedReference(Text& p, uint8_t suffix, Text bracket)
{
    SymbolBinding* const binding = BindingAt(p);
    if (!binding)
        return ReadAnyOperand<kTaker>(p);
    if (binding->routine == -1) {
        kept_calls.Keep(p, {-1, 0, 0});
        return ReadArrayOperand(p);
    }
    TestStackOverflow();
    if (const int routine = binding->routine; routine >= 0 && IsFunction(routine)) {
        if (const RoutineLayout& layout = g_RoutineLayouts[routine]; layout.definition && layout.suffix == suffix)
            kept_calls.Keep(p, {static_cast<int16_t>(routine), suffix, static_cast<uint8_t>(bracket - p)});
        p = bracket;
        return DefinedFunAt(p, suffix, routine);
    }
    if (const int function = FindSubFun(binding, p, true); function >= 0) {
        p = bracket;
        return DefinedFunAt(p, suffix, function);
    }
    return ReadAnyOperand<kTaker>(p);
}

// A symbol reference with a bracket behind its suffix (`suffix`, 0 for none) at `bracket`: the call of the FUNCTION that
// its place or its binding names, made as ReadName would make it without reading the name again, or an element, read
// as for a known array where no routine has the name. Else whatever ReadName reads. What its place keeps is served by
// calls that end it, so that this part saves no registers.
template <Taker kTaker>
[[gnu::noinline]] Value ReadBracketedReference(Text& p, uint8_t suffix, Text bracket)
{
    if (const KeptCall* const kept = kept_calls.Find(p)) [[likely]] {
        if (kept->routine < 0)
            return ReadArrayOperand(p);
        TestStackOverflow();
        p += kept->bracket;
        return DefinedFunAt(p, kept->suffix, kept->routine);
    }
    return FindBracketedReference<kTaker>(p, suffix, bracket);
}

// Known scalars and numbers of one or two digits, which most operands are, cost no call. A reference with a bracket
// behind it is a call or an element, and is not looked up as a scalar.
template <Taker kTaker = Taker::Caller>
[[gnu::always_inline]] inline Value ReadOperand(Text& p)
{
    p = SkipSpaces(p);
    Text end = p;
    if (IsSymbolReference(*p)) {
        const Text suffix = p + SymbolReferenceSize(*p);
        const int suffix_type = SuffixType(*suffix);
        if (const Text bracket = suffix + (suffix_type != 0); *bracket == '(') {
            const Value value = ReadBracketedReference<kTaker>(end, suffix_type ? *suffix : 0, bracket);
            p = SkipSpaces(end);
            return value;
        }
        if (VarSlot* const slot = KnownVariable(end, suffix, suffix_type)) {
            if (slot->IsArray()) {
                end = p;
                const Value value = ReadArrayOperand(end);
                p = SkipSpaces(end);
                return value;
            }
            p = SkipSpaces(end);
            return LoadValue(slot->Data(), slot->ValueType());
        }
    } else if (common::IsDigit(*p)) {
        int64_t number = *end++ - '0';
        if (common::IsDigit(*end))
            number = number * 10 + (*end++ - '0');
        if (!IsNameChar(*end)) { // digits are name characters, so a third one takes the long way
            p = SkipSpaces(end);
            return Value::Integer(number);
        }
        end = p;
        const Value value = ReadKeptNumber(end);
        p = SkipSpaces(end);
        return value;
    } else if (kTaker == Taker::Operator && *p == '"') {
        const Value value = ReadKeptLiteral(end);
        p = SkipSpaces(end);
        return value;
    }
    end = p; // a copy, so that the caller's position can stay in a register
    const Value value = ReadAnyOperand<kTaker>(end);
    p = SkipSpaces(end);
    return value;
}

// Applies the operator at `p`, whose right operand first absorbs all that binds more tightly.
[[gnu::always_inline]] inline Value ApplyNext(Text& p, Value left)
{
    const uint8_t token = *p++;
    Value right = ReadOperand<Taker::Operator>(p);
    if (IsOperator(*p) && PrecedenceOf(*p) < PrecedenceOf(token)) {
        Text rest = p;
        right = EvaluateFrom(rest, right, PrecedenceOf(token));
        p = rest;
    }
    return ApplyOperator(static_cast<Operator>(token), left, right);
}

// An operator is at `position`.
Value EvaluateFrom(Text& position, Value left, int precedence_limit)
{
    Text p = position;
    do
        left = ApplyNext(p, left);
    while (IsOperator(*p) && PrecedenceOf(*p) < precedence_limit);
    position = p;
    return left;
}

Value Convert(Value value, int wanted)
{
    if (wanted == kTypeFloat)
        return Value::Float(value.AsFloat());
    if (wanted == kTypeInteger)
        return Value::Integer(value.AsInteger());
    if (wanted == kTypeString)
        return Value::String(value.AsString());
    if (wanted == kTypeNumber)
        value.RequireNumber();
    return value;
}

template <Taker kTaker>
[[gnu::always_inline]] inline Value EvaluateText(Text& position)
{
    Text p = position;
    Value value = ReadOperand<kTaker>(p);
    if (IsOperator(*p)) {
        value = ApplyNext(p, value); // one operator, as most expressions have, costs no call
        if (IsOperator(*p)) {
            position = p;
            value = EvaluateFrom(position, value, kAnyPrecedence);
            p = position;
        }
    }
    position = p;
    return value;
}

template <Taker kTaker = Taker::OperatorIfAny>
[[gnu::always_inline]] inline Value Evaluate(Text& position, int wanted)
{
    // In a routine the profiler counts the lookups of its variables.
    Value value{};
    if (g_LocalIndex == 0 || !g_option_profiling)
        value = KeptAtThisLevel() ? EvaluateKept(position) : EvaluateKeptByName(position);
    if (value.type == 0)
        value = EvaluateText<kTaker>(position);
    return wanted == kTypeAny || wanted == value.type ? value : Convert(value, wanted);
}

void RequireArgumentEnd(Text p)
{
    if (!AtStatementEnd(p) && *p != ')' && *p != ',')
        error("Expression syntax");
}

bool HasDrivePrefix(std::string_view name)
{
    return name.size() >= 2 && name[1] == ':' && common::ToUpper(name[0]) >= 'A' && common::ToUpper(name[0]) <= 'C';
}

bool HasSerialPrefix(std::string_view name)
{
    return name.size() >= 5 && common::StartsWithIgnoringCase(name, "COM") && name[3] >= '1' && name[3] <= '6' &&
           name[4] == ':';
}

} // namespace

Value CallBuiltIn(uint8_t token, Text arguments)
{
    const Text outer = ep;
    ep = arguments;
    function_result.type = 0;
    function_handlers[token - kFirstToken]();
    ep = outer;
    if (!(function_result.type & TokenRow(token).type & (kTypeNumber | kTypeString)))
        error("Internal fault 2(sorry)");
    return function_result;
}

Value getvalue(Text& p)
{
    return ReadOperand(p);
}

Value doexpr(Text& p, Value left)
{
    return ApplyNext(p, left);
}

Value EvaluatePrefix(Text& p, int wanted)
{
    return Evaluate(p, wanted);
}

Value EvaluatePrefixToCompare(Text& p, int wanted)
{
    return Evaluate<Taker::Operator>(p, wanted);
}

Value evaluate(Text& p, int wanted)
{
    const Value value = Evaluate(p, wanted);
    RequireArgumentEnd(p);
    return value;
}

Value EvaluateUnkept(Text& p, int wanted)
{
    Value value = EvaluateText<Taker::OperatorIfAny>(p);
    if (wanted != kTypeAny && wanted != value.type)
        value = Convert(value, wanted);
    RequireArgumentEnd(p);
    return value;
}

const uint8_t* EvaluateStringToCopy(Text& p)
{
    const Value value = Evaluate<Taker::Operator>(p, kTypeString);
    RequireArgumentEnd(p);
    return value.s;
}

Value DoExpression(Text text, int wanted)
{
    const Value value = evaluate(text, wanted);
    if (value.type == 0)
        error("Internal fault 1(sorry)");
    return value;
}

int64_t getinteger(Text text)
{
    return evaluate(text, kTypeInteger).i;
}

int64_t getint(Text text, int64_t minimum, int64_t maximum)
{
    const int64_t value = getinteger(text);
    if (value < minimum || value > maximum)
        StandardError(Err::OutOfRange, value, minimum, maximum);
    return value;
}

double getnumber(Text text)
{
    return evaluate(text, kTypeFloat).f;
}

double getfloat(Text text, double minimum, double maximum)
{
    const double value = getnumber(text);
    if (value < minimum || value > maximum)
        error("& is invalid (valid is & to &)", value, minimum, maximum);
    return value;
}

const uint8_t* getstring(Text text)
{
    return evaluate(text, kTypeString).s;
}

char* getCstring(Text text)
{
    return TempCString(StringView(getstring(text)));
}

char* getFstring(Text text)
{
    return CheckedFileName(StringView(getstring(text)));
}

char* CheckedFileName(std::string_view name)
{
    const size_t prefix_length = HasDrivePrefix(name) ? 2 : HasSerialPrefix(name) ? 5 : 0;
    uint8_t* const tidied = TempString(name.substr(0, prefix_length));
    name.remove_prefix(prefix_length);
    if (prefix_length == 2 && !name.starts_with('/') && !name.starts_with('\\')) {
        if (prefix_length + name.size() == kMaxStringLength)
            error("Pathname too long");
        AppendString(tidied, "/");
    }
    AppendString(tidied, name);

    char* const result = MtoC(tidied);
    const size_t length = std::strlen(result);
    std::replace(result, result + length, '\\', '/');
    if (std::strpbrk(result + prefix_length, "\":<>|"))
        error("Invalid character in filename");
    if (length > kMaxFileNameLength)
        error("Filename > % characters", kMaxFileNameLength);
    return result;
}

} // namespace fw
