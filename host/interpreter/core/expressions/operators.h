// The nodes of literals, operators and syntax errors.
#pragma once

#include "host/interpreter/core/expressions/expression.h"

#include <span>

namespace host {

// From the loosest binding to the tightest. So -2^2 is -4, as on the board, NOT a = b is NOT (a = b), and INV 2^2
// is (INV 2)^2.
enum class Precedence { Or, And, Not, Comparison, Shift, Sum, Product, Negation, Power, Sign, Term };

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
