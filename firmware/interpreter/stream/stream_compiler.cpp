// The statement compiler. Each rule takes the fast path only where the result is certain to be the one the text path
// gives; anything else leaves the record without code, and its handler runs it. The executor checks again at run time
// what was assumed here about the variables.

#include "firmware/interpreter/stream/stream_compiler.h"

#include <algorithm>
#include <array>
#include <numbers>
#include <cstring>
#include <utility>

#include "common/text/ascii.h"
#include "firmware/graphics/text/text.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/literals.h"
#include "firmware/interpreter/operators.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/preparation.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/interpreter/stream/stream.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/statements/flow/block_search.h"
#include "firmware/statements/flow/if_table.h"

namespace fw::stream {
namespace {

constexpr int kDoTableSize = 32;
constexpr int kMaxIntegerDigits = 18; // as many as the evaluator reads without a check
constexpr int kLongestLoopVariable = 32;
constexpr int kMaxCallArguments = 16;
constexpr int kLongestStringLiteral = 64;
constexpr int kLongestSpliceText = 122;
constexpr int kMostSplicedValues = 26;
constexpr int kLastStringSlot = 16; // so that a string's letter stays below "A"

constexpr int cmdINC = GetCommandValue("Inc");
constexpr uint8_t kTokenPi = GetTokenValue("Pi");
const auto kNullHandler = command_handlers[cmdDATA];
const auto kReturnHandler = command_handlers[cmdENDSUB];
const auto kEndFunctionHandler = command_handlers[cmdENDFUNCTION];
constexpr int cmdEXIT_FOR = GetCommandValue("Exit For");
constexpr int cmdEXIT_DO = GetCommandValue("Exit Do");
constexpr int cmdEXIT = GetCommandValue("Exit");

// The code of one statement as it is being compiled.
struct StatementCode {
    Text start; // the statement's first byte, from which text offsets count
    std::array<uint16_t, kMaxBindings * 2> bindings{};
    int binding_count = 0;
    std::array<uint16_t, kMaxCodeWords> words{};
    int count = 0;
    int depth = 0;
    int deepest = 0;
    int last_constant = -1;  // where the last Constant begins
    int last_operation = -1; // where the last operation word is, as opposed to the words that follow one
    bool refused = false;
    bool calls = false;         // a FUNCTION is called, so nothing may be evaluated twice
    bool default_check = false; // a FUNCTION called takes the default type for a parameter

    void Emit(uint16_t word, int stack_change = 0)
    {
        if (count == kMaxCodeWords) {
            refused = true;
            return;
        }
        words[count++] = word;
        depth += stack_change;
        deepest = std::max(deepest, depth);
    }
    void Emit(Op op, int operand = 0, int stack_change = 0)
    {
        last_operation = count;
        Emit(Word(op, operand), stack_change);
    }
    void Emit32(uint32_t value)
    {
        Emit(static_cast<uint16_t>(value));
        Emit(static_cast<uint16_t>(value >> 16));
    }
    void Constant(int type, int64_t bits)
    {
        last_constant = count;
        Emit(Op::Constant, type, 1);
        for (int i = 0; i < 4; ++i)
            Emit(static_cast<uint16_t>(bits >> (16 * i)));
    }
    int Placeholder()
    {
        Emit(0);
        return count - 1;
    }
    void Land(int placeholder) { words[placeholder] = static_cast<uint16_t>(count - placeholder - 1); }

