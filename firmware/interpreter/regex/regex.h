// The small regular-expression engine behind INSTR, LINSTR and STRUCT(FIND. It allocates nothing.
//
// It is deliberately not the common dialect, and programs rely on that:
//  - "|" looks only one element ahead, and the alternative is tried where the first choice failed;
//  - "?" prefers to skip its element when the rest can match without it;
//  - an invalid pattern is no error: it never matches;
//  - a compiled pattern may take 180 bytes, counting 6 for each element and the text of each class.
//    Whatever does not fit is ignored.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace fw {

struct RegexNode {
    enum class Kind : std::uint8_t {
        End,
        Any,
        Begin,
        Finish,
        Char,
        Class,
        NegatedClass,
        Shorthand, // \d \D \w \W \s \S, the letter in `value`
        Boundary,
        NoBoundary,
        Branch,
        Group, // `value` nodes lie between it and its GroupEnd
        GroupEnd,
        Optional,
        Times,
        Repeat, // from `min` to `max` times: * + {n,} {,m} {n,m}
    };

    Kind kind = Kind::End;
    std::uint8_t value = 0;
    int min = 0;
    int max = 0;
    std::string_view members{}; // of a class: points into the pattern
};

// Valid as long as the pattern text is.
using CompiledRegex = std::array<RegexNode, 30>;

std::optional<CompiledRegex> re_compile(std::string_view pattern);

// Both return the offset of the first match or -1, and its length in `length` (0 without a match).
// A zero byte ends the pattern and the text. The break key is polled.
int re_matchp(const CompiledRegex& compiled, std::string_view text, int* length);
int re_match(std::string_view pattern, std::string_view text, int* length);

} // namespace fw
