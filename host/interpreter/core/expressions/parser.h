// Builds trees from the text at the scan position. It raises no error and runs nothing: at a fault it adds a node that
// raises the error when it is reached, and reads no further.
#pragma once

#include "host/interpreter/core/expressions/call_nodes.h"
#include "host/interpreter/core/expressions/operators.h"

namespace host {

class Parser {
public:
    ExpressionPtr ParseExpression();

    // An expression with which the statement must end.
    ExpressionPtr ParseFinalExpression();

    // A variable or element to be written.
    std::unique_ptr<Target> ParseTarget();

    // The same for an assignment without LET, whose first word has already been found to be no keyword.
    std::unique_ptr<Target> ParseUnreservedTarget();

    // What follows a SUB's name, with or without brackets around it.
    ArgumentList ParseSubArguments();

    // The error that the first fault will raise when it is reached; empty while the text has parsed cleanly.
    const std::string& Failure() const { return failure_; }

private:
    ExpressionPtr ParseLevel(Precedence level);
    ExpressionPtr ParsePrefixed(Precedence level);
    ExpressionPtr ParseNested(Precedence level);
    ExpressionPtr ParseTerm();
    ExpressionPtr ParseStringLiteral();
    ExpressionPtr ParseBasedLiteral();
    ExpressionPtr ParseName();
    ExpressionPtr ParseBuiltinCall(const BuiltinFunction& function);
    ExpressionPtr ParseDateArgument(const BuiltinFunction& function);
    ElementSyntax ParseElement(const std::string& name);
    ArgumentSyntax ParseArgument();
    ArgumentList ParseArguments();
    ArgumentList ParseBracketedArguments();
    void CloseBracket(ExpressionPtr& last);
    ExpressionPtr Fail(std::string message, ExpressionPtr before = nullptr);

    bool failed_ = false;
    std::string failure_;
    int nesting_ = 0;
    int operators_ = 0;
};

} // namespace host
