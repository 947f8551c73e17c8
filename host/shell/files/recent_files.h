// File > Recent.
#pragma once

#include <string>
#include <vector>

namespace host {

inline constexpr size_t kMaxRecentFiles = 10;

// Newest first.
inline std::vector<std::string> g_RecentFiles;

void AddRecentFile(const std::string& path);

} // namespace host
