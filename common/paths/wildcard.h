#pragma once

#include <string_view>

namespace common {

enum class LetterCase { Ignored, Exact };

// "?" stands for one character and "*" for any run, also an empty one; the whole name must match.
// Only ASCII letters have a case.
bool MatchesWildcard(std::string_view pattern, std::string_view name, LetterCase letter_case = LetterCase::Ignored);

constexpr bool HasWildcard(std::string_view name)
{
    return name.find_first_of("*?") != name.npos;
}

} // namespace common
