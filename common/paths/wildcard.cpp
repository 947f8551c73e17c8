#include "common/paths/wildcard.h"

#include "common/text/ascii.h"

#include <algorithm>

namespace common {

// After a mismatch only the latest "*" has to take one character more: whatever an earlier one could still take,
// the latest can take as well. So no pattern costs more than its length times the name's.
bool MatchesWildcard(std::string_view pattern, std::string_view name, LetterCase letter_case)
{
    const auto same = [&](char a, char b) {
        return letter_case == LetterCase::Exact ? a == b : ToUpper(a) == ToUpper(b);
    };
    size_t in_pattern = 0;
    size_t in_name = 0;
    size_t after_star = pattern.npos;
    size_t star_end = 0;
    while (in_name < name.size()) {
        const bool more = in_pattern < pattern.size();
        if (more && pattern[in_pattern] == '*') {
            after_star = ++in_pattern;
            star_end = in_name;
        } else if (more && (pattern[in_pattern] == '?' || same(pattern[in_pattern], name[in_name]))) {
            ++in_pattern;
            ++in_name;
        } else if (after_star != pattern.npos) {
            in_pattern = after_star;
            in_name = ++star_end;
        } else {
            return false;
        }
    }
    return pattern.find_first_not_of('*', in_pattern) == pattern.npos;
}

bool MatchesFileName(std::string_view pattern, std::string_view name)
{
    if (MatchesWildcard(pattern, name))
        return true;
    const bool any_extension = pattern.ends_with(".*");
    return any_extension && name.find('.') == name.npos && MatchesWildcard(pattern.substr(0, pattern.size() - 2), name);
}

void SortFileNames(std::vector<std::string>& names)
{
    std::ranges::sort(names, [](const std::string& a, const std::string& b) {
        return LessIgnoringCase(a, b) || (!LessIgnoringCase(b, a) && a < b);
    });
}

} // namespace common
