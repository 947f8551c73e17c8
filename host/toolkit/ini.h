// The INI form of the settings and project files. Names match without regard to case, and everything keeps the
// order in which it was first set.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ui {

class IniFile {
public:
    // Real settings and project files hold a few kilobytes; one larger than this is damaged or not one of ours, and
    // is refused rather than read.
    static constexpr uintmax_t kLargestFile = 4 << 20;

    // Never fails: lines that make no sense are skipped. Takes time in proportion to the text.
    static IniFile Parse(std::string_view bytes);

    // Nothing when there is no such file or it cannot be read; then, or when the file is larger than kLargestFile,
    // `refusal` says why in a sentence for the user (empty for a missing file).
    static std::optional<IniFile> Read(const std::filesystem::path& path, std::string& refusal);

    // UTF-8 with a byte-order mark and CR LF line ends.
    std::string Format() const;

    std::optional<std::string> Find(std::string_view group, std::string_view key) const;

    // A value is one line: line ends in it become blanks.
    void Set(std::string_view group, std::string_view key, std::string_view value);
    void AddGroup(std::string_view group) { GroupNamed(group); }

private:
    // Positions by the name in upper case, so that a name is found in one step however many there are.
    using Index = std::unordered_map<std::string, size_t>;

    struct Entry {
        std::string key;
        std::string value;
    };
    struct Group {
        std::string name;
        std::vector<Entry> entries;
        Index index;
    };

    Group& GroupNamed(std::string_view name);

    std::vector<Group> groups_;
    Index index_;
};

} // namespace ui
