// Placeholders for the host interpreter's files.
#pragma once

#include "host/devices/models/drive_folders.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/hardware/pins/pin_listing.h"
#include "host/pending/not_built.h"

#include <string>

// clang-format off
namespace host {
inline std::string ResolveBasicPath(std::string_view) { return ""; }

inline Drive g_CurrentDrive = kDriveA;
inline std::string ResolveBasicPath(const std::string& /*path*/)
{
    return "";
}
inline void DeleteSavedVars() {}
inline void ClearCommandHistory() {}
inline void StmtOpen() { NotBuiltYet(); }
inline void StmtClose() { NotBuiltYet(); }
inline void StmtSeek() { NotBuiltYet(); }
inline void StmtFlush() { NotBuiltYet(); }
inline void StmtFiles() { NotBuiltYet(); }
inline void StmtKill() { NotBuiltYet(); }
inline void StmtRename() { NotBuiltYet(); }
inline void StmtCopy() { NotBuiltYet(); }
inline void StmtMkdir() { NotBuiltYet(); }
inline void StmtRmdir() { NotBuiltYet(); }
inline void StmtChdir() { NotBuiltYet(); }
inline void StmtDrive() { NotBuiltYet(); }
inline void StmtNew() { NotBuiltYet(); }
// LIST PINS is the pins' own; the other forms wait for the program listing.
inline void StmtList()
{
    if (!AcceptKeyword("PINS"))
        return NotBuiltYet();
    if (ExpectStatementEnd())
        PrintPinUsage();
}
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
inline void FnEof(InterpValue&) { NotBuiltYet(); }
inline void FnLoc(InterpValue&) { NotBuiltYet(); }
inline void FnLof(InterpValue&) { NotBuiltYet(); }
inline void FnInput(InterpValue&) { NotBuiltYet(); }
inline void FnDir(InterpValue&) { NotBuiltYet(); }
inline void FnCwd(InterpValue&) { NotBuiltYet(); }
inline void StmtInputFile(bool /*is_line*/) { NotBuiltYet(); }
inline int ParseOpenFileNumber() { NotBuiltYet(); return 0; }
inline void WriteFileChannel(int, std::u16string_view) { NotBuiltYet(); }
inline void RunAutorun() {}

} // namespace host