    bool Offset(Text p, int& offset) const
    {
        offset = static_cast<int>(p - start);
        return offset >= 0 && offset <= 255;
    }
};

struct DoPair {
    Text loop_token;
    Text condition; // of the DO, or null
};

struct Walk {
    ImageWriter* writer;
    WalkResult result;
    uint32_t image_key; // 0 or kLibraryKey
    Text image;
    int first_block; // of the image in the block index
    int default_type; // of a name without a suffix, from the OPTION DEFAULT last passed
    std::array<DoPair, kDoTableSize> dos{};
    int do_count = 0;
};

constinit Walk* walk = nullptr;

uint32_t KeyOf(Text p)
{
    return static_cast<uint32_t>(p - walk->image) | walk->image_key;
}

bool Shadowing()
{
    return RBMode == CompileMode::Shadow;
}

// --- the type survey ----------------------------------------------------------------------------------------------
//
// What DIM, LOCAL, STATIC and the parameter lists of SUBs and FUNCTIONs declare a name without a suffix to be, so that
// the compiler can guess its type better than by the default. A name declared as two types is left to the default.

constexpr uint8_t kMixedTypes = 0x08;
constinit std::array<uint8_t, 2 * (kSymbolIdMask + 1)> survey = {};

uint8_t& SurveyOf(Text reference)
{
    return survey[SymbolId(reference) + (IsLibraryReference(*reference) ? kSymbolIdMask + 1 : 0)];
}

void NoteDeclared(Text reference, int type)
{
    if (!IsSymbolReference(*reference) || SymbolId(reference) > kSymbolIdMask || !type)
        return;
    uint8_t& seen = SurveyOf(reference);
    if (seen == 0)
        seen = static_cast<uint8_t>(type);
    else if (seen != type)
        seen = kMixedTypes;
}

// INTEGER, FLOAT or STRING at `p`, which then moves behind it; else 0.
int TypeWordAt(Text& p)
{
    static constexpr std::pair<const char*, int> kTypes[] = {
        {"INTEGER", kTypeInteger}, {"FLOAT", kTypeFloat}, {"STRING", kTypeString}};
    for (const auto& [word, type] : kTypes) {
        if (const Text after = checkstring(p, word)) {
            p = after;
            return type;
        }
    }
    return 0;
}

Text BracketEnd(Text p, bool commas);

// DIM, LOCAL or STATIC [AS] [type] name [(bounds)] [AS type] [= value], ...; `default_type` is the OPTION DEFAULT
// in force there.
void SurveyDeclarations(Text p, int default_type)
{
    p = SkipSpaces(p);
    if (*p == tokenAS)
        p = SkipSpaces(p + 1);
    const int list_type = TypeWordAt(p);
    for (;;) {
        p = SkipSpaces(p);
        const Text name = p;
        if (!IsSymbolReference(*name))
            return;
        Text q = SkipName(name);
        const bool suffixed = IsTypeSuffix(*q); // the suffix says it, and the text checks it
        q = SkipSpaces(q + suffixed);
        if (*q == '(') {
            if (!(q = BracketEnd(q + 1, false)))
                return;
            q = SkipSpaces(q + 1);
        }
        int type = list_type;
        if (*q == tokenAS) {
            q = SkipSpaces(q + 1);
            type = TypeWordAt(q);
        }
        if (!suffixed)
            NoteDeclared(name, type ? type : default_type);
        const Text end = BracketEnd(q, true);
        if (!end || *end != ',')
            return;
        p = end + 1;
    }
}

// SUB or FUNCTION name [(]parameters[)]: each [BYVAL | BYREF] name [()] [AS type]
void SurveyParameters(Text definition, int default_type)
{
    Text p = SkipName(SkipSpaces(definition + kCommandTokenSize));
    p = SkipSpaces(p + IsTypeSuffix(*p));
    p = SkipSpaces(p + (*p == '('));
    while (IsSymbolReference(*p) || StartsName(*p)) {
        for (const char* mark : {"BYVAL", "BYREF"}) {
            if (const Text after = checkstring(p, mark))
                p = after;
        }
        const Text name = p;
        Text q = SkipName(name);
        if (!IsTypeSuffix(*q)) {
            q = SkipSpaces(q);
            if (*q == '(' && q[1] == ')')
                q = SkipSpaces(q + 2);
            int type = 0;
            if (*q == tokenAS) {
                q = SkipSpaces(q + 1);
                type = TypeWordAt(q);
            }
            NoteDeclared(name, type ? type : default_type);
        }
        const Text end = BracketEnd(q, true);
        if (!end || *end != ',')
            return;
        p = SkipSpaces(end + 1);
    }
}

void SurveyImage(Text image)
{
    int default_type = kTypeFloat;
    StatementWalker walker(image);
    while (walker.Next()) {
        const Text statement = walker.statement();
        const int command = commandtbl_at(statement);
        const Text arguments = SkipSpaces(statement + kCommandTokenSize);
        if (command == cmdDIM || command == cmdLOCAL || command == cmdSTATIC) {
            SurveyDeclarations(arguments, default_type);
        } else if (command == cmdSUB || command == cmdFUN) {
            SurveyParameters(statement, default_type);
        } else if (command == cmdOPTION) {
            if (Text p = checkstring(arguments, "DEFAULT"))
                default_type = TypeWordAt(p);
        }
    }
}

// --- variables -----------------------------------------------------------------------------------------------------

struct Binding {
    int index = -1; // -1: refused
    int type = 0;   // of the value, or of the elements
};

// A symbol reference with its suffix. `p` moves behind the suffix.
Binding Bind(StatementCode& code, Text& p, bool write, bool array, bool strings = false, bool slot = false)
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
    const uint8_t surveyed = suffix_type ? 0 : SurveyOf(p);
    const int type = suffix_type                         ? suffix_type
                     : surveyed && surveyed != kMixedTypes ? surveyed
                                                           : walk->default_type;
    if (!(type & kTypeNumber) && !(type == kTypeString && strings && !array))
        return {};
    const int named = suffix_type == kTypeFloat ? 1 : suffix_type == kTypeInteger ? 2 : suffix_type ? 3 : 0;
    const uint16_t symbol =
        static_cast<uint16_t>(id | named << kNamedTypeShift | (IsLibraryReference(*p) ? kSymbolInLibrary : 0));
    const uint16_t use = static_cast<uint16_t>(type | (array ? kUseArray : 0) | (slot ? kUseSlot : 0));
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

int Expression(StatementCode& code, Text& p);
int EvaluateFrom(StatementCode& code, Text& p, int left, int precedence_limit);

int Numeric(int type)
{
    return type & kTypeNumber ? type : 0;
}

// The value on top becomes a float. A literal is converted where it stands.
void ToFloat(StatementCode& code)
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
    code.Emit(Op::ToFloat);
}

// Converts the value on top from one numeric type to another, as LET and the evaluator do.
void Convert(StatementCode& code, int from, int to)
{
    if (from == to)
        return;
    if (!(from & kTypeNumber) || !(to & kTypeNumber)) {
        code.refused = true; // a string where a number is wanted, or the reverse: the text reports it
        return;
    }
    if (to == kTypeFloat)
        ToFloat(code);
    else
        code.Emit(Op::ToInteger);
}

// Where the right operand of an operation is a literal, the two become one operation that holds the literal, `fused`.
bool FuseConstant(StatementCode& code, Op fused, int operand = 0)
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

void Operation(StatementCode& code, Op op, Op fused, int operand = 0)
{
    if (!FuseConstant(code, fused, operand))
        code.Emit(op, operand, -1);
}

int Subscripts(StatementCode& code, Text& p, int& count)
{
    // `p` is at the opening bracket.
    count = 0;
    ++p;
    for (;;) {
        const int type = Expression(code, p);
        if (!(type & kTypeNumber))
            return 0;
        code.Emit(Op::Index, type == kTypeFloat);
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

// A variable or an element and nothing more: the call passes it by reference.
bool IsLoneVariable(Text p, Text end)
{
    p = SkipSpaces(p);
    if (!IsSymbolReference(*p))
        return false;
    p = SkipName(p);
    p = SkipSpaces(p + IsTypeSuffix(*p));
    if (*p == '(')
        p = SkipSpaces(ClosingBracket(p) + 1);
    return p == end;
}

// The parameters of a FUNCTION's definition that compiled code can give numbers to: their count, or -1. A parameter
// without a suffix or AS takes the default type, which the running code must then check.
struct Parameter {
    int type;      // INTEGER or FLOAT by its suffix or AS, else 0 for the default type
    bool by_value; // BYVAL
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
        if (checkstring(p, "BYREF") || count == kMaxCallArguments)
            return -1;
        Parameter& parameter = list[count];
        parameter = {};
        if (const Text after = checkstring(p, "BYVAL")) {
            p = SkipSpaces(after);
            parameter.by_value = true;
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

// What the words of a call say of its arguments: which are floats, and which are variables passed by reference.
struct CallWords {
    uint16_t floats = 0;
    uint16_t references = 0;
};

enum class Passing { Reference, Value, Refused };

// A variable alone as an argument becomes the parameter itself where their types are the same, as the text has it;
// of another type it is copied. Refused where only the running program knows the parameter's type, or for an
// element.
Passing ReferenceArgument(StatementCode& code, Text& p, Text end, const Parameter& parameter, int index,
                          CallWords& words)
{
    Text q = SkipName(p);
    q = SkipSpaces(q + IsTypeSuffix(*q));
    if (q != end || !parameter.type)
        return Passing::Refused;
    Text name = p;
    StatementCode attempt = code;
    const Binding variable = Bind(attempt, name, true, false, false, true);
    if (variable.index < 0)
        return Passing::Refused;
    if (variable.type != parameter.type)
        return Passing::Value;
    code = attempt;
    code.Emit(Op::LoadSlot, variable.index, 1);
    words.references |= 1 << index;
    words.floats |= variable.type == kTypeFloat ? 1 << index : 0;
    p = end;
    return Passing::Reference;
}

// The arguments of a call, from `p` to `end`: numeric expressions, each worked out here, and variables passed by
// reference. Returns their count, or -1.
int RBArgs(StatementCode& code, Text p, Text end, const ParameterList& parameters, int parameter_count,
           CallWords& words)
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
            if (passing == Passing::Reference) {
                if (*p == ',')
                    p = SkipSpaces(p + 1);
                continue;
            }
        }
        const int type = Numeric(Expression(code, p));
        if (!type || p != argument_end)
            return -1;
        words.floats |= type == kTypeFloat ? 1 << count : 0;
        if (*p == ',')
            p = SkipSpaces(p + 1);
    }
    return count;
}

// name [(]arguments[)]: a user SUB called by its name, with numeric arguments worked out here
bool CompileSubCall(StatementCode& code, Text statement)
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
    code.Emit(Op::CallSub, count, -count);
    code.Emit(static_cast<uint16_t>(sub | (takes_default ? kCallTakesDefault : 0)));
    code.Emit(words.floats);
    code.Emit(words.references);
    code.calls = true;
    code.default_check |= takes_default;
    return true;
}

// A user FUNCTION whose arguments are all numeric expressions: they are worked out here and passed as values.
int CompiledCall(StatementCode& code, Text& p, int function, int type)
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
    code.Emit(Op::CallFunction, count, 1 - count);
    code.Emit(static_cast<uint16_t>(function | (takes_default ? kCallTakesDefault : 0)));
    code.Emit(words.floats);
    code.Emit(words.references);
    code.calls = true;
    code.default_check |= takes_default;
    p = q + 1;
    return type;
}

