// Placeholders for the host interpreter's files.
#pragma once

#include "host/devices/models/drive_folders.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/storage/drive_paths.h"
#include "host/interpreter/storage/file_statements.h"
#include "host/interpreter/storage/open_files.h"
#include "host/interpreter/storage/program_commands.h"
#include "host/interpreter/storage/slots.h"
#include "host/pending/not_built.h"

#include <string>

// clang-format off
namespace host {
// Does nothing, without a report, so code that clears the history can go on. The statements below
// do call NotBuiltYet() when a program reaches them.
inline void ClearCommandHistory() {}
inline void StmtLds2() { NotBuiltYet(); }
inline void StmtExecute() { NotBuiltYet(); }
inline void StmtHelp() { NotBuiltYet(); }
inline void StmtVar() { NotBuiltYet(); }

} // namespace host
