// What the arguments of the drawing statements have in common.
#pragma once

#include "host/devices/models/display/display.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/variables/arrays.h"

#include <initializer_list>

namespace host {

inline constexpr std::string_view kDisplayNotConfigured =
    "Display not configured: choose a panel in View > Display, or use OPTION LCDPANEL";
inline constexpr int64_t kNoFill = -1;

// True when the statement can go on.
[[nodiscard]] bool RequireDisplay();

int64_t EvalCoordinate();

// Reads a comma before each value. With a `usage` a missing comma raises that; without, it is passed over.
bool ScanCoordinates(std::initializer_list<int64_t*> values, std::string_view usage = {});

// The same with no comma before the first.
bool ScanLeadingCoordinates(std::initializer_list<int64_t*> values, std::string_view usage = {});

// Each may be empty or absent, and then keeps its value.
bool ScanOptionalCoordinates(std::initializer_list<int64_t*> values);

// Element `index` of a one-dimensional array, counted from OPTION BASE; 0 where there is none.
double FindArrayElementVar(const ArrayRef& array, int64_t index);

// For a statement that may draw for seconds: now and then lets the windows live. False once it must give up.
bool KeepDrawing();

// A buffer's or sprite's number, after an optional "#".
int64_t EvalBufferNumber();

// A buffer's letter, bare or as a quoted string, in upper case.
std::string ScanBufferName();

} // namespace host
