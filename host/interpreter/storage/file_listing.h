// What a folder of a drive holds, as FILES and DIR$ show it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct FolderEntry {
    std::string name;
    bool is_folder = false;
    uint64_t size = 0;
};

// The entries whose names match the pattern, in name order ignoring case. The pattern is matched against names
// only, never as a path, so one that holds a "/" matches nothing. Links are listed as what they point at.
std::vector<FolderEntry> ListMatchingEntries(const std::string& folder, std::string_view pattern);

} // namespace host
