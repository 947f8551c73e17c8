#include "host/toolkit/ini.h"

#include "common/text/ascii.h"
#include "common/text/byte_count.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "platform/files.h"

namespace ui {
namespace {

std::string Folded(std::string_view name)
{
    std::string folded(name);
    std::ranges::transform(folded, folded.begin(), common::ToUpper<char>);
    return folded;
}

template <class Items>
auto* FindIn(Items& items, const std::unordered_map<std::string, size_t>& index, std::string_view name)
{
    const auto found = index.find(Folded(name));
    return found == index.end() ? nullptr : &items[found->second];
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

std::optional<IniFile> IniFile::Read(const std::filesystem::path& path, std::string& refusal)
{
    refusal.clear();
    std::error_code failure;
    const uintmax_t size = std::filesystem::file_size(path, failure);
    if (failure)
        return std::nullopt;
    if (size > kLargestFile) {
        refusal = path.string() + " is " + common::FormatFileSize(size) + ", more than a settings or project file ever holds (" +
                  common::FormatFileSize(kLargestFile) + "), so it was not read.";
        return std::nullopt;
    }
    const std::optional<std::string> bytes = platform::ReadFile(path);
    if (!bytes) {
        refusal = path.string() + " cannot be read.";
        return std::nullopt;
    }
    return Parse(*bytes);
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
    const Group* group = FindIn(groups_, index_, group_name);
    const Entry* entry = group ? FindIn(group->entries, group->index, key) : nullptr;
    return entry ? std::optional(entry->value) : std::nullopt;
}

void IniFile::Set(std::string_view group_name, std::string_view key, std::string_view value)
{
    Group& group = GroupNamed(group_name);
    const auto [place, is_new] = group.index.try_emplace(Folded(key), group.entries.size());
    if (is_new)
        group.entries.push_back(Entry{std::string(key)});
    group.entries[place->second].value = common::WithLineEnds(value, " ");
}

IniFile::Group& IniFile::GroupNamed(std::string_view name)
{
    const auto [place, is_new] = index_.try_emplace(Folded(name), groups_.size());
    if (is_new)
        groups_.push_back(Group{std::string(name)});
    return groups_[place->second];
}

} // namespace ui