// A user FUNCTION whose name's suffix gives its type. Unless its arguments can be worked out here, it is called with
// the evaluator's own code, which reads them from the text.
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
    const int type = TypeWordAt(p);
    return type & kTypeNumber && AtStatementEnd(SkipSpaces(p)) ? type : 0;
}

int FunctionCall(StatementCode& code, Text& p)
{
    const Text name = p;
    const Text suffix = SkipName(p);
    const int function = FindSubFun(name, true);
    if (function < 0)
        return 0;
    const int type = IsTypeSuffix(*suffix) ? SuffixType(*suffix) : DeclaredResult(subfun[function]);
    if (!(type & kTypeNumber))
        return 0;
    {
        StatementCode attempt = code;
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
    code.Emit(Op::CallFunctionText, offset, 1);
    code.calls = true;
    p = close + 1;
    return type;
}

int ArrayOperand(StatementCode& code, Text& p, Op op)
{
    if (FindSubFun(p, true) >= 0)
        return op == Op::Element ? FunctionCall(code, p) : 0;
    const Binding array = Bind(code, p, op == Op::ElementAddress, true);
    int count = 0;
    if (array.index < 0 || *p != '(' || !Subscripts(code, p, count))
        return 0;
    code.Emit(op, array.index, 1 - count);
    code.Emit(static_cast<uint16_t>(count));
    return array.type;
}

int NumberLiteral(StatementCode& code, Text& p)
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
int StringLiteral(StatementCode& code, Text& p)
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
    code.Emit(Op::StringLiteral, words, 1);
    for (int i = 0; i < words; ++i)
        code.Emit(static_cast<uint16_t>(counted[2 * i] | counted[2 * i + 1] << 8));
    p = end + 1;
    return kTypeString;
}

// The built-in functions that compiled code calls with the values it has worked out: their handlers read them from a
// text in which each value is a placeholder.
struct SplicedFunction {
    uint8_t token;
    int result;
    int fewest, most; // arguments
    bool letter_first; // a letter, copied as text, says what the function does
};
constexpr SplicedFunction kSplicedFunctions[] = {
    {GetTokenValue("Asc("), kTypeInteger, 1, 1, false},     {GetTokenValue("Len("), kTypeInteger, 1, 1, false},
    {GetTokenValue("Chr$("), kTypeString, 1, 1, false},     {GetTokenValue("Mid$("), kTypeString, 2, 3, false},
    {GetTokenValue("Instr("), kTypeInteger, 2, 3, false},   {GetTokenValue("Str$("), kTypeString, 1, 4, false},
    {GetTokenValue("Space$("), kTypeString, 1, 1, false},   {GetTokenValue("SChange$("), kTypeString, 1, 2, true},
    {GetTokenValue("TopBottom("), kTypeFloat, 1, 16, true}, {GetTokenValue("ASin("), kTypeFloat, 1, 1, false},
    {GetTokenValue("ACos("), kTypeFloat, 1, 1, false},      {GetTokenValue("Atan2("), kTypeFloat, 2, 2, false},
    {GetTokenValue("Cint("), kTypeInteger, 1, 1, false},
};

// A placeholder's letter: the type of the value and its place among the function's values.
uint8_t PlaceholderLetter(int type, int index)
{
    return static_cast<uint8_t>(type == kTypeFloat ? 'a' + index : type == kTypeInteger ? 'A' + index : '0' + index);
}

