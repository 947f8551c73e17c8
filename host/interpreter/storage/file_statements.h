// The statements and functions of the drives and of open numbers. Each reads its arguments from the current
// statement (scanner.h), which the dispatcher leaves just after the keyword or name.
#pragma once

#include "host/interpreter/core/value.h"

namespace host {

void StmtKill();
void StmtRename();
void StmtCopy();
void StmtMkdir();
void StmtRmdir();
void StmtChdir();
void StmtDrive();
void StmtFiles();

// SEND, RECEIVE or CRUNCH, between the drives or the program and a PC folder that a dialog chooses.
void StmtXmodem();
void StmtYmodem();
void StmtZmodem();

void StmtSeek();
void StmtFlush();

// INPUT #n and, with `is_line`, LINE INPUT #n. A COM port without a whole line asks again later.
void StmtInputFile(bool is_line);

void FnDir(InterpValue& result);
void FnCwd(InterpValue& result);

} // namespace host
