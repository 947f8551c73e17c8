// The type survey of the statement compiler.
//
// What DIM, LOCAL, STATIC, CONST and the parameter lists of SUBs and FUNCTIONs declare a name without a suffix to be,
// so that the compiler can guess its type better than by the default. A name declared as two types is left to the
// default.

#include <array>
#include <utility>

#include "common/text/ascii.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/stream/compiler_parts.h"
#include "firmware/interpreter/symbols.h"

namespace fw::stream {
namespace {

// For each name, the type that its declarations give it, and whether a CONST declares it.
constexpr uint8_t kDeclaredConstant = 0x80;
constinit std::array<uint8_t, 2 * (kSymbolIdMask + 1)> survey = {};

uint8_t& SurveyOf(Text reference)
{
    return survey[SymbolId(reference) + (IsLibraryReference(*reference) ? kSymbolIdMask + 1 : 0)];
}

bool Surveyed(Text reference)
{
    return IsSymbolReference(*reference) && SymbolId(reference) <= kSymbolIdMask;
}

void RBTypeName(Text reference, int type)
{
    if (!Surveyed(reference) || !type)
        return;
    uint8_t& seen = SurveyOf(reference);
    const uint8_t known = seen & ~kDeclaredConstant;
    if (known == 0)
        seen |= static_cast<uint8_t>(type);
    else if (known != type)
        seen = (seen & kDeclaredConstant) | kMixedTypes;
}

// DIM, LOCAL or STATIC [AS] [type] name [(bounds)] [AS type] [= value], ...; `default_type` is the OPTION DEFAULT
// in force there.
void SurveyDeclarations(Text p, int default_type)
{
    p = SkipSpaces(p);
    if (*p == tokenAS)
        p = SkipSpaces(p + 1);
    const int list_type = RBTypeWord(p);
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
            type = RBTypeWord(q);
        }
        if (!suffixed)
            RBTypeName(name, type ? type : default_type);
        const Text end = BracketEnd(q, true);
        if (!end || *end != ',')
            return;
        p = end + 1;
    }
}

// The type of a constant whose value is a literal, which it takes: 0 for any other value.
int LiteralType(Text value)
{
    Text p = value;
    int type = kTypeInteger;
    if (*p == '"') {
        while (*++p && *p != '"') {
        }
        if (!*p)
            return 0;
        ++p;
        type = kTypeString;
    } else if (*p == '&') {
        while (IsNameChar(*++p)) {
        }
    } else {
        for (; common::IsDigit(*p) || *p == '.' || *p == 'E' || *p == 'e'; ++p) {
            if (*p != '.' && !common::IsDigit(*p)) {
                p += p[1] == '+' || p[1] == '-';
                type = kTypeFloat;
            } else if (*p == '.') {
                type = kTypeFloat;
            }
        }
    }
    p = SkipSpaces(p);
    return p != value && (*p == ',' || *p == 0 || *p == '\'') ? type : 0;
}

// CONST name = value, ...
void SurveyConstants(Text p)
{
    for (;;) {
        const Text name = SkipSpaces(p);
        if (!IsSymbolReference(*name))
            return;
        Text q = SkipName(name);
        const bool suffixed = IsTypeSuffix(*q);
        q = SkipSpaces(q + suffixed);
        if (*q != tokenEQUAL)
            return;
        q = SkipSpaces(q + 1);
        if (!suffixed)
            RBTypeName(name, LiteralType(q));
        if (Surveyed(name))
            SurveyOf(name) |= kDeclaredConstant;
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
                type = RBTypeWord(q);
            }
            RBTypeName(name, type ? type : default_type);
        }
        const Text end = BracketEnd(q, true);
        if (!end || *end != ',')
            return;
        p = SkipSpaces(end + 1);
    }
}

} // namespace

void ClearSurvey()
{
    survey.fill(0);
}

uint8_t SurveyedType(Text reference)
{
    return SurveyOf(reference) & ~kDeclaredConstant;
}

bool SurveyedConstant(Text reference)
{
    return Surveyed(reference) && (SurveyOf(reference) & kDeclaredConstant);
}

// INTEGER, FLOAT or STRING at `p`, which then moves behind it; else 0.
int RBTypeWord(Text& p)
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

void RBSurveyImage(Text image)
{
    int default_type = kTypeFloat;
    StatementWalker walker(image);
    while (walker.Next()) {
        const Text statement = walker.statement();
        const int command = commandtbl_at(statement);
        const Text arguments = SkipSpaces(statement + kCommandTokenSize);
        if (command == cmdDIM || command == cmdLOCAL || command == cmdSTATIC) {
            SurveyDeclarations(arguments, default_type);
        } else if (command == cmdCONST) {
            SurveyConstants(arguments);
        } else if (command == cmdSUB || command == cmdFUN) {
            SurveyParameters(statement, default_type);
        } else if (command == cmdOPTION) {
            if (Text p = checkstring(arguments, "DEFAULT"))
                default_type = RBTypeWord(p);
        }
    }
}

} // namespace fw::stream
