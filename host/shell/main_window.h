// The main window: its bars, its title, and the panes that panes/ lays out.
#pragma once

#include <string_view>

namespace host {

void CreateMainWindow();

// The status bar's middle field, which repeats the Console's newest text.
void SetLastOutputText(std::string_view text);

} // namespace host
