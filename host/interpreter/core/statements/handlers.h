// The statements of the language itself, for the statement table.
#pragma once

#include "host/interpreter/core/run/flow_state.h"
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
StatementPtr CompileSelect();
StatementPtr CompileCase();

[[gnu::cold]] void RefuseInlineStatement(std::string_view what);

// Raises the error, and is true, when a block statement stands in a single-line IF or was typed.
inline bool RefuseInSingleLineIf(std::string_view what)
{
    if (g_Flow.inline_mode) [[unlikely]]
        RefuseInlineStatement(what);
    return g_Flow.inline_mode;
}

// single_line_if.cpp
StatementPtr CompileSingleLineIf(Condition condition, std::u16string_view branches);

// loops.cpp
StatementPtr CompileDo();
StatementPtr CompileLoop();
StatementPtr CompileWhile();
StatementPtr CompileWend();
StatementPtr CompileFor();
StatementPtr CompileNext();
StatementPtr CompileExit();
StatementPtr CompileContinue();

// jumps.cpp

// A label or line number as a jump names it. It is looked up once for each preparation of the program.
class LabelTarget {
public:
    explicit LabelTarget(std::u16string_view target);

    // False, with the error raised, when there is no such label.
    bool Jump() const;

private:
    std::u16string target_;
    std::string name_; // in upper case
    mutable int index_ = 0;
    mutable uint32_t found_for_ = 0; // the g_ProgramVersion of index_
};

void GotoLabel(std::u16string_view target);
StatementPtr CompileGoto();
StatementPtr CompileGosub();
void StmtReturn();
StatementPtr CompileOnJump();

// routines.cpp
StatementPtr CompileCall();
StatementPtr CompileSubCall(std::shared_ptr<Routine> routine);
StatementPtr CompileEnd();
void PassOverRoutine(std::string_view keyword);
void PassOverType();

// events.cpp
StatementPtr CompileOn();
void StmtInterrupt();
void StmtIreturn();
void StmtError();
void StmtPause();

// declarations.cpp
void StmtDim();
void StmtLocal();
StatementPtr CompileLocal();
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
