// The editor's pop-up menu, and the commands on it that edit lines: TODO notes and comment marks.
#pragma once

namespace host {

// After an edit the line that was right-clicked may have become another.
void ForgetContextMenuLine();

} // namespace host
