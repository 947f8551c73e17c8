/*
 * Rewrites alternative spellings inside the caller's own buffer, one table after another. The
 * first replacement that does not fit stops the work and returns false, and the rewrites made
 * before it stay in the line.
 */
#include "firmware/interpreter/source_aliases.h"

#include "common/text/ascii.h"
#include "firmware/interpreter/text.h"
#include "firmware/interpreter/tokeniser.h"
#include "firmware/interpreter/word_replace.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace fw {

namespace {

constexpr SourceAlias kWordAliases[] = {
    {"KX.INFO$", "KX.INFO"},
    {"SPRITE MEMORY", "BLIT MEMORY"},
    {"PEEK(BYTE", "PEEK(INT8"},
};

constexpr SourceAlias kOperatorAliases[] = {{"=>", ">="}, {"=<", "<="}};

constexpr SourceAlias kPresetNames[] = {
    {"JOY*BRICK", "JOYBRICK"},         {"GLASSBOARD-3.5", "GLASSBOARD3.5"}, {"GLASSBOARD-2.8", "GLASSBOARD2.8"},
    {"Roundel-1.28", "ROUNDEL1.28"},   {"STRIPE-L-0.96", "STRIPEL0.96"},    {"Stickling", "STICKLING"},
    {"ARCADIA 4-PWM", "ARCADIA 4PWM"}, {"ORCHARD USB", "ORCHARDUSB"},
};

bool ReplaceAll(char* line, std::span<const SourceAlias> aliases, int flags, int limit)
{
    return std::ranges::all_of(aliases, [&](const SourceAlias& alias) {
        return STR_REPLACE(line, alias.written, alias.stored, flags, limit);
    });
}

bool ReplaceSystemNames(char* line, int limit)
{
    if (!common::ContainsIgnoringCase(line, "KX."))
        return true;
    // The letter is the name's position in `overlaid_functions`: the first becomes ~(A), the third
    // ~(C). Reordering that table changes what each name is stored as.
    char call[] = "~(A)";
    for (const char* name : overlaid_functions) {
        if (!STR_REPLACE(line, name, call, kReplaceWholeWord, limit))
            return false;
        ++call[2];
    }
    return true;
}

} // namespace

// The tokeniser supplies the closing quote.
bool QuoteHelpTopic(char* line, int limit)
{
    // The trailing space keeps a longer word such as HELPER from matching.
    constexpr std::string_view kHelp = "HELP ";
    char* const start = SkipSpaces(line);
    if (!common::StartsWithIgnoringCase(start, kHelp))
        return true;
    char* const topic = SkipSpaces(start + kHelp.size());
    if (*topic == '"' || *topic == 0)
        return true;
    // The quote adds one character, so a line already `limit` long is refused before anything
    // moves.
    if (std::strlen(line) >= static_cast<size_t>(limit))
        return false;
    // The ranges overlap, and the extra byte carries the terminating zero: HELP PRINT becomes HELP
    // "PRINT.
    std::memmove(topic + 1, topic, std::strlen(topic) + 1);
    *topic = '"';
    return true;
}

bool ReplaceAliases(char* line, int limit)
{
    // A function's stored form brings its own first argument, so HEX$(N) becomes BASE$(16,N).
    return ReplaceSystemNames(line, limit) && ReplaceAll(line, kWordAliases, kReplaceWholeWord, limit) &&
           ReplaceAll(line, kOperatorAliases, kReplaceAnywhere, limit) &&
           ReplaceAll(line, kFunctionAliases, kReplacePrefix, limit);
}

bool ReplacePresetNames(char* arguments, int limit)
{
    return ReplaceAll(arguments, kPresetNames, kReplaceWholeWord, limit);
}

} // namespace fw
