// The life of the program's file: opening, saving, and noticing what other programs do to it.
// The statements that replace the program, and Save On Run, are declared in the interpreter's frontend.h.
#pragma once

#include <string>

namespace host {

// Each of these asks first about unsaved changes, and does nothing while a program runs.
void OpenProgramFile(const std::string& path);
void NewProgram();

// Save As when the program is untitled. False when it was not written.
bool SaveCodeWindowProgram();

// False when the user cancels, or wants the changes saved and that fails.
bool ConfirmSaveChanges();

// At start-up: the file named on the command line, or else the one that was open at the last exit.
void OpenFirstProgram(const std::string& command_line_path);

std::string FileNameOf(const std::string& path);

} // namespace host