int Splice(StatementCode& code, Text& p, const SplicedFunction& function)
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
    for (;;) {
        const int type = Expression(code, q);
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
    const int words = (length + 2) / 2;
    code.Emit(Op::SpliceFunction, words, 1 - values);
    code.Emit(static_cast<uint16_t>(function.token << 8 | function.result << kSpliceResultShift | values));
    for (int i = 0; i < words; ++i)
        code.Emit(static_cast<uint16_t>(text[2 * i] | text[2 * i + 1] << 8));
    p = q + 1;
    return function.result;
}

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
int NumericFunction(StatementCode& code, Text& p, const CompiledFunction& function)
{
    ++p;
    const int argument = Expression(code, p);
    if (!argument || *p != ')')
        return 0;
    ++p;
    if (function.number == Function::AbsFloat && argument == kTypeInteger) {
        code.Emit(Op::Function, static_cast<int>(Function::AbsInteger));
        return kTypeInteger;
    }
    Convert(code, argument, kTypeFloat);
    code.Emit(Op::Function, static_cast<int>(function.number));
    return function.result ? function.result : kTypeFloat;
}

int Operand(StatementCode& code, Text& p)
{
    p = SkipSpaces(p);
    const uint8_t c = *p;
    int type = 0;
    if (IsSymbolReference(c)) {
        const Text suffix = p + SymbolReferenceSize(c);
        const Text after = suffix + (SuffixType(*suffix) != 0);
        if (*after == '(') {
            type = ArrayOperand(code, p, Op::Element);
        } else if (*after != '.') {
            const Binding variable = Bind(code, p, false, false, true);
            type = variable.type;
            code.Emit(variable.type == kTypeString ? Op::LoadString : Op::Load, variable.index, 1);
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
        type = Expression(code, p);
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
        type = Splice(code, p, *spliced);
    } else if (c == TokenOf(Operator::Not)) {
        ++p;
        type = Numeric(Operand(code, p));
        code.Emit(type == kTypeFloat ? Op::NotFloat : Op::NotInteger);
    } else if (c == TokenOf(Operator::Inv)) {
        ++p;
        type = Numeric(Operand(code, p));
        Convert(code, type, kTypeInteger);
        code.Emit(Op::Invert);
        type = type ? kTypeInteger : 0;
    } else if (c == TokenOf(Operator::Add)) {
        ++p;
        type = Numeric(Operand(code, p));
    } else if (c == TokenOf(Operator::Subtract)) {
        ++p;
        type = Numeric(Operand(code, p));
        while (type && *p == TokenOf(Operator::Power)) // -2^2 is -4
            type = EvaluateFrom(code, p, type, PrecedenceOf(TokenOf(Operator::Power)) + 1);
        code.Emit(type == kTypeFloat ? Op::NegateFloat : Op::NegateInteger);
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
int Apply(StatementCode& code, Operator op, int left, int right)
{
    if (left == kTypeString || right == kTypeString) {
        // Joined or compared by the operator's own handler.
        if (left != right || !(TokenRow(TokenOf(op)).type & kTypeString))
            return 0;
        if (op != Operator::Add && !IsComparison(TokenOf(op)))
            return 0;
        code.Emit(Op::StringOperator, TokenOf(op), -1);
        return op == Operator::Add ? kTypeString : kTypeInteger;
    }
    const bool takes_floats = TokenRow(TokenOf(op)).type & kTypeFloat;
    const bool any_float = left == kTypeFloat || right == kTypeFloat;
    if (op == Operator::Not || op == Operator::Inv || (op == Operator::Power && !any_float))
        return 0; // a syntax error, or a type that only the result can tell
    if (op == Operator::Divide || op == Operator::Power || (takes_floats && any_float)) {
        if (right != kTypeFloat)
            ToFloat(code);
        if (left != kTypeFloat)
            code.Emit(Op::SecondToFloat);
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
            code.Emit(Op::CompareFloat, RelationOf(op), -1);
            return kTypeInteger;
        }
    }
    if (right == kTypeFloat)
        code.Emit(Op::ToInteger);
    if (left == kTypeFloat)
        code.Emit(Op::SecondToInteger);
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
    case Operator::And: code.Emit(Op::Logic, 0, -1); break;
    case Operator::Or: code.Emit(Op::Logic, 1, -1); break;
    case Operator::Xor: code.Emit(Op::Logic, 2, -1); break;
    default:
        if (!IsComparison(TokenOf(op)))
            return 0;
        code.Emit(Op::CompareInteger, RelationOf(op), -1);
        break;
    }
    return kTypeInteger;
}

// The operator at `p`, its right operand taking all that binds more tightly.
int ApplyNext(StatementCode& code, Text& p, int left)
{
    const uint8_t token = *p++;
    int right = Operand(code, p);
    if (right && IsOperator(*p) && PrecedenceOf(*p) < PrecedenceOf(token))
        right = EvaluateFrom(code, p, right, PrecedenceOf(token));
    return right ? Apply(code, static_cast<Operator>(token), left, right) : 0;
}

int EvaluateFrom(StatementCode& code, Text& p, int left, int precedence_limit)
{
    do {
        left = ApplyNext(code, p, left);
    } while (left && IsOperator(*p) && PrecedenceOf(*p) < precedence_limit);
    return code.refused ? 0 : left;
}

constexpr int kAnyPrecedence = 255;

int Expression(StatementCode& code, Text& p)
{
    const int type = Operand(code, p);
    return !type || !IsOperator(*p) ? type : EvaluateFrom(code, p, type, kAnyPrecedence);
}

// An expression followed by its SHADOW check.
int CheckedExpression(StatementCode& code, Text& p, Op check)
{
    int offset = 0;
    const Text text = SkipSpaces(p);
    const int type = Expression(code, p);
    if (type && Shadowing() && !code.calls) {
        if (!code.Offset(text, offset))
            return 0;
        code.Emit(check, offset);
        code.Emit(static_cast<uint16_t>(type));
    }
    return type;
}

// A value of a given numeric type, converted as an assignment converts.
bool CheckedValue(StatementCode& code, Text& p, int type)
{
    const int found = CheckedExpression(code, p, Op::ShadowValue);
    Convert(code, found, type);
    return found != 0;
}

// A condition, and the jump past what follows when it is false. Returns the jump's placeholder, or -1.
// The jump past what follows when the condition on top, of this type, is false. A comparison just made becomes part
// of it. Returns the jump's placeholder.
int JumpIfFalse(StatementCode& code, int type)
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
            code.Emit(floats ? Op::CompareJumpFloat : Op::CompareJumpInteger, relation);
        code.depth = depth;
        return code.Placeholder();
    }
    code.Emit(type == kTypeFloat ? Op::JumpIfZeroFloat : Op::JumpIfZeroInteger, 0, -1);
    return code.Placeholder();
}

