// The statements of the language itself, for the statement table.
#pragma once

#include "host/interpreter/core/statements/statement.h"

namespace host {

struct Routine;

// assignment.cpp
StatementPtr CompileLet();
StatementPtr CompileAssignment(); // with the scan position at the statement's start
StatementPtr CompileInc();
// SETTICK period, routine [, timer]
void StmtSettick();

// LONGSTRING command long%() ...
void StmtLongString();

void StmtMidAssign();
void StmtLmidAssign();
void StmtByteAssign();
void StmtBitAssign();

// branches.cpp
StatementPtr CompileIf();
StatementPtr CompileElseIf();
StatementPtr CompileElse();
void StmtSelect();
void StmtCase();

// Raises the error, and is true, when a block statement stands in a single-line IF or was typed.
bool RefuseInSingleLineIf(std::string_view what);

// single_line_if.cpp
StatementPtr CompileSingleLineIf(Condition condition, std::u16string_view branches);

// loops.cpp
StatementPtr CompileDo();
StatementPtr CompileLoop();
StatementPtr CompileWhile();
StatementPtr CompileWend();
void StmtFor();
StatementPtr CompileNext();
StatementPtr CompileExit();
StatementPtr CompileContinue();

// jumps.cpp
void GotoLabel(std::u16string_view target);
void StmtGoto();
void StmtGosub();
void StmtReturn();
void StmtOnJump();

// routines.cpp
StatementPtr CompileCall();
StatementPtr CompileSubCall(std::shared_ptr<Routine> routine);
StatementPtr CompileEnd();
void PassOverRoutine(std::string_view keyword);
void PassOverType();

// events.cpp
void StmtOn();
void StmtInterrupt();
void StmtIreturn();
void StmtError();
void StmtPause();

// declarations.cpp
void StmtDim();
void StmtLocal();
void StmtConst();
void StmtStatic();
void StmtErase();
void StmtClear();
void StmtRedim();

// sort.cpp
void StmtSort();

// read.cpp
void StmtRead();
void StmtRestore();

// print.cpp
void StmtPrint();

// input.cpp
void StmtInput();
void StmtLineInput();

// option.cpp
void StmtOption();

} // namespace host
