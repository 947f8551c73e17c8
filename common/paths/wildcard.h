#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace common {

enum class LetterCase { Ignored, Exact };

// "?" stands for one character and "*" for any run, also an empty one; the whole name must match.
// Only ASCII letters have a case.
bool MatchesWildcard(std::string_view pattern, std::string_view name, LetterCase letter_case = LetterCase::Ignored);

// A drive's rules for file names: the case is ignored, "*.*" also matches a name without a dot, and "[" is an
// ordinary character. Only the name is matched, never a path.
bool MatchesFileName(std::string_view pattern, std::string_view name);

// A drive's listing order: by name, ignoring ASCII case; names that differ only in case keep byte order.
void SortFileNames(std::vector<std::string>& names);

constexpr bool HasWildcard(std::string_view name)
{
    return name.find_first_of("*?") != name.npos;
}

} // namespace common