int Condition(StatementCode& code, Text& p)
{
    const int type = CheckedExpression(code, p, Op::ShadowCond);
    return type ? JumpIfFalse(code, type) : -1;
}

// --- statements ----------------------------------------------------------------------------------------------------

void GotoStatement(StatementCode& code, Text target)
{
    code.Emit(Op::Goto);
    code.Emit32(KeyOf(target));
}

// variable = expression, the assignment of LET: its code up to the store. The expression must reach the end of the
// statement, or with `until_else` the ELSE of a single-line IF, where `p` is left.
bool Assignment(StatementCode& code, Text& p, bool until_else = false)
{
    const Text suffix = p + SymbolReferenceSize(*p);
    const bool element = IsSymbolReference(*p) && suffix[SuffixType(*suffix) != 0] == '(';
    Binding target;
    if (element) {
        if (!(target.type = ArrayOperand(code, p, Op::ElementAddress)))
            return false;
    } else if ((target = Bind(code, p, true, false, true)).index < 0) {
        return false;
    }
    p = SkipSpaces(p);
    if (*p++ != tokenEQUAL || !CheckedValue(code, p, target.type))
        return false;
    p = SkipSpaces(p);
    if (until_else ? *p != tokenELSE : !AtStatementEnd(p))
        return false;
    if (element)
        code.Emit(Op::StoreAt, 0, -2);
    else
        code.Emit(target.type == kTypeString ? Op::StoreString : Op::Store, target.index, -1);
    return true;
}

// [LET] variable = expression
bool CompileLet(StatementCode& code, Text p)
{
    if (!Assignment(code, p))
        return false;
    code.Emit(Op::End);
    return true;
}

// The assignment that a branch of a single-line IF begins with, with or without LET; else null.
Text AssignmentAt(Text branch)
{
    const int command = commandtbl_at(branch);
    if (command == cmdLET)
        return SkipSpaces(branch + kCommandTokenSize);
    return command == kNoCommand && IsSymbolReference(*branch) ? branch : nullptr;
}

// Where a single-line IF whose condition is false goes on: the end of the last statement of its line.
Text EndOfLine(Text statement)
{
    Text end = StatementEnd(statement);
    while (end[1] != 0 && end[1] != kLineStart)
        end = StatementEnd(end + 1);
    return end;
}

// IF condition THEN branch [ELSE branch]
bool CompileSingleLineIf(StatementCode& code, Text statement, Text p)
{
    const int to_false = Condition(code, p);
    if (to_false < 0 || *p != tokenTHEN)
        return false;
    const Text branch = SkipSpaces(p + 1);
    if (common::IsDigit(*branch))
        return false; // a line number
    const Text otherwise = FindThenOrElse(branch);
    Text assignment = AssignmentAt(branch);
    if (commandtbl_at(branch) != cmdIF && *otherwise != 0) {
        // THEN assignment ELSE assignment: both run here, and the line goes on after the IF statement.
        Text other = SkipSpaces(otherwise + 1);
        if (*otherwise != tokenELSE || !assignment || !Assignment(code, assignment, true))
            return false;
        code.Emit(Op::Jump);
        const int to_end = code.Placeholder();
        code.Land(to_false);
        if (!(other = AssignmentAt(other)) || !Assignment(code, other))
            return false;
        code.Land(to_end);
        code.Emit(Op::End);
        return true;
    }
    if (assignment && commandtbl_at(branch) != cmdIF) {
        // THEN assignment, alone on its THEN: it runs here, and the rest of the line after it by text.
        if (!CompileLet(code, assignment))
            return false;
    } else {
        // Any other statement after THEN runs by text from there on, as the IF statement itself would continue.
        GotoStatement(code, branch);
    }
    code.Land(to_false);
    GotoStatement(code, EndOfLine(statement));
    return true;
}

// IF condition THEN, as a block: the condition, and on false those of its ELSEIFs in turn, each clause leaving at
// the branch that it chooses. Errors in an ELSEIF's condition name its line, which stays current as in text.
bool CompileBlockIf(StatementCode& code, Text statement, Text p)
{
    if (!IsBlockIf(statement))
        return CompileSingleLineIf(code, statement, p);
    const IfTableEntry* entry = IfTableLookup(statement);
    if (!entry || !entry->next_clause)
        return false;
    const int to_false = Condition(code, p);
    if (to_false < 0 || *p != tokenTHEN)
        return false;
    code.Emit(Op::End);
    code.Land(to_false);
    for (;;) {
        const Text clause = entry->next_clause;
        if (!IsElseIf(commandtbl_at(clause))) {
            GotoStatement(code, StatementEnd(clause));
            return true;
        }
        Text q = SkipSpaces(clause + kCommandTokenSize);
        if (AtStatementEnd(q))
            return false;
        if (entry->next_line) {
            code.Emit(Op::SetLine);
            code.Emit32(KeyOf(entry->next_line));
        }
        const int type = Numeric(Expression(code, q));
        if (!type || *q != tokenTHEN || !AtStatementEnd(SkipSpaces(q + 1)))
            return false;
        const int to_next = JumpIfFalse(code, type);
        GotoStatement(code, StatementEnd(clause));
        code.Land(to_next);
        if (!(entry = IfTableLookup(clause)) || !entry->next_clause)
            return false;
    }
}

// ELSE or ELSEIF reached from the branch above: the block is done
bool CompileElse(StatementCode& code, Text statement, Text arguments)
{
    if (commandtbl_at(statement) == cmdELSE && *arguments)
        return false;
    const IfTableEntry* entry = IfTableLookup(statement);
    if (!entry || !entry->end_if)
        return false;
    GotoStatement(code, StatementEnd(entry->end_if));
    return true;
}

void ConstantOne(StatementCode& code, int type)
{
    const double one = 1;
    int64_t bits = 1;
    if (type == kTypeFloat)
        std::memcpy(&bits, &one, sizeof bits);
    code.Constant(type, bits);
}

