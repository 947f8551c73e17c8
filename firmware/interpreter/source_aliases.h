// The spellings that are rewritten before a line is tokenised, so that several keywords can share one token. LIST
// turns them back.
#pragma once

#include <array>
#include <string_view>

namespace fw {

struct SourceAlias {
    std::string_view written;
    std::string_view stored;
};

// Functions that are forms of another. Spaces may stand before their bracket.
inline constexpr std::array<SourceAlias, 9> kFunctionAliases = {{
    {"BIN$(", "BASE$(2,"},
    {"OCT$(", "BASE$(8,"},
    {"HEX$(", "BASE$(16,"},
    {"LCASE$(", "SCHANGE$(L,"},
    {"UCASE$(", "SCHANGE$(U,"},
    {"MIN(", "TOPBOTTOM(I,"},
    {"MAX(", "TOPBOTTOM(A,"},
    {"LEFT$(", "SCHANGE$(E,"},
    {"RIGHT$(", "SCHANGE$(R,"},
}};

// Each works on a C string with room for `limit` characters, and returns false when the result would be longer.
bool QuoteHelpTopic(char* line, int limit);
bool ReplaceAliases(char* line, int limit);
bool ReplacePresetNames(char* arguments, int limit); // of OPTION and CONFIGURE, whose names hold operators

} // namespace fw
