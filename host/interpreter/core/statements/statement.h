// The form in which a statement is kept between its executions. Most are just their handler and the place where their
// arguments start; those that loops are made of are trees of their own.
#pragma once

#include "host/interpreter/core/expressions/expression.h"

namespace host {

class Source;

class Statement {
public:
    virtual ~Statement() = default;
    virtual void Run() const = 0;

    // An assignment to a variable or an element, or INC: it goes on to the next statement, having opened no level,
    // made no GOSUB and waited for nothing, whatever its expressions call.
    bool OnlyWritesVariable() const { return only_writes_variable_; }

    // Whether, reached from the failed test of its block, the statement only lets the next record begin: a plain ELSE,
    // and END IF, END SELECT, REM and DATA, which do nothing at all.
    bool OnlyOpensNext() const { return only_opens_next_; }

    // END SUB or END FUNCTION, which a FUNCTION's own loop may end itself (see calls.cpp).
    bool EndsRoutine() const { return ends_routine_; }

protected:
    bool only_writes_variable_ = false;
    bool only_opens_next_ = false;
    bool ends_routine_ = false;
};

using StatementPtr = std::unique_ptr<Statement>;

// A statement that has no arguments to read.
template <void (*Action)()>
StatementPtr MakeAction()
{
    class Simple final : public Statement {
        void Run() const override { Action(); }
    };
    return std::make_unique<Simple>();
}

// Raises the message when it runs.
StatementPtr MakeRefusal(std::string message);

// Whether the statement is one that does nothing at all when it runs, as END IF and END SELECT do.
bool DoesNothing(const Statement& statement);

// A numeric expression that is true when it is not 0.
class Condition {
public:
    // The whole of the text.
    explicit Condition(std::u16string_view text);

    // False after an error.
    bool IsTrue() const { return expression_->IsTrue(); }

private:
    std::shared_ptr<Source> source_;
    ExpressionPtr expression_;
};

// Reads the word that decides what the statement is: "?" is PRINT, and ELSE IF, END IF and END SELECT are single words.
std::string ScanStatementKeyword();

// Parses the text as one statement, unless it has been already.
void CompileSource(Source& source);

// Runs the text as one statement, parsing it the first time.
void RunSource(Source& source);

// Runs statements with colons between them inside the current record.
void ExecuteInlineStatements(std::u16string_view text);

} // namespace host
