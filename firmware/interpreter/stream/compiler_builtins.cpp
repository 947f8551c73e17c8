// The statement compiler's rules for built-in functions and commands beyond the arithmetic: CHOICE and RND worked
// out by compiled code, the other functions and BLIT called through their own handlers with the values worked out
// (see RBFnSplice), INC of a string, CONTINUE FOR, and the SHADOW checks of conditions that lie in another statement.

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/stream/compiler_parts.h"
#include "firmware/interpreter/symbols.h"

namespace fw::stream {
namespace {

// The token of a function that only some editions have, or 0, which no function token equals.
constexpr uint8_t TokenIfPresent(std::string_view name)
{
    const int row = FindKeyword(tokentbl.data(), name);
    return row < 0 ? 0 : static_cast<uint8_t>(kFirstToken + row);
}

// The text that a spliced handler reads: characters copied as they stand, and placeholders for the values that the
// compiled code has left on the stack, in their order.
struct SpliceText {
    std::array<uint8_t, kLongestSpliceText + 2> bytes{};
    int length = 0;
    int values = 0;
    bool fits = true;

    void Copy(std::string_view characters)
    {
        if (length + characters.size() > kLongestSpliceText) {
            fits = false;
            return;
        }
        std::memcpy(&bytes[length], characters.data(), characters.size());
        length += static_cast<int>(characters.size());
    }
    void Placeholder(int type)
    {
        if (values == kMostSplicedValues || (type == kTypeString && values > kLastStringSlot))
            fits = false;
        const char mark[] = {static_cast<char>(kSpliceMark), static_cast<char>(PlaceholderLetter(type, values++))};
        Copy({mark, sizeof mark});
    }
    // With the zero that ends the text.
    int Words() const { return (length + 2) / 2; }
    void EmitWords(RBStmtComp& code) const
    {
        for (int i = 0; i < Words(); ++i)
            code.RBOp(static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8));
    }
};

// The function whose token is `token` called with `text`, taking its values from the stack and leaving its result,
// of type `result`.
int SpliceFunction(RBStmtComp& code, uint8_t token, int result, const SpliceText& text)
{
    if (!text.fits)
        return 0;
    code.RBOp(Op::SpliceFunction, text.Words(), 1 - text.values);
    code.RBOp(static_cast<uint16_t>(token << 8 | result << kSpliceResultShift | text.values));
    text.EmitWords(code);
    return result;
}

// The letters of a name that stands alone from `p` to `end`, or an empty view.
std::string_view LoneName(Text p, Text end)
{
    p = SkipSpaces(p);
    if (!IsSymbolReference(*p) || SkipSpaces(p + SymbolReferenceSize(*p)) != end)
        return {};
    return SymSpelling(p);
}

// --- functions -----------------------------------------------------------------------------------------------------

constexpr uint8_t kTokenRnd = GetTokenValue("Rnd");
constexpr uint8_t kTokenRndOf = GetTokenValue("Rnd(");
constexpr uint8_t kTokenVal = GetTokenValue("Val(");

// RND and RND(anything): its handler never looks at the argument, so neither does compiled code. A second evaluation
// would draw another number, so the statement gets no SHADOW check.
int Random(RBStmtComp& code, Text& p)
{
    if (*p == kTokenRndOf) {
        const Text close = ClosingBracket(p);
        if (!close)
            return 0;
        p = close;
    }
    ++p;
    code.Constant(kTypeFloat, 0);
    code.RBOp(Op::Function, static_cast<int>(Function::Rnd));
    code.calls = true;
    return kTypeFloat;
}

// CHOICE(condition, a, b): only the value chosen is worked out, as in text. Both must have the same type, which is
// then known here.
int Choice(RBStmtComp& code, Text& p)
{
    ++p;
    const int condition = RBEvaluate(code, p);
    if (!condition || *p++ != ',')
        return 0;
    const int to_second = JumpIfFalse(code, condition);
    const int first = RBEvaluateS(code, p);
    if (!first || *p++ != ',')
        return 0;
    const int to_end = code.RBJump(Op::Jump);
    code.RBLand(to_second);
    --code.depth; // only one of the two values is ever on the stack
    const int second = RBEvaluateS(code, p);
    if (second != first || *p++ != ')')
        return 0;
    code.RBLand(to_end);
    // What was emitted last belongs to one branch only, so nothing after may take it into its own operation.
    code.last_constant = -1;
    code.last_operation = -1;
    return first;
}

// VAL(string) as the whole value of an assignment: what its text holds, converted to the target's type as the
// assignment would convert it. Anywhere else its type is known only when it runs.
int Val(RBStmtComp& code, Text& p)
{
    if (p != code.assigned.value || !(code.assigned.type & kTypeNumber))
        return 0;
    Text q = p + 1;
    if (RBEvaluateS(code, q) != kTypeString || *q != ')')
        return 0;
    const Text after = SkipSpaces(q + 1);
    if (code.assigned.until_else ? *after != tokenELSE : !AtStatementEnd(after))
        return 0;
    p = q + 1;
    SpliceText text;
    text.Placeholder(kTypeString);
    return SpliceFunction(code, kTokenVal, code.assigned.type, text);
}

// The KX values that the tokeniser turns into ~( and a letter, and that are integers: KX.HRES, KX.VRES, KX.I2C,
// KX.FONTHEIGHT, KX.FONTWIDTH, KX.PS2, KX.HPOS, KX.VPOS, KX.ONEWIRE, KX.ERRNO, KX.WATCHDOG, KX.FLAGS, KX.DISPLAY,
// KX.WIDTH, KX.HEIGHT and KX.ERRLINE.
int SystemValue(RBStmtComp& code, Text& p)
{
    constexpr std::string_view kIntegerLetters = "ABDEFGHIJKMSTUVY";
    const uint8_t letter = p[1];
    if (kIntegerLetters.find(static_cast<char>(letter)) == std::string_view::npos || p[2] != ')')
        return 0;
    const uint8_t token = *p;
    p += 3;
    SpliceText text;
    text.Copy({reinterpret_cast<const char*>(&letter), 1});
    return SpliceFunction(code, token, kTypeInteger, text);
}

// MATH(RAND) draws a number, so it is never worked out twice.
int MathRandom(RBStmtComp& code, Text& p)
{
    const Text after = checkstring(p + 1, "RAND");
    if (!after || *after != ')')
        return 0;
    const uint8_t token = *p;
    p = after + 1;
    SpliceText text;
    text.Copy("RAND");
    code.calls = true;
    return SpliceFunction(code, token, kTypeFloat, text);
}

// The KX.INFO keywords whose handlers always give one type, in the order they are tried.
struct InfoKeyword {
    const char* keyword;
    int type;
};
constexpr InfoKeyword kInfoKeywords[] = {
    {"FONTWIDTH", kTypeInteger},     {"FONTHEIGHT", kTypeInteger}, {"FONT", kTypeInteger},
    {"FCOLOUR", kTypeInteger},       {"FCOLOR", kTypeInteger},     {"BCOLOUR", kTypeInteger},
    {"BCOLOR", kTypeInteger},        {"HEAP", kTypeInteger},       {"HPOS", kTypeInteger},
    {"VPOS", kTypeInteger},          {"WRITEBUFF", kTypeInteger},  {"STACK", kTypeInteger},
    {"FLASH ADDRESS", kTypeInteger}, {"FILESIZE", kTypeInteger},   {"PINNO", kTypeInteger},
    {"DISK SIZE", kTypeInteger},     {"FREE SPACE", kTypeInteger}, {"ERRNO", kTypeInteger},
    {"UPTIME", kTypeFloat},          {"PATH", kTypeString},        {"SOUND", kTypeString},
    {"CPUSPEED", kTypeString},       {"ERRMSG", kTypeString},      {"SYSTEM I2C", kTypeString},
    {"LCDPANEL", kTypeString},       {"PS2", kTypeInteger},        {"MAX CONNECTIONS", kTypeInteger},
    {"TCPIP STATUS", kTypeInteger},  {"IP ADDRESS", kTypeString},
};
constexpr int kLongestInfoText = 126;

// KX.INFO(keyword) with a plain argument: its handler gets the text with the names spelled out, as the evaluator
// gives it. What it reports may change between two evaluations, so there is no SHADOW check.
int Info(RBStmtComp& code, Text& p)
{
    const Text open = p + 1;
    const Text close = ClosingBracket(p);
    if (!close || *open == ' ')
        return 0;
    for (Text q = open; q < close; ++q) {
        if (*q == '(' || *q == ',' || IsToken(*q))
            return 0;
    }
    std::array<uint8_t, kLongestInfoText + 1> expanded{};
    const int length = SymExpand(expanded.data(), open, static_cast<int>(close - open), kLongestInfoText);
    if (length < 0)
        return 0;
    const auto* keyword = std::ranges::find_if(
        kInfoKeywords, [&](const InfoKeyword& row) { return checkstring(expanded.data(), row.keyword) != nullptr; });
    if (keyword == std::end(kInfoKeywords))
        return 0;
    const uint8_t token = *p;
    p = close + 1;
    SpliceText text;
    text.Copy({reinterpret_cast<const char*>(expanded.data()), static_cast<size_t>(length)});
    code.calls = true;
    return SpliceFunction(code, token, keyword->type, text);
}

// PEEK(form address), the forms that read memory, and PEEK(VAR name, offset).
int Peek(RBStmtComp& code, Text& p)
{
    constexpr InfoKeyword kForms[] = {{"INT8", kTypeInteger},    {"WORD", kTypeInteger}, {"SHORT", kTypeInteger},
                                      {"INTEGER", kTypeInteger}, {"FLOAT", kTypeFloat},  {"VAR", kTypeInteger}};
    const Text start = p;
    const InfoKeyword* form = nullptr;
    Text q = nullptr;
    for (const InfoKeyword& row : kForms) {
        if ((q = checkstring(p + 1, row.keyword))) {
            form = &row;
            break;
        }
    }
    if (!form)
        return 0;
    SpliceText text;
    text.Copy(form->keyword);
    text.Copy(" ");
    if (form->keyword == std::string_view("VAR")) {
        // The variable by its name, which the handler looks up; "()" names a whole array.
        if (!IsSymbolReference(*q))
            return 0;
        text.Copy(SymSpelling(q));
        q += SymbolReferenceSize(*q);
        if (IsTypeSuffix(*q))
            text.Copy({reinterpret_cast<const char*>(q++), 1});
        if (q[0] == '(' && q[1] == ')') {
            text.Copy("()");
            q += 2;
        }
        q = SkipSpaces(q);
        if (*q++ != ',')
            return 0;
        text.Copy(",");
    }
    const int type = RBEvaluate(code, q);
    if (!type || *q != ')')
        return 0;
    text.Placeholder(type);
    p = q + 1;
    return SpliceFunction(code, *start, form->type, text);
}

constexpr uint8_t kTokenRgb = GetTokenValue("RGB(");

// RGB(red, green, blue), or RGB(name), the name read as text.
int Rgb(RBStmtComp& code, Text& p)
{
    const Text close = ClosingBracket(p);
    const std::string_view name = close ? LoneName(p + 1, close) : std::string_view();
    if (name.empty())
        return RBFnSplice(code, p, {kTokenRgb, kTypeInteger, 3, 3, false});
    p = close + 1;
    SpliceText text;
    text.Copy(name);
    return SpliceFunction(code, kTokenRgb, kTypeInteger, text);
}

// Functions without arguments: TIMER, DATE$, INKEY$ and the others, whose values change as the program runs.
int BareFunction(RBStmtComp& code, Text& p)
{
    const int result = TokenRow(*p).type & (kTypeNumber | kTypeString);
    if (result != kTypeFloat && result != kTypeInteger && result != kTypeString)
        return 0;
    code.calls = true;
    return SpliceFunction(code, *p++, result, SpliceText{});
}

// Functions called with their arguments worked out, as those of RBFnSplice; KEYDOWN reads the keyboard each time.
struct SplicedBuiltin {
    SplicedFunction function;
    bool effects;
};
constexpr SplicedBuiltin kSplicedBuiltins[] = {
    {{GetTokenValue("Trim$("), kTypeString, 1, 2, false}, false},
    {{GetTokenValue("base$("), kTypeString, 2, 3, false}, false},
    {{GetTokenValue("Pixel("), kTypeInteger, 2, 2, false}, false},
    {{GetTokenValue("KeyDown("), kTypeInteger, 1, 1, false}, true},
    {{TokenIfPresent("Map("), kTypeInteger, 1, 1, false}, false},
};

struct BuiltinRule {
    uint8_t token;
    int (*compile)(RBStmtComp& code, Text& p);
};
constexpr BuiltinRule kBuiltinRules[] = {
    {kTokenRnd, Random},
    {kTokenRndOf, Random},
    {GetTokenValue("Choice("), Choice},
    {kTokenVal, Val},
    {GetTokenValue("~("), SystemValue},
    {GetTokenValue("Math("), MathRandom},
    {GetTokenValue("KX.Info("), Info},
    {GetTokenValue("Peek("), Peek},
    {kTokenRgb, Rgb},
};

} // namespace

