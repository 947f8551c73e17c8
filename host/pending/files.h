// Placeholders for the host interpreter's files.
#pragma once

#include "host/devices/models/drive_folders.h"
#include "host/interpreter/storage/drive_paths.h"
#include "host/interpreter/storage/file_statements.h"
#include "host/interpreter/storage/open_files.h"
#include "host/pending/not_built.h"

#include <string>

// clang-format off
namespace host {
inline void ClearCommandHistory() {}
inline void StmtNew() { NotBuiltYet(); }
inline void StmtList() { NotBuiltYet(); }
inline void StmtSave() { NotBuiltYet(); }
inline void StmtLoad() { NotBuiltYet(); }
inline void StmtRun() { NotBuiltYet(); }
inline void StmtChain() { NotBuiltYet(); }
inline void StmtEdit() { NotBuiltYet(); }
inline void StmtAutosave() { NotBuiltYet(); }
inline void StmtUpdate() { NotBuiltYet(); }
inline void StmtCpu() { NotBuiltYet(); }
inline void StmtLds2() { NotBuiltYet(); }
inline void StmtExecute() { NotBuiltYet(); }
inline void StmtHelp() { NotBuiltYet(); }
inline void StmtFlash() { NotBuiltYet(); }
inline void StmtRam() { NotBuiltYet(); }
inline void StmtLibrary() { NotBuiltYet(); }
inline void StmtVar() { NotBuiltYet(); }
inline void RunAutorun() {}

} // namespace host
