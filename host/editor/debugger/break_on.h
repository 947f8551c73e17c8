// Break On rows: conditional breakpoints on a variable, an array element, a whole array or a pin. The host interpreter
// tests them after every statement; the core gets them in its watch slots. EvaluateBreakOnRows, ResetBreakOnState
// and SetHitBreakOnRow are declared in the interpreter's frontend.h.
#pragma once

#include "common/basic/watch_condition.h"
#include "host/interpreter/engine.h"
#include "host/toolkit/main_gadgets.h"

#include <array>
#include <map>
#include <string>

namespace host {

struct BreakOnRow {
    std::string variable; // upper case, or a pin entry as listed
    common::WatchCondition condition = common::WatchCondition::None;
    std::string target;

    // What the last evaluation saw.
    std::string previous_text;
    double previous_number = 0;
    bool previous_is_string = false;
    bool armed = false;
};

inline std::array<BreakOnRow, ui::kBreakOnRowCount> g_BreakOnRows;

// Pin entries of the variable lists, such as "GP2 (pin 4)", and their GP numbers.
inline std::map<std::string, int> g_BreakOnPinEntries;

// "GP2 (pin 4)" or "LED (pin 20, GP15)", even of a pin that the program has not set up yet.
bool IsPinEntry(std::string_view text);

// The row's variable: an array with an index in its box becomes that element.
std::string GetBreakOnVariable(int row);

// Takes in the grid; a row that changed is disarmed. A running core is told at once.
void ReadBreakOnGrid();

// GetBreakOnWatches and FormatBreakOnHit, whose names take the case in which the program declared them, are
// declared in the interpreter's engine.h.

// Empties every row, as for another program.
void ResetBreakOnRows();

// Whether some row watches a pin, which only the host interpreter can do.
bool HasBreakRowOnPin();

// Fills the rows' lists with the program's variables and pins, and their current values.
void BuildPinUsageList();

// The value shown for a row's name.
std::string BreakOnValueText(std::string_view name);

// The number that a pin stands for, by its mode.
double RefreshPinReading(int gp);

} // namespace host