// FOR variable = start TO limit [STEP step]
bool CompileFor(StatementCode& code, Text statement, Text p)
{
    const Text variable = p;
    const Binding counter = Bind(code, p, true, false);
    if (counter.index < 0 || p - variable > kLongestLoopVariable)
        return false;
    // ForFindNext matches the NEXT by the variable's text, as FOR does with its argument.
    std::array<uint8_t, kLongestLoopVariable + 1> name{};
    std::memcpy(name.data(), variable, p - variable);
    const Text next = ForFindNext(StatementEnd(statement), name.data());
    p = SkipSpaces(p);
    if (!next || *p++ != tokenEQUAL || !CheckedValue(code, p, counter.type) || *p++ != tokenTO)
        return false;
    code.Emit(Op::ForPush, counter.index);
    code.Emit(Op::Store, counter.index, -1);
    if (!CheckedValue(code, p, counter.type))
        return false;
    if (*p == tokenSTEP) {
        ++p;
        if (!CheckedValue(code, p, counter.type))
            return false;
    } else {
        ConstantOne(code, counter.type);
    }
    if (!AtStatementEnd(p))
        return false;
    code.Emit(Op::ForStart, counter.index, -2);
    code.Emit32(KeyOf(next));
    code.Emit(Op::End);
    return true;
}

// DO [WHILE test | UNTIL test]
bool CompileDo(StatementCode& code, Text statement, Text p)
{
    const Text loop = DoFindLoop(StatementEnd(statement));
    if (!loop || walk->do_count == kDoTableSize)
        return false;
    const uint8_t at_loop = *SkipSpaces(loop + kCommandTokenSize);
    const bool has_test = *p == tokenWHILE || *p == tokenUNTIL;
    if (!has_test && !AtStatementEnd(p))
        return false;
    if (has_test && (at_loop == tokenWHILE || at_loop == tokenUNTIL))
        return false;
    const Text test = has_test ? p + 1 : nullptr;
    int test_offset = 0;
    if (test && !code.Offset(test, test_offset))
        return false;
    code.Emit(Op::DoPush, test_offset);
    code.Emit(static_cast<uint16_t>(*p == tokenUNTIL));
    code.Emit32(KeyOf(loop));
    if (has_test) {
        ++p;
        const int type = Numeric(CheckedExpression(code, p, Op::ShadowCond));
        if (!type || !AtStatementEnd(p))
            return false;
        code.Emit(Op::DoTest, 1 | (type == kTypeFloat ? 2 : 0), -1);
        walk->dos[walk->do_count++] = {loop, test};
    } else {
        code.Emit(Op::DoTest, 0);
        walk->dos[walk->do_count++] = {loop, nullptr};
    }
    code.Emit(Op::End);
    return true;
}

// LOOP [WHILE test | UNTIL test]
bool CompileLoop(StatementCode& code, Text statement, Text p)
{
    const DoPair* pair = nullptr;
    for (int i = 0; i < walk->do_count; ++i) {
        if (walk->dos[i].loop_token == statement)
            pair = &walk->dos[i];
    }
    if (!pair)
        return false;
    code.Emit(Op::LoopFind);
    if (*p == tokenWHILE || *p == tokenUNTIL) {
        const bool until = *p++ == tokenUNTIL;
        const int type = Numeric(CheckedExpression(code, p, Op::ShadowCond));
        if (!type || !AtStatementEnd(p))
            return false;
        code.Emit(Op::LoopDecide, (until ? kLoopUntil : 0) | (type == kTypeFloat ? kLoopFloat : 0), -1);
    } else if (!AtStatementEnd(p)) {
        return false;
    } else if (pair->condition) {
        // The DO's test lies in another statement; a SHADOW check there would need its offset, so there is none.
        Text test = pair->condition;
        const int type = Numeric(Expression(code, test));
        if (!type)
            return false;
        code.Emit(Op::LoopDecide, kLoopDoCondition | (type == kTypeFloat ? kLoopFloat : 0), -1);
    } else {
        code.Emit(Op::LoopDecide, kLoopAlways);
    }
    code.Emit(Op::End);
    return true;
}

// INC variable [, amount]
bool CompileInc(StatementCode& code, Text p)
{
    const Text suffix = p + SymbolReferenceSize(*p);
    const bool element = IsSymbolReference(*p) && suffix[SuffixType(*suffix) != 0] == '(';
    Binding target;
    if (element) {
        if (!(target.type = ArrayOperand(code, p, Op::ElementAddress)))
            return false;
        code.Emit(Op::LoadAt, 0, 1);
    } else if ((target = Bind(code, p, true, false)).index >= 0) {
        code.Emit(Op::Load, target.index, 1);
    } else {
        return false;
    }
    p = SkipSpaces(p);
    if (*p == ',') {
        ++p;
        if (!CheckedValue(code, p, target.type))
            return false;
    } else {
        ConstantOne(code, target.type);
    }
    if (!AtStatementEnd(SkipSpaces(p)))
        return false;
    code.Emit(target.type == kTypeFloat ? Op::AddFloatUnchecked : Op::AddInteger, 0, -1);
    if (element)
        code.Emit(Op::StoreAt, 0, -2);
    else
        code.Emit(Op::Store, target.index, -1);
    code.Emit(Op::End);
    return true;
}

// One item of a CASE list: [IS] operator expression, low TO high, or a value. Leaves 1 or 0 on the stack.
bool CaseItem(StatementCode& code, Text& p, int selector)
{
    p = SkipSpaces(p);
    const Text is = checkstring(p, "IS");
    if (is || (IsOperator(*p) && *p != TokenOf(Operator::Add) && *p != TokenOf(Operator::Subtract))) {
        // The selector takes the place of the left operand, as the text has it.
        p = is ? is : p;
        if (!IsOperator(*p))
            return false;
        code.Emit(Op::Selector, 0, 1);
        return EvaluateFrom(code, p, selector, kAnyPrecedence) == kTypeInteger;
    }
    const int low = Expression(code, p);
    if (!low)
        return false;
    Convert(code, low, selector);
    if (*p != tokenTO) {
        code.Emit(Op::SelectEqual, selector == kTypeFloat);
        return true;
    }
    ++p;
    const int high = Expression(code, p);
    if (!high)
        return false;
    Convert(code, high, selector);
    code.Emit(Op::SelectRange, selector == kTypeFloat, -1);
    return true;
}

