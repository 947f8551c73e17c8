// The Watch pane and the values shown when the mouse rests on a name in the code editor while a run is paused.
// Looking at a value never changes the program: the engine refuses what would, before anything is evaluated.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

inline std::vector<std::string> g_WatchList;

// The value, and "Number", "String" or empty as the type; a note in brackets when it was not worked out.
std::string EvaluateWatch(std::string_view expression, std::string& type);

void AddWatch(std::string_view expression);
void RefreshWatchValues();

// Until the next refresh, the watches show no values.
void ClearWatchValues();

void ShowHoverValueTip(int position);

} // namespace host
