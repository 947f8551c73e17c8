// The nodes of literals, operators and syntax errors.
#pragma once

#include "host/interpreter/core/expressions/expression.h"

#include <span>

namespace host {

// From the loosest binding to the tightest. A sign binds tighter than ^, so -2^2 is 4 and 2^-1 is 0.5; NOT binds
// looser than a comparison, so NOT a = b is NOT (a = b).
enum class Precedence { Or, And, Not, Comparison, Shift, Sum, Product, Power, Sign, Term };

struct BinaryOperator {
    std::string_view symbol;
    Precedence precedence;
    ExpressionPtr (*make)(ExpressionPtr left, ExpressionPtr right);
};

struct PrefixOperator {
    std::string_view symbol;
    Precedence precedence;
    ExpressionPtr (*make)(ExpressionPtr operand);
};

// Within a precedence, a symbol comes before those that it starts with.
std::span<const BinaryOperator> BinaryOperators();
std::span<const PrefixOperator> PrefixOperators();

ExpressionPtr MakeNumberLiteral(Operand value);
ExpressionPtr MakeStringLiteral(std::u16string_view text);

// Evaluates what was read before the fault, if anything, and then raises the message.
ExpressionPtr MakeFailure(std::string message, ExpressionPtr before = nullptr);

} // namespace host