// The built-in function at `p`: the type of what its code leaves on the stack, or 0 where the text must call it.
int BuiltinOperand(RBStmtComp& code, Text& p)
{
    const uint8_t c = *p;
    if (!IsToken(c))
        return 0;
    if (const auto* rule = std::ranges::find(kBuiltinRules, c, &BuiltinRule::token); rule != std::end(kBuiltinRules))
        return rule->compile(code, p);
    if (const auto* spliced =
            std::ranges::find(kSplicedBuiltins, c, [](const auto& row) { return row.function.token; });
        spliced != std::end(kSplicedBuiltins)) {
        code.calls |= spliced->effects;
        return RBFnSplice(code, p, spliced->function);
    }
    return TokenRow(c).type & kRowBareFunction ? BareFunction(code, p) : 0;
}

// --- statements ----------------------------------------------------------------------------------------------------

// INC s$, t$: t$ appended, with "String too long" past the longest that s$ may hold, as in text. INC s$ alone is an
// error that the text reports.
bool CompileAppend(RBStmtComp& code, Text p)
{
    const Binding target = RBBindK(code, p, true, false, true);
    p = SkipSpaces(p);
    if (target.type != kTypeString || *p++ != ',')
        return false;
    if (CheckedExpression(code, p, Op::ShadowValue) != kTypeString || !AtStatementEnd(SkipSpaces(p)))
        return false;
    code.RBOp(Op::AppendString, target.index, -1);
    code.RBOp(Op::End);
    return true;
}

