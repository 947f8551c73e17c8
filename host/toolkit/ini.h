// The INI form of the settings and project files. Names match without regard to case, and everything keeps the
// order in which it was first set.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class IniFile {
public:
    // Never fails: lines that make no sense are skipped.
    static IniFile Parse(std::string_view bytes);

    // UTF-8 with a byte-order mark and CR LF line ends.
    std::string Format() const;

    std::optional<std::string> Find(std::string_view group, std::string_view key) const;

    // A value is one line: line ends in it become blanks.
    void Set(std::string_view group, std::string_view key, std::string_view value);
    void AddGroup(std::string_view group) { GroupNamed(group); }

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Group {
        std::string name;
        std::vector<Entry> entries;
    };

    Group& GroupNamed(std::string_view name);

    std::vector<Group> groups_;
};

} // namespace ui
