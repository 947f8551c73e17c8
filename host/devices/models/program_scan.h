// Regular expressions over a program's text, for what the host must know of a program before it runs.
#pragma once

#include <algorithm>
#include <regex>
#include <string_view>

namespace host {

// The standard library's matcher recurses once for every character that a repetition takes, so the text is searched a
// line at a time, and a line longer than any board takes is passed over rather than allowed to exhaust the stack.
inline constexpr size_t kLongestScannedLine = 1024;

using ProgramMatch = std::match_results<std::string_view::const_iterator>;

// Calls `found` with each match, line by line, until it returns false.
template <class Found>
void ForEachProgramMatch(std::string_view program, const std::regex& pattern, Found found)
{
    using Matches = std::regex_iterator<std::string_view::const_iterator>;
    for (size_t start = 0; start <= program.size();) {
        const size_t end = std::min(program.find('\n', start), program.size());
        const std::string_view line = program.substr(start, end - start);
        start = end + 1;
        if (line.size() > kLongestScannedLine)
            continue;
        for (Matches match(line.begin(), line.end(), pattern); match != Matches(); ++match) {
            if (!found(*match))
                return;
        }
    }
}

// Whether any line of the program holds a match.
inline bool ProgramMatches(std::string_view program, const std::regex& pattern)
{
    bool matched = false;
    ForEachProgramMatch(program, pattern, [&](const ProgramMatch&) { return !(matched = true); });
    return matched;
}

} // namespace host