// SELECT CASE expression: the selector stays at the bottom of the stack while the CASE lists are tried in turn,
// each with its own line current, and the first that holds leaves at its branch.
bool CompileSelect(StatementCode& code, Text statement, Text p)
{
    const int selector = Numeric(Expression(code, p));
    if (!selector || !AtStatementEnd(p))
        return false;
    Text end = StatementEnd(statement);
    for (;;) {
        const Clause clause = FindCaseClause(end);
        if (!clause.statement)
            return false;
        end = StatementEnd(clause.statement);
        if (clause.line) {
            code.Emit(Op::SetLine);
            code.Emit32(KeyOf(clause.line));
        }
        const int command = commandtbl_at(clause.statement);
        Text list = SkipSpaces(clause.statement + kCommandTokenSize);
        if (command != cmdCASE) {
            if (command == cmdCASE_ELSE && !AtStatementEnd(list))
                return false;
            code.Emit(Op::Choose);
            code.Emit32(KeyOf(end));
            return true;
        }
        for (;;) {
            if (!CaseItem(code, list, selector))
                return false;
            code.Emit(Op::JumpIfZeroInteger, 0, -1);
            const int to_next = code.Placeholder();
            code.Emit(Op::Choose);
            code.Emit32(KeyOf(end));
            code.Land(to_next);
            list = SkipSpaces(list);
            if (*list != ',')
                break;
            ++list;
        }
        if (!AtStatementEnd(list))
            return false;
    }
}

// CASE or CASE ELSE reached from the branch above: the block is done
bool CompileCase(StatementCode& code, Text statement)
{
    Text clause = statement;
    while (commandtbl_at(clause) != cmdEND_SELECT) {
        if (!(clause = FindCaseClause(StatementEnd(clause)).statement))
            return false;
    }
    GotoStatement(code, StatementEnd(clause));
    return true;
}

// The graphics commands that compiled code calls with the values it has worked out, as it calls built-in functions.
constexpr int kSplicedCommands[] = {
    GetCommandValue("Text"),  GetCommandValue("Box"),    GetCommandValue("Line"), GetCommandValue("Pixel"),
    GetCommandValue("Colour"), GetCommandValue("Color"), GetCommandValue("Circle"), GetCommandValue("Triangle"),
    GetCommandValue("Arc"),   GetCommandValue("RBox"),
};
constexpr int cmdTEXT = GetCommandValue("Text");
constexpr int kLastTextString = 16; // TEXT takes strings among its first 17 values only

// A name alone in an argument that TEXT reads as its justification: its letters, or an empty view.
std::string_view JustificationAt(Text p, Text end)
{
    p = SkipSpaces(p);
    if (!IsSymbolReference(*p) || SkipSpaces(p + SymbolReferenceSize(*p)) != end)
        return {};
    const std::string_view letters = SymSpelling(p);
    std::array<uint8_t, kMaxNameLength + 1> name{};
    if (letters.size() > kMaxNameLength)
        return {};
    std::memcpy(name.data(), letters.data(), letters.size());
    Justification justification{};
    return GetJustificationArg(name.data(), justification) ? letters : std::string_view();
}

// TEXT, BOX, LINE and the others: each argument worked out and replaced by a placeholder in the text that the
// command's handler then reads.
bool CompileGraphics(StatementCode& code, int command, Text p)
{
    for (const char* form : {"PLOT", "GRAPH", "AA", "SAVE", "RESTORE"}) {
        if (checkstring(p, form))
            return false;
    }
    if (command == GetCommandValue("Line") || command == GetCommandValue("Pixel") ||
        command == GetCommandValue("Circle"))
        code.Emit(Op::DefaultCheck, kCheckLegacyColours);
    std::array<uint8_t, kLongestSpliceText + 2> text{};
    int length = 0;
    int values = 0;
    for (int argument = 0;; ++argument) {
        p = SkipSpaces(p);
        Text end = ArgumentEnd(p);
        if (!end)
            end = StatementEnd(p);
        if (command == cmdTEXT && argument == 4 && *p == '#') {
            text[length++] = '#';
            p = SkipSpaces(p + 1);
        }
        const std::string_view letters = command == cmdTEXT && argument == 3 ? JustificationAt(p, end) : "";
        if (!letters.empty()) {
            if (length + letters.size() > kLongestSpliceText)
                return false;
            std::memcpy(&text[length], letters.data(), letters.size());
            length += static_cast<int>(letters.size());
            p = end;
        } else if (p != end && !AtStatementEnd(p)) {
            const int type = Expression(code, p);
            if (!type || p != end || values == kMostSplicedValues)
                return false;
            if (type == kTypeString && (command != cmdTEXT || values > kLastTextString))
                return false;
            text[length++] = kSpliceMark;
            text[length++] = PlaceholderLetter(type, values++);
        }
        if (length > kLongestSpliceText - 3)
            return false;
        if (*p != ',')
            break;
        text[length++] = ',';
        ++p;
    }
    if (!AtStatementEnd(p))
        return false;
    const int words = (length + 2) / 2;
    code.Emit(Op::SpliceCommand, words, -values);
    code.Emit(static_cast<uint16_t>(values));
    for (int i = 0; i < words; ++i)
        code.Emit(static_cast<uint16_t>(text[2 * i] | text[2 * i + 1] << 8));
    code.Emit(Op::End);
    return true;
}

bool CompileCommand(StatementCode& code, Text statement, int command)
{
    if (std::ranges::count(kSplicedCommands, command))
        return CompileGraphics(code, command, SkipSpaces(statement + kCommandTokenSize));
    if (command == cmdSELECT_CASE)
        return CompileSelect(code, statement, SkipSpaces(statement + kCommandTokenSize));
    if (command == cmdCASE || command == cmdCASE_ELSE)
        return CompileCase(code, statement);
    const Text arguments = SkipSpaces(statement + kCommandTokenSize);
    if (command == cmdLET)
        return CompileLet(code, arguments);
    if (command == cmdINC)
        return CompileInc(code, arguments);
    if (command == cmdIF)
        return CompileBlockIf(code, statement, arguments);
    if (command == cmdELSE || IsElseIf(command))
        return CompileElse(code, statement, arguments);
    if (command == cmdFOR)
        return CompileFor(code, statement, arguments);
    if (command == cmdNEXT) {
        code.Emit(Op::Next);
        return true;
    }
    if (command == cmdDO)
        return CompileDo(code, statement, arguments);
    if (command == cmdLOOP)
        return CompileLoop(code, statement, arguments);
    if ((command == cmdEXIT_FOR || command == cmdEXIT_DO || command == cmdEXIT) && AtStatementEnd(arguments)) {
        code.Emit(command == cmdEXIT_FOR ? Op::ExitFor : Op::ExitDo);
        return true;
    }
    if (command_handlers[command] == kReturnHandler || command_handlers[command] == kEndFunctionHandler) {
        if (!AtStatementEnd(arguments))
            return false;
        code.Emit(command_handlers[command] == kReturnHandler ? Op::Return : Op::EndFunction);
        return true;
    }
    if (command_handlers[command] == kNullHandler) {
        code.Emit(Op::End);
        return true;
    }
    return false;
}

