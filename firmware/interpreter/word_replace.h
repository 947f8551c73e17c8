// Replacing words in a line of source text, ignoring case, for the tokeniser's aliases and for LIST, which undoes them.
#pragma once

#include <string_view>

namespace fw {

// By default only whole words are replaced.
inline constexpr int kReplaceWholeWord = 0;
inline constexpr int kReplaceAnyBefore = 1;     // a name character may stand before the match
inline constexpr int kReplaceAnyAfter = 2;      // a name character or a suffix may stand behind it
inline constexpr int kReplaceSpacedBracket = 4; // spaces may stand before the "(" that ends the word
inline constexpr int kReplaceAnywhere = kReplaceAnyBefore | kReplaceAnyAfter;
inline constexpr int kReplacePrefix = kReplaceAnyAfter | kReplaceSpacedBracket;

// Both work on a C string with room for `limit` characters (at most 1023) and its terminator. When the result would be
// longer they leave it unchanged and return false.
bool str_replace(char* text, std::string_view find, std::string_view replacement, int flags, int limit = 255);

// Leaves string literals, a ' comment and a line that begins with REM alone.
bool STR_REPLACE(char* line, std::string_view find, std::string_view replacement, int flags, int limit = 255);

} // namespace fw
