// Regular expressions, for INSTR, LINSTR and STRUCT(FIND).
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

struct PatternMatch {
    int64_t position = 0; // in the whole text, from 1; 0 for no match
    int64_t length = 0;
};

// How a pattern is read: as the board's INSTR and LINSTR read it, with "{,n}" for "at most n", or as PCRE writes it.
enum class PatternDialect { Board, Pcre };

// Searches the part of the text that begins at `start` (from 1), so "^" anchors there. A bad pattern raises an error.
PatternMatch RegexSearch(std::u16string_view text, std::u16string_view pattern, int64_t start,
                         PatternDialect dialect = PatternDialect::Board);

} // namespace host