// --- records -------------------------------------------------------------------------------------------------------

void Put(uint8_t*& out, const void* bytes, size_t length)
{
    std::memcpy(out, bytes, length);
    out += length;
}

void Emit(const uint8_t* bytes, uint32_t length)
{
    if (walk->writer)
        walk->writer->Record(bytes, length);
    walk->result.record_bytes += length;
}

// OPTION DEFAULT changes the type that the statements after it, in the order of the text, give a name without a
// suffix. A guess that the running program disproves costs a fall back, never a wrong result.
void NoteDefaultType(Text arguments)
{
    Text p = checkstring(arguments, "DEFAULT");
    if (!p)
        return;
    static constexpr std::pair<const char*, int> kTypes[] = {
        {"INTEGER", kTypeInteger}, {"FLOAT", kTypeFloat}, {"STRING", kTypeString}};
    walk->default_type = 0;
    for (const auto& [word, type] : kTypes) {
        if (checkstring(p, word))
            walk->default_type = type;
    }
}

void EmitStatement(Text start, Text statement, Text end)
{
    const int command = commandtbl_at(statement);
    const Text arguments = command == kNoCommand ? statement : SkipSpaces(statement + kCommandTokenSize);
    const long offsets[] = {statement - start, arguments - start, end - start};
    for (const long offset : offsets) {
        if (offset > 255) {
            walk->result.overflow = true;
            return;
        }
    }
    if (walk->writer) {
        walk->writer->TabTo(walk->first_block + static_cast<int>((KeyOf(start) & ~kLibraryKey) >> kBlockShift),
                            static_cast<uint16_t>(walk->result.entries));
        walk->writer->Map(KeyOf(start));
    }
    ++walk->result.entries;
    if (AtStatementEnd(statement))
        return; // empty or a comment: a jump here goes on with the next record

    StatementCode code;
    code.start = start;
    bool compiled = command != kNoCommand ? CompileCommand(code, statement, command) : CompileSubCall(code, statement);
    if (compiled && code.default_check) {
        // Before anything has happened: a parameter of the default type must be a number.
        code.Emit(0);
        std::memmove(&code.words[1], &code.words[0], 2 * (code.count - 1));
        code.words[0] = Word(Op::DefaultCheck);
    }
    compiled = compiled && !code.refused && code.deepest <= kMaxStackDepth &&
               3 + 4 * code.binding_count + code.count <= kMaxCodeWords;

    std::array<uint8_t, 16 + 2 * (kMaxCodeWords + 4)> record;
    uint8_t* out = record.data();
    const uint16_t flags = kStatementRecord | (*start == kLineStart ? kStartsLine : 0) | (compiled ? kHasCode : 0);
    const uint32_t key = KeyOf(start);
    const uint8_t kind = command == kNoCommand ? kSubCallKind : kCommandKind;
    Put(out, &flags, 2);
    Put(out, &key, 4);
    *out++ = kind;
    *out++ = static_cast<uint8_t>(offsets[0]);
    if (kind == kCommandKind) {
        const uint16_t index = static_cast<uint16_t>(command);
        Put(out, &index, 2);
    }
    *out++ = static_cast<uint8_t>(offsets[1]);
    *out++ = static_cast<uint8_t>(offsets[2]);
    if (compiled) {
        uint16_t* const length_at = reinterpret_cast<uint16_t*>(out);
        out += 2;
        const uint8_t* const block = out;
        const uint16_t header[3] = {static_cast<uint16_t>(code.binding_count | (code.calls ? kCodeCalls : 0)), 0, 0};
        Put(out, header, sizeof header);
        Put(out, code.bindings.data(), 4 * code.binding_count);
        // The cache area is 4-byte aligned in the area; records begin at an aligned offset.
        if ((walk->result.record_bytes + (out - record.data())) % 4 == 2) {
            const uint16_t pad = 0;
            Put(out, &pad, 2);
        }
        std::memset(out, 0, 4 * code.binding_count);
        out += 4 * code.binding_count;
        Put(out, code.words.data(), 2 * code.count);
        const uint16_t words = static_cast<uint16_t>((out - block) / 2);
        std::memcpy(length_at, &words, 2);
    }
    Emit(record.data(), static_cast<uint32_t>(out - record.data()));
    if (command == cmdOPTION)
        NoteDefaultType(arguments);
}

void WalkImage(Text image, uint32_t image_key, uint32_t& length)
{
    walk->image = image;
    walk->image_key = image_key;
    walk->default_type = kTypeFloat;
    StatementWalker walker(image);
    Text end = image;
    while (walker.Next()) {
        EmitStatement(walker.start(), walker.statement(), walker.end());
        end = walker.following();
    }
    length = static_cast<uint32_t>(end - image);
    const uint16_t type = kEndRecord;
    const uint32_t key = length | image_key;
    uint8_t record[kEndRecordSize];
    std::memcpy(record, &type, 2);
    std::memcpy(record + 2, &key, 4);
    Emit(record, sizeof record);
}

} // namespace

WalkResult WalkImages(ImageWriter* writer, uint32_t program_blocks, uint32_t blocks)
{
    Walk state{};
    state.writer = writer;
    walk = &state;
    survey.fill(0);
    SurveyImage(ProgMemory);
    if (LibraryPresent())
        SurveyImage(LibMemory);
    WalkImage(ProgMemory, 0, state.result.program_length);
    if (writer)
        writer->TabTo(static_cast<int>(program_blocks) - 1, static_cast<uint16_t>(state.result.entries));
    if (LibraryPresent()) {
        state.do_count = 0;
        state.first_block = static_cast<int>(program_blocks);
        WalkImage(LibMemory, kLibraryKey, state.result.library_length);
    }
    if (writer)
        writer->TabTo(static_cast<int>(blocks) - 1, static_cast<uint16_t>(state.result.entries));
    walk = nullptr;
    return state.result;
}

} // namespace fw::stream
