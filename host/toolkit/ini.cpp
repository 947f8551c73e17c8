#include "host/toolkit/ini.h"

#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "common/text/split.h"

namespace ui {
namespace {

template <class Range, class Name>
auto FindNamed(Range& range, std::string_view wanted, Name name)
{
    return std::ranges::find_if(range,
                                [&](const auto& item) { return common::EqualsIgnoringCase(item.*name, wanted); });
}

} // namespace

IniFile IniFile::Parse(std::string_view bytes)
{
    IniFile file;
    std::string group;
    for (const std::string& raw_line : common::SplitLines(common::DecodeTextFile(bytes))) {
        const std::string_view line = common::Trim(raw_line);
        const size_t equals = line.find('=');
        if (line.starts_with('[') && line.ends_with(']'))
            group = common::Trim(line.substr(1, line.size() - 2));
        else if (equals != std::string_view::npos && !line.starts_with(';'))
            file.Set(group, common::Trim(line.substr(0, equals)), common::Trim(line.substr(equals + 1)));
    }
    return file;
}

std::string IniFile::Format() const
{
    std::string text = "\xEF\xBB\xBF\r\n";
    for (const Group& group : groups_) {
        text += '[' + group.name + "]\r\n";
        for (const Entry& entry : group.entries)
            text += entry.key + " = " + entry.value + "\r\n";
    }
    return text;
}

std::optional<std::string> IniFile::Find(std::string_view group_name, std::string_view key) const
{
    const auto group = FindNamed(groups_, group_name, &Group::name);
    if (group == groups_.end())
        return std::nullopt;
    const auto entry = FindNamed(group->entries, key, &Entry::key);
    return entry == group->entries.end() ? std::nullopt : std::optional(entry->value);
}

void IniFile::Set(std::string_view group, std::string_view key, std::string_view value)
{
    std::vector<Entry>& entries = GroupNamed(group).entries;
    const auto found = FindNamed(entries, key, &Entry::key);
    Entry& entry = found != entries.end() ? *found : entries.emplace_back(Entry{std::string(key)});
    entry.value = common::WithLineEnds(value, " ");
}

IniFile::Group& IniFile::GroupNamed(std::string_view name)
{
    const auto found = FindNamed(groups_, name, &Group::name);
    return found != groups_.end() ? *found : groups_.emplace_back(Group{std::string(name)});
}

} // namespace ui
