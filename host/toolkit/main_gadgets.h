// The gadgets that the shell makes and lays out, and that other features fill and answer.
#pragma once

#include "host/toolkit/code_editor.h"
#include "host/toolkit/window.h"

namespace ui {

// The main window
inline constexpr CodeEditor kCodeEditor{kMainWindow, 13};
inline constexpr List kVariablesList{kMainWindow, 8};
inline constexpr List kPinsList{kMainWindow, 17};
inline constexpr TextField kWatchExpression{kMainWindow, 540};
inline constexpr Button kWatchAdd{kMainWindow, 541};
inline constexpr Button kWatchRemove{kMainWindow, 542};
inline constexpr List kWatchList{kMainWindow, 543};
inline constexpr Button kWatchRemoveAll{kMainWindow, 545};

// The Console
inline constexpr Window kConsoleWindow{HostWindowId::Console};
inline constexpr Log kConsoleOutput{kConsoleWindow, 18};
inline constexpr Label kConsoleInputLabel{kConsoleWindow, 22};
inline constexpr TextField kConsoleInput{kConsoleWindow, 23};
inline constexpr CheckBox kConsoleMonitor{kConsoleWindow, 24};

// Command and Breakpoints
inline constexpr Window kCommandWindow{HostWindowId::CommandAndBreakpoints};
inline constexpr Combo kCommandBox{kCommandWindow, 113};
inline constexpr Button kCommandRun{kCommandWindow, 114};
inline constexpr Canvas kBreakOnHeader{kCommandWindow, 116};

// The first row of the Break On grid; add the row's index for the others.
inline constexpr int kBreakOnRowCount = 8;
inline constexpr Combo kBreakOnVariable{kCommandWindow, 117};
inline constexpr TextField kBreakOnValue{kCommandWindow, 125};
inline constexpr Combo kBreakOnCondition{kCommandWindow, 133};
inline constexpr TextField kBreakOnTarget{kCommandWindow, 141};
inline constexpr TextField kBreakOnLastIndex{kCommandWindow, 149};
inline constexpr TextField kBreakOnIndex{kCommandWindow, 157};
inline constexpr CheckBox kBreakOnEnabled{kCommandWindow, 165};
inline constexpr Button kBreakOnClear{kCommandWindow, 173};
inline constexpr Canvas kBreakOnLight{kCommandWindow, 181};

} // namespace ui