namespace {

// The forms of BLIT: the ones left to the text, those of its arguments that name a picture or buffer and are
// copied as text, and whether the first may carry a "#".
struct BlitForm {
    const char* keyword;
    bool compiled;
    uint8_t named; // a bit for each argument from the first
    bool channel;
};
constexpr BlitForm kBlitForms[] = {
    {"COMPRESSED", false, 0, false}, {"MEMORY332", false, 0, false},     {"LOADBMP", false, 0, false},
    {"LOAD", false, 0, false},       {"MERGE", false, 0, false},         {"RESIZE", false, 0, false},
    {"FLASH", true, 0b10, false},    {"FRAMEBUFFER", true, 0b11, false}, {"READ", true, 0, true},
    {"WRITE", true, 0, true},        {"CLOSE", true, 0, true},
};

// A frame or surface as BLIT names it: a name alone, or 2.
std::string_view SurfaceAt(Text p, Text end)
{
    p = SkipSpaces(p);
    if (*p == '2' && SkipSpaces(p + 1) == end)
        return "2";
    return LoneName(p, end);
}

} // namespace

// BLIT [form] arguments and BLIT MEMORY arguments: each numeric argument worked out and replaced by a placeholder in
// the text that the handler then reads.
bool CompileBlit(RBStmtComp& code, int command, Text p)
{
    BlitForm form{"", true, 0, false};
    SpliceText text;
    if (command == cmdBLIT) {
        for (const BlitForm& candidate : kBlitForms) {
            if (const Text after = checkstring(p, candidate.keyword)) {
                form = candidate;
                p = after;
                text.Copy(form.keyword);
                text.Copy(" ");
                break;
            }
        }
    }
    if (!form.compiled)
        return false;
    for (int argument = 0;; ++argument) {
        p = SkipSpaces(p);
        Text end = ArgumentEnd(p);
        if (!end)
            end = StatementEnd(p);
        if (argument == 0 && form.channel && *p == '#') {
            text.Copy("#");
            p = SkipSpaces(p + 1);
        }
        if (argument < 8 && (form.named >> argument & 1)) {
            const std::string_view name = SurfaceAt(p, end);
            if (name.empty())
                return false;
            text.Copy(name);
            p = end;
        } else if (p != end && !AtStatementEnd(p)) {
            const int type = RBEvaluate(code, p);
            if (!type || p != end)
                return false;
            text.Placeholder(type);
        }
        if (*p != ',')
            break;
        text.Copy(",");
        ++p;
    }
    if (!AtStatementEnd(p) || !text.fits)
        return false;
    code.RBOp(Op::SpliceCommand, text.Words(), -text.values);
    code.RBOp(static_cast<uint16_t>(text.values));
    text.EmitWords(code);
    code.RBOp(Op::End);
    return true;
}

// CONTINUE FOR goes on at the NEXT of the innermost loop, as its handler does; without a loop the handler reports it.
bool CompileContinue(RBStmtComp& code, Text arguments)
{
    if (*arguments != tokenFOR || !AtStatementEnd(SkipSpaces(arguments + 1)))
        return false;
    code.RBOp(Op::ContinueFor);
    return true;
}

// A condition that the code of this statement works out from the text of another, that of an ELSEIF or of the DO
// that a LOOP closes. Under SHADOW the text there must give the same truth.
int ConditionElsewhere(RBStmtComp& code, Text& p)
{
    const Text text = SkipSpaces(p);
    const int type = RBEvaluateS(code, p);
    if (type && Shadowing() && !code.calls) {
        code.RBOp(Op::ShadowCondAt);
        code.RBOp(static_cast<uint16_t>(type));
        code.RBKey(KeyOf(text));
    }
    return type;
}

} // namespace fw::stream
