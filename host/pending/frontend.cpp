// Stands in for the parts of the interpreter's frontend that the desktop program does not define yet.
#include "host/interpreter/frontend.h"
#include "host/interpreter/core/run/debugging.h"

// clang-format off
namespace host {

[[gnu::weak]] void ConsolePrint(std::string_view) {}
[[gnu::weak]] void WriteConsoleLine(std::string_view) {}
[[gnu::weak]] void UpdateConsolePendingLine() {}
[[gnu::weak]] void SetConsoleCursorRow(int) {}
[[gnu::weak]] std::string GetConsoleCursorRowText() { return {}; }
[[gnu::weak]] void ResetConsoleLineState() {}
[[gnu::weak]] void ClearConsole() {}
[[gnu::weak]] void ShowInputPrompt(std::string_view) {}
[[gnu::weak]] bool StopConsoleMonitor(std::string_view) { return true; }
[[gnu::weak]] void SetStatusText(std::string_view) {}
[[gnu::weak]] void ShowEngineBadge(std::string_view) {}
[[gnu::weak]] DialogAnswer ShowMessageDialog(std::string_view, std::string_view, DialogButtons) { return {}; }
[[gnu::weak]] void PumpEvents(int) {}
[[gnu::weak]] bool CheckStopKeys() { return false; }
[[gnu::weak]] std::string GetEditorText() { return {}; }
[[gnu::weak]] bool SaveProgramBeforeRun() { return true; }
[[gnu::weak]] void ForgetEditorProgram() {}
[[gnu::weak]] void FocusCodeEditor() {}
[[gnu::weak]] void ClearErrorMarks() {}
[[gnu::weak]] void HighlightLine(int) {}
[[gnu::weak]] void HighlightStatement(int) {}
[[gnu::weak]] bool StartCoreRun(std::string_view) { return false; }
[[gnu::weak]] void OnRunStarting() {}
[[gnu::weak]] void OnRunEnding() {}
[[gnu::weak]] void OnRunEnded() {}
[[gnu::weak]] void UpdateRunControls() {}
[[gnu::weak]] void RefreshProgramViews() {}
[[gnu::weak]] void RebuildRoutineBreakpointMap() {}
[[gnu::weak]] bool HasBreakpointAt(int) { return false; }
[[gnu::weak]] void ResumeRun() { ResumeHostRun(); }
[[gnu::weak]] void ResetBreakOnState() {}
[[gnu::weak]] int EvaluateBreakOnRows(std::string&) { return -1; }
[[gnu::weak]] void SetHitBreakOnRow(int) {}

} // namespace host
