/*
 * Runs a PCRE2 search over 16-bit text and turns its result into a position counted from 1. Each
 * call compiles its pattern anew, after the board dialect has had its shorthand rewritten, and
 * frees it on return. A failed search and a plain miss both give an empty PatternMatch, so a
 * caller tells them apart by the raised error.
 */
#include "host/interpreter/functions/patterns.h"

#include "common/text/encoding.h"
#include "host/interpreter/core/errors.h"

// Must come before the include: it makes the unsuffixed pcre2 names stand for the 16-bit library.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <memory>

namespace host {
namespace {

// Strings hold any units, so a lone surrogate in the text must be no error.
constexpr uint32_t kCompileOptions = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;

PCRE2_SPTR Units(std::u16string_view text)
{
    // An empty view may hold a null pointer, so a literal stands in for it.
    return reinterpret_cast<PCRE2_SPTR>(text.empty() ? u"" : text.data());
}

void ReportPatternError(int code, PatternDialect dialect)
{
    char16_t message[256] = {};
    pcre2_get_error_message(code, reinterpret_cast<PCRE2_UCHAR*>(message), std::size(message));
    SetInterpreterError((dialect == PatternDialect::Pcre ? "Bad regex pattern: " : "Bad regular expression: ") +
                        common::ToUtf8(message));
}

// The board reads "{,n}" as "at most n".
std::u16string WithLowerBounds(std::u16string_view pattern)
{
    // "a{,3}" becomes "a{0,3}"; a brace that is not followed by a comma is copied as it is.
    std::u16string completed;
    completed.reserve(pattern.size());
    for (size_t at = 0; at < pattern.size(); ++at) {
        completed += pattern[at];
        if (pattern[at] == u'{' && at + 1 < pattern.size() && pattern[at + 1] == u',')
            completed += u'0';
    }
    return completed;
}

} // namespace

PatternMatch RegexSearch(std::u16string_view text, std::u16string_view pattern, int64_t start, PatternDialect dialect)
{
    const std::u16string source = dialect == PatternDialect::Board ? WithLowerBounds(pattern) : std::u16string(pattern);
    int error = 0;
    PCRE2_SIZE error_offset = 0;
    const std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code(
        pcre2_compile(Units(source), source.size(), kCompileOptions, &error, &error_offset, nullptr), pcre2_code_free);
    // The pattern is compiled before `start` is checked, so a bad one raises its error even when
    // there is nothing to search.
    if (!code) {
        ReportPatternError(error, dialect);
        return {};
    }
    if (start < 1 || start > std::ssize(text))
        return {};

    // Cutting the text, instead of passing an offset to the match, also hides the earlier
    // characters from lookbehind.
    text.remove_prefix(start - 1);
    // One pair of offsets is enough for the whole match. A pattern with groups then makes
    // pcre2_match return 0, which is still a match, so only negative outcomes count as failures
    // below.
    const std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(pcre2_match_data_create(1, nullptr),
                                                                                    pcre2_match_data_free);
    const int outcome = pcre2_match(code.get(), Units(text), text.size(), 0, 0, match.get(), nullptr);
    if (outcome < 0) {
        if (outcome != PCRE2_ERROR_NOMATCH)
            ReportPatternError(outcome, dialect);
        return {};
    }
    // The offsets count from the cut: searching "xxab" for "b" from 3 finds offset 1 in "ab",
    // which is position 3 + 1 = 4.
    const PCRE2_SIZE* bounds = pcre2_get_ovector_pointer(match.get());
    return {start + static_cast<int64_t>(bounds[0]), static_cast<int64_t>(bounds[1] - bounds[0])};
}

} // namespace host
