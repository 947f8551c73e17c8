// Evaluates the expression at the scan position and leaves the position after it. After an error the results mean
// nothing, and while one is pending nothing is evaluated, so several arguments can be read before one test.
#pragma once

#include "host/interpreter/core/scanner.h"
#include "host/interpreter/core/value.h"

namespace host {

void EvalExpression(InterpValue& value);
InterpValue EvalExpression();

// 0 or empty after an error.
double EvalNumber();
std::u16string EvalString();
std::string EvalUtf8String();

// EvalNumber with halves rounded away from zero.
int64_t EvalInteger();

// The same, but an exact integer keeps all its 64 bits.
int64_t EvalExactInteger();

// EvalInteger, which must lie in the range. The result is `low` after an error.
int64_t EvalIntInRange(int64_t low, int64_t high);

// Accepts a comma, and is true when an argument follows it rather than another comma or the end.
bool AcceptOptionalArgument();

// Reads ", number" when it is there; otherwise, and after an error, `value` stays and the result is false.
bool ScanOptionalCommaInt(int64_t& value);

// The number that a whole text gives. The current statement is left as it was.
double EvalNumberText(std::u16string_view text);

// Whether an argument's text is a string expression, judged without evaluating it.
bool LooksLikeStringExpr(std::u16string_view text);

} // namespace host
