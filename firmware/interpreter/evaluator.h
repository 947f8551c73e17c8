// The expression evaluator. It works on the tokenised text each time; strings that it makes last until the end of the
// statement.
#pragma once

#include "firmware/interpreter/text.h"
#include "firmware/interpreter/value.h"

#include <cstdint>
#include <string_view>

#pragma GCC visibility push(hidden)

namespace fw {

extern bool OptionEscape;    // OPTION ESCAPE: a backslash in a string literal starts an escape
extern int g_ExprStructType; // the TYPE of the structure that an expression gave, else -1

// One whole argument. The expression must end at a comma, a closing bracket or the end of the statement. Floats are
// rounded for the integer forms; the ranged forms raise "5 is invalid (valid is 1 to 4)".
int64_t getinteger(Text text);
int64_t getint(Text text, int64_t minimum, int64_t maximum);
double getnumber(Text text);
double getfloat(Text text, double minimum, double maximum); // a NaN passes
const uint8_t* getstring(Text text);                        // may be a variable's own storage: see basic_string.h
char* getCstring(Text text);                                // a copy in temporary memory, free to change
char* getFstring(Text text);                                // the same, checked and tidied as a file name
Value DoExpression(Text text, int wanted = kTypeAny);

// getFstring's rules for a name that is already a value: "\" becomes "/" and "a:x" becomes "a:/x".
char* CheckedFileName(std::string_view name);

// Evaluates the expression at `p` and moves `p` behind it and any spaces. With kTypeFloat or kTypeInteger wanted the
// result is converted to that type; kTypeNumber and kTypeString only check. What follows must be as for getinteger.
Value evaluate(Text& p, int wanted = kTypeAny);

// evaluate for an expression whose place has been found to hold no kept form, as a FUNCTION's call has none: read
// from its text without the look for one, which gives what evaluate gives.
Value EvaluateUnkept(Text& p, int wanted);

// The same for a string that the caller copies before it evaluates anything else, such as an assignment's source: a
// literal of the program is read where it is kept rather than copied. Nothing may write to the result.
const uint8_t* EvaluateStringToCopy(Text& p);

// The same where anything may follow: the start value of FOR, an item of PRINT or CASE.
Value EvaluatePrefix(Text& p, int wanted = kTypeAny);
// The same for a value that is compared and let go, as a CASE's item is: a literal of the program is read where it is
// kept rather than copied. Nothing may write to the result.
Value EvaluatePrefixToCompare(Text& p, int wanted);

// One operand with its unary operators, and no binary operator behind it.
Value getvalue(Text& p);

// Goes on with an expression whose first operand is known and whose first operator is at `p`, as CASE IS > 5 does.
// Applies that one operator to `left` and to everything behind it that binds more tightly.
Value doexpr(Text& p, Value left);

// Calls the built-in function with this token on argument text that ends with a zero byte.
Value CallBuiltIn(uint8_t token, Text arguments);

} // namespace fw

#pragma GCC visibility pop
