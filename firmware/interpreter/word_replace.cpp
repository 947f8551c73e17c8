/*
 * Substitutes one word for another in a C string, in a single pass from left to right. Both public
 * functions run Replace, which gathers replacements, protected stretches and single characters in
 * a local buffer and writes back only on success. Matching reads the untouched input, so inserted
 * text is never searched again.
 */
#include "firmware/interpreter/word_replace.h"

#include "common/text/ascii.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/text.h"

#include <algorithm>
#include <cstring>

namespace fw {

namespace {

constexpr int kLongestResult = 1023;

// The length of the occurrence of `find` at `p`, or 0.
size_t MatchLength(const char* text, const char* p, std::string_view find, int flags)
{
    if (common::ToUpper(*p) != common::ToUpper(find[0]))
        return 0;
    // The start of the text counts as a word boundary, and p[-1] is not read there.
    if (!(flags & kReplaceAnyBefore) && p > text && IsNameChar(p[-1]))
        return 0;

    // With the flag, "TAB(" also matches "TAB  (": the bracket is split off and the spaces
    // skipped, and the returned length of 6 covers them, so they are replaced too.
    const bool spaced = (flags & kReplaceSpacedBracket) && find.ends_with('(');
    const std::string_view word = find.substr(0, find.size() - spaced);
    if (!common::StartsWithIgnoringCase(p, word))
        return 0;
    const char* end = p + word.size();
    if (spaced) {
        end = SkipSpaces(end);
        if (*end++ != '(')
            return 0;
    }
    return !(flags & kReplaceAnyAfter) && IsNameEnd(*end) ? 0 : end - p;
}

// How much of the source text at `p` is a literal or a comment.
size_t ProtectedLength(const char* p)
{
    if (*p == '"')
        return SkipStringLiteral(AsText(p)) - AsText(p);
    return *p == kCommentMark ? std::strlen(p) : 0;
}

bool Replace(char* text, std::string_view find, std::string_view replacement, int flags, int limit, bool is_source)
{
    if (find.empty())
        return true;
    char result[kLongestResult];
    const size_t room = std::clamp(limit, 0, kLongestResult);
    size_t length = 0;
    bool changed = false;
    for (const char* p = text; *p;) {
        const size_t kept = is_source ? ProtectedLength(p) : 0;
        const size_t matched = kept ? 0 : MatchLength(text, p, find, flags);
        const std::string_view piece = matched ? replacement : std::string_view(p, std::max<size_t>(kept, 1));
        // Checked before the copy, so `result` cannot overflow; text already longer than `room`
        // fails even without a match.
        if (length + piece.size() > room)
            return false;
        length = std::ranges::copy(piece, result + length).out - result;
        p += matched ? matched : piece.size();
        changed |= matched != 0;
    }
    if (changed) {
        std::memcpy(text, result, length);
        text[length] = 0;
    }
    return true;
}

} // namespace

bool str_replace(char* text, std::string_view find, std::string_view replacement, int flags, int limit)
{
    return Replace(text, find, replacement, flags, limit, false);
}

bool STR_REPLACE(char* line, std::string_view find, std::string_view replacement, int flags, int limit)
{
    // A REM line succeeds at once, without a length check.
    return checkstring(AsText(line), "REM") || Replace(line, find, replacement, flags, limit, true);
}

} // namespace fw
