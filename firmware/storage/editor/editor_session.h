// Starting and leaving EDIT and EDIT FILE, and writing the text back.
#pragma once

#include "firmware/interpreter/frontend.h"
#include "firmware/interpreter/text.h"
#include "firmware/storage/files/file_table.h"

namespace fw {

// Where the next EDIT opens: a line of program memory (set by error reporting), or else a line number (set on
// leaving the editor), and the column: StartEditPoint, StartEditLine and StartEditChar, in interpreter/frontend.h.

// The file manager's requests of EDIT FILE: the position to open at, and whether it ended with F2.
extern bool fm_pending_edit_seek_valid;
extern int fm_pending_edit_seek_line, fm_pending_edit_seek_char;
extern bool fm_edit_wants_run;

// EDIT FILE of a name that is already a value: it is not evaluated, only checked as a file name.
void EditFileNamed(const char* name);

enum class EdLeave { Discard, Save, SaveAndRun };

// False when leaving is refused; the reason is shown and editing goes on. EDIT never comes back from a successful
// leave: it ends the command or starts the program.
bool EdLeaveEditor(EdLeave how);

// Opens a file on a free number, or gives 0 with the error recorded.
int EdOpen(const char* name, FileMode mode);

} // namespace fw
