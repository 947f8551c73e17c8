// The lines last typed in the command box, for its drop-down list and its Up and Down keys.
#pragma once

#include <string>

namespace host {

// A line that is not to be saved stays in the history only until the program ends.
void RememberCommand(const std::string& line, bool may_be_saved = true);

// Another program has been opened: the lines typed for the last one go.
void ClearCommandHistory();

} // namespace host
