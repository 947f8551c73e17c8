// Searching the editor's text.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host {

struct TextRange {
    int start = 0;
    int end = 0;

    bool IsEmpty() const { return end <= start; }
    bool Contains(int position) const { return position >= start && position <= end; }
    bool operator==(const TextRange&) const = default;
};

struct Search {
    std::string text;
    bool match_case = false;
    bool whole_words = false;
    bool skip_comments = false;
    bool skip_strings = false;

    // The match nearest to `from`; the search runs backwards when `to` lies before it.
    std::optional<TextRange> FindInRange(int from, int to) const;

    std::vector<TextRange> FindAll(TextRange range) const;
};

} // namespace host
