// What the file manager and the rest of the firmware tell each other when FM launches a program: the prompt loop
// starts FM again after it, and an error in it is shown in FM's status row and offered to the editor.
#pragma once

namespace fw {

extern bool fm_program_launched_from_fm; // a program started by FM is running
extern char fm_last_launched_bas[128];   // its full name, with the drive

extern bool fm_relaunch_status_valid; // the next FM shows this status first
extern char fm_relaunch_status[256];

// Where the launched program failed: the line from 1 and the column from 0.
extern bool fm_error_location_valid;
extern char fm_error_file[128];
extern int fm_error_line, fm_error_char;

// While set, an error is recorded but not printed.
extern bool fm_suppress_error_output;

} // namespace fw
