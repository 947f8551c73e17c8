// The gadgets that the shell makes and lays out, and that other features fill and answer.
#pragma once

#include "host/toolkit/code_editor.h"
#include "host/toolkit/window.h"

namespace ui {

// The main window
inline constexpr CodeEditor kCodeEditor{13};
inline constexpr List kVariablesList{8};
inline constexpr List kPinsList{17};
inline constexpr TextField kWatchExpression{540};
inline constexpr Button kWatchAdd{541};
inline constexpr Button kWatchRemove{542};
inline constexpr List kWatchList{543};
inline constexpr Button kWatchRemoveAll{545};

// The Console
inline constexpr Window kConsoleWindow{HostWindowId::Console};
inline constexpr Log kConsoleOutput{18};
inline constexpr Label kConsoleInputLabel{22};
inline constexpr TextField kConsoleInput{23};
inline constexpr CheckBox kConsoleMonitor{24};

// Command and Breakpoints
inline constexpr Window kCommandWindow{HostWindowId::CommandAndBreakpoints};
inline constexpr Combo kCommandBox{113};
inline constexpr Button kCommandRun{114};
inline constexpr Canvas kBreakOnHeader{116};

// The first row of the Break On grid; add the row's index for the others.
inline constexpr int kBreakOnRowCount = 8;
inline constexpr Combo kBreakOnVariable{117};
inline constexpr TextField kBreakOnValue{125};
inline constexpr Combo kBreakOnCondition{133};
inline constexpr TextField kBreakOnTarget{141};
inline constexpr TextField kBreakOnLastIndex{149};
inline constexpr TextField kBreakOnIndex{157};
inline constexpr CheckBox kBreakOnEnabled{165};
inline constexpr Button kBreakOnClear{173};
inline constexpr Canvas kBreakOnLight{181};

} // namespace ui
