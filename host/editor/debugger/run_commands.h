// Pause, Break / Continue, Step, Step Over, Skip Line, Trace and Step Back, for whichever engine runs the program.
// ResumeRun is declared in the interpreter's frontend.h.
#pragma once

#include "host/interpreter/core/run/debugging.h"

#include <vector>

namespace host {

void PauseRun();
void BreakOrContinue(); // Esc
void SetTraceMode(bool on);

// Step and Step Over; StepMode::NextLine is Skip Line, which runs nothing.
void StepRun(StepMode mode);
inline void SkipRunLine()
{
    StepRun(StepMode::NextLine);
}

// The line where the paused run stands, then the lines run before it, newest first.
std::vector<int> GetStepBackHistory();

// Marks entry n of that history and shows the variables as they were there. StepBackOne is Shift+F7.
void ShowStepBack(int n);
void StepBackOne();

} // namespace host
