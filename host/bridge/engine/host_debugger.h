// What the debugger's panes show of a run on the host interpreter: its variables, watches, value tips and Break On
// rows, read from the interpreter's own tables.
#pragma once

#include "host/interpreter/engine.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The Variables pane's rows: every variable of every level that the run has entered, constants left out.
std::vector<EngineVariable> ReadHostVariables();

// Why the host interpreter must not evaluate it; empty when it may. An expression that would read input, draw a
// random number, move data or run a routine is refused before anything is evaluated.
std::string ScreenWatchExpression(std::string_view expression);

// A watch's value, and "Number" or "String" as its type; a note in brackets when it was not worked out.
std::string EvaluateHostWatch(std::string_view expression, std::string& type);

// The value tip of a name; nothing where a watch would give a note.
std::optional<std::string> EvaluateHostHover(std::string_view expression);

// The Break On window's value of a row, and the index that a whole array's row last used.
std::string HostBreakOnValue(std::string_view name);
std::string HostLastUsedIndex(std::string_view name);

} // namespace host
