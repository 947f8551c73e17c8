// The program commands: NEW, LIST, SAVE, LOAD, RUN, CHAIN, EDIT, AUTOSAVE, UPDATE and CPU.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// SAVE PERSISTENT's value, which KX.PERSISTENT reads until Quillon closes.
inline int64_t g_PersistentValue = 0;

// The name with ".bas" added when its last part has no extension.
std::string DefaultBasExtension(std::string_view name);

void StmtNew();
void StmtList();
void StmtSave();
void StmtLoad();
void StmtRun();
void StmtChain();
void StmtEdit();
void StmtAutosave();
void StmtUpdate();
void StmtCpu();

// EXECUTE, HELP and LDS2.
void StmtExecute();
void StmtHelp();
void StmtLds2();

} // namespace host
