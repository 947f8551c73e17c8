// The statements and functions that read and write the simulated memory by address. Each reads its arguments from
// the scan position after its name.
#pragma once

#include "host/interpreter/core/value.h"

namespace host {

// POKE BYTE | SHORT | WORD | INTEGER | FLOAT address, value; POKE VAR var, offset, value; POKE DISPLAY ...
void StmtPoke();

// PEEK(item ...)
void FnPeek(InterpValue& result);

// VARADDR var, or VARADDR(var)
void FnVaraddr(InterpValue& result);

// The entry address of the CSUB named at the scan position, its words written there on the first request of a run.
// 0 after an error.
int64_t CsubCodeAddress();

// MEMORY [SET | COPY | PACK | UNPACK | PRINT | INPUT | SHARE ...]
void StmtMemory();

// SAVE DATA fname$, address, nBytes and LOAD DATA fname$, address
void StmtSaveData();
void StmtLoadData();

} // namespace host
