/*
 * Builds and runs the expression nodes for calls: built-in functions over evaluated arguments,
 * functions that scan their own text, the program's FUNCTIONs, and names that the board knows but
 * the simulator lacks. Arguments are evaluated into borrowed records, by a short path for simple
 * numbers and a general one for the rest. Failures are raised as the pending error, and a node
 * then returns a float 0 that nobody should use.
 */
#include "host/interpreter/core/expressions/call_nodes.h"

#include "host/devices/models/board.h"
#include "host/interpreter/core/run/execution.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/core/variables/structures.h"
#include "host/interpreter/core/variables/variables.h"

namespace host {
namespace {

// Tries the argument as a structure by scanning its text again. True also after an error, so that
// the caller does not go on to evaluate the same text as an expression.
[[gnu::noinline]] bool EvaluateStructure(SourcePosition start, CallArgument& argument)
{
    start.ResumeScan();
    argument.structure = ScanStructArgument();
    return argument.structure || ErrorPending();
}

// A number of the argument's form, read straight into its record: what the general way would give, without resetting
// the record first or calling the node. False, having changed nothing the general way relies on, for anything else.
[[gnu::always_inline]] inline bool EvaluateFormed(const ArgumentSyntax& syntax, CallArgument& argument)
{
    Operand number;
    Variable* itself;
    if (!ReadFormedNumber(syntax, number, itself)) [[unlikely]]
        return false;
    SetValueNumber(argument.value, number);
    // A variable passed by itself is recorded along with its value; otherwise any reference left
    // in the record is cleared.
    argument.source = itself ? VariableRef(*itself) : VariableRef();
    argument.is_whole_array = false;
    argument.structure.reset();
    return true;
}

// Inline in the loop over a call's arguments, which runs it for every argument of every call.
[[gnu::always_inline]] inline void EvaluateArgument(const ArgumentSyntax& syntax, CallArgument& argument)
{
    argument.text = &syntax.text;
    if (syntax.form != ArgumentSyntax::Form::General && EvaluateFormed(syntax, argument)) [[likely]]
        return;
    // The general way may fill in only some of the fields, so each starts from a neutral state.
    SetValueFloat(argument.value, 0);
    argument.source = {};
    argument.is_whole_array = false;
    argument.structure.reset();
    argument.text = &syntax.text;

    // The order matters: an existing whole array is taken first, then a structure, and only then
    // the expression. The structure scan is tried only if a variable of that name exists. When the
    // whole array's name has no variable, the argument falls through to the last two cases.
    if (!syntax.structure) {
        syntax.expression->EvaluateInto(argument.value);
    } else if (Variable* array = syntax.whole_array ? FindVariable(*syntax.whole_array) : nullptr) {
        argument.source = VariableRef(*array);
        argument.is_whole_array = true;
    } else if (!FindVariable(*syntax.structure) || !EvaluateStructure(syntax.start, argument)) {
        syntax.expression->EvaluateArgument(argument);
    }
}

// The same for each argument, as far as the first error. A FUNCTION's call has it inline. The records are as many as
// the list's arguments; walked by their places, neither needs its length divided by the size of its items.
[[gnu::always_inline]] inline bool EvaluateEach(const ArgumentList& list, std::span<CallArgument> arguments)
{
    CallArgument* argument = arguments.data();
    for (const ArgumentSyntax* syntax = list.data(), *end = syntax + arguments.size(); syntax != end; ++syntax) {
        if (ErrorPending())
            return false;
        EvaluateArgument(*syntax, *argument++);
    }
    return !ErrorPending();
}

// A call whose arguments are plain values. A wrong number of them is noticed when the node is
// built but raised only when it is evaluated, so an error within an argument is reported first.
// The function's table entry is held by reference and must outlive the node.
class BuiltinCall final : public Expression {
public:
    BuiltinCall(const BuiltinFunction& function, ArgumentList arguments)
        : function_(function), arguments_(std::move(arguments)), count_fits_(CountFits())
    {
    }

    Operand Evaluate(std::u16string& text) const override
    {
        const BorrowedRecords<InterpValue> values(arguments_.size());
        Arguments arguments{values};
        // With three arguments, the loop evaluates the first two and EvaluateLast takes the third.
        // With two or fewer, all are ordinary values.
        const bool wants_variable = function_.syntax == FunctionSyntax::ValuesAndVariable && values.size() > 2;
        for (size_t i = 0; i < values.size() - wants_variable; ++i)
            arguments_[i].expression->EvaluateInto(values[i]);
        if (wants_variable)
            arguments.last_variable = EvaluateLast(values.back());
        if (ErrorPending() || !CheckArguments(values))
            return Operand::Float(0);

        // Lending the buffer lets a string result reuse its room.
        InterpValue result{.text = std::move(text)};
        function_.compute(arguments, result);
        return OperandOf(result, text);
    }

private:
    bool CountFits() const
    {
        const auto count = static_cast<int>(arguments_.size());
        const ArgumentCount allowed = function_.count;
        // A call without arguments is allowed here whatever the minimum says.
        if (count == 0 && function_.syntax == FunctionSyntax::ValueOrNow)
            return true;
        // A negative maximum counts as 0, unless it is the marker for any number.
        return count >= allowed.min && (count <= std::max(allowed.max, 0) || allowed.max == kAnyNumberOfArguments);
    }

    // A plain name that is no variable yet becomes one, as it would by an assignment: it is to get a result.
    VariableRef EvaluateLast(InterpValue& value) const
    {
        CallArgument argument;
        const ArgumentSyntax& last = arguments_.back();
        last.Evaluate(argument);
        value = std::move(argument.value);
        // A whole array gives no reference. An argument that already refers to a variable gives
        // that one, and one that does not begin with a name has nothing to create.
        if (argument.is_whole_array || argument.source || !last.structure || ErrorPending())
            return argument.is_whole_array ? VariableRef() : argument.source;
        // The guard puts the scan back on return, as the name is read again from the statement's
        // text.
        ScannerGuard guard;
        last.start.ResumeScan();
        ScanName();
        // Anything else after the name, as in x + 1, makes it an expression, which cannot receive
        // a result; no variable is created for it.
        if (PeekChar() != ')' && PeekChar() != ',')
            return {};
        last.start.ResumeScan();
        return ScanVariableForWrite();
    }

    bool CheckArguments(std::span<const InterpValue> values) const
    {
        if (!count_fits_) {
            SetInterpreterError(std::string(function_.name) + std::string(function_.wrong_count));
            return false;
        }
        for (size_t i = 0; i < values.size(); ++i) {
            // The last kind serves all further arguments: with two kinds and four arguments, the
            // second to fourth share the second kind. 's' wants a string, '*' takes either, and
            // any other letter wants a number.
            const char kind = function_.kinds[std::min(i, function_.kinds.size() - 1)];
            if (kind != '*' && values[i].IsString() != (kind == 's')) {
                SetInterpreterError(kind == 's' ? kExpectedString : kExpectedNumber);
                return false;
            }
        }
        return true;
    }

    const BuiltinFunction& function_;
    ArgumentList arguments_;
    // Must stay the last member: CountFits reads the two above, and members are initialised in the
    // order of their declaration.
    bool count_fits_;
};

// A call to a function that reads its arguments from the statement's text each time it runs. The
// node keeps only where they start and end.
class ScanningCall final : public Expression {
public:
    ScanningCall(ScanningFunction function, SourcePosition start, size_t end)
        : function_(function), start_(start), end_(end)
    {
    }

    Operand Evaluate(std::u16string& text) const override
    {
        if (ErrorPending())
            return Operand::Float(0);
        start_.ResumeScan();
        InterpValue result;
        function_(result);
        NoteSlowWork();
        // Text left before the end means the function did not use all its arguments. The positions
        // can be compared only while the same source is current.
        if (g_StatementText.source.get() == start_.source && g_StatementText.position < end_)
            ReportLeftoverText();
        return OperandOf(result, text);
    }

private:
    ScanningFunction function_;
    SourcePosition start_;
    size_t end_;
};

// A call of a FUNCTION with an argument list. If all arguments have number forms, they are first
// offered in a small local array. When they cannot be read so, or the callee does not take them,
// the call goes the general way with full records.
class UserCall final : public Expression {
public:
    UserCall(std::shared_ptr<Routine> function, ArgumentList arguments)
        : function_(std::move(function)), arguments_(std::move(arguments)), count_(arguments_.size()),
          of_numbers_(AreNumberForms(arguments_))
    {
    }

    Operand Evaluate(std::u16string& text) const override
    {
        if (of_numbers_) {
            NumberArgument numbers[kMostNumberArguments];
            bool taken = false;
            if (ReadNumberArguments(arguments_, numbers)) {
                const bool done = CallUserFunctionWithNumbers(*function_, {numbers, count_}, taken);
                // Once taken, the call must not be made again, even if it failed; only an untaken
                // one falls through.
                if (taken)
                    return done ? OperandOf(g_FunctionResult, text) : Operand::Float(0);
            }
        }
        const BorrowedRecords<CallArgument> arguments(count_);
        if (!EvaluateEach(arguments_, arguments) || !CallUserFunction(*function_, arguments))
            return Operand::Float(0);
        return OperandOf(g_FunctionResult, text);
    }

private:
    std::shared_ptr<Routine> function_;
    ArgumentList arguments_;
    size_t count_; // of arguments_, read at every call
    // Worked out from arguments_, like count_, so both must be declared after it.
    bool of_numbers_;
};

// A FUNCTION's name without parentheses. In its own body it reads the result variable, so total =
// total + 1 inside FUNCTION total adds to the result so far; anywhere else it calls the function
// without arguments.
class BareUserCall final : public Expression {
public:
    explicit BareUserCall(std::shared_ptr<Routine> function)
        : name_(*function->name), result_(MakeVariable(name_.key)), call_(std::move(function), {})
    {
    }

    Operand Evaluate(std::u16string& text) const override
    {
        // Symbols are compared by address, and only the innermost scope counts: within another
        // FUNCTION called from this body, the name is a call again.
        const bool in_own_body = g_ScopeLevel > 0 && g_ScopeTable[g_ScopeLevel].routine == &name_;
        return in_own_body ? result_->Evaluate(text) : call_.Evaluate(text);
    }

private:
    const Symbol& name_;
    ExpressionPtr result_;
    UserCall call_;
};

// A name that the board has as a function but that is not simulated. It still works as a variable
// if the program has one; otherwise its use raises an error.
class UnsimulatedFunction final : public Expression {
public:
    UnsimulatedFunction(std::string_view name, ExpressionPtr as_variable)
        : scalar_(InternKey(name)), array_(InternKey(scalar_.key + "()")), as_variable_(std::move(as_variable))
    {
    }

    Operand Evaluate(std::u16string& text) const override
    {
        return CheckIsVariable() ? as_variable_->Evaluate(text) : Operand::Float(0);
    }

    void EvaluateArgument(CallArgument& argument) const override
    {
        if (CheckIsVariable())
            as_variable_->EvaluateArgument(argument);
    }

private:
    // Looked up at each evaluation, since the variable may be created after the expression was
    // parsed. A scalar or an array of that name will do.
    bool CheckIsVariable() const
    {
        if (!FindVariable(scalar_) && !FindVariable(array_))
            SetInterpreterError(scalar_.key + " is a " + g_Board.name + " function that Quillon does not simulate yet");
        return !ErrorPending();
    }

    const Symbol& scalar_;
    const Symbol& array_;
    ExpressionPtr as_variable_;
};

} // namespace

// Chooses the short path for an argument, once its other fields are set. Whole arrays stay
// General, because a number form would skip the branch that passes the array itself. Constants are
// tested before the name, as they have none.
void ArgumentSyntax::Settle()
{
    if (!expression || whole_array || KeptFactsOff())
        return;
    if ((constant = expression->Constant()))
        form = Form::Constant;
    else if (!structure)
        return;
    else if ((scalar = expression->ScalarVariable()))
        form = Form::Scalar;
    else if ((shifted = expression->Shifted()))
        form = Form::Shifted, scalar = shifted->variable;
}

void ArgumentSyntax::Evaluate(CallArgument& argument) const
{
    EvaluateArgument(*this, argument);
}

bool AreNumberForms(const ArgumentList& list)
{
    // The upper limit is the size of the array that UserCall reads into. String constants are
    // ruled out here; whether a variable holds a number is known only when the call runs.
    if (list.empty() || list.size() > kMostNumberArguments)
        return false;
    for (const ArgumentSyntax& syntax : list) {
        if (syntax.form == ArgumentSyntax::Form::General ||
            (syntax.form == ArgumentSyntax::Form::Constant && syntax.constant->IsString()))
            return false;
    }
    return true;
}

bool EvaluateArguments(const ArgumentList& list, std::span<CallArgument> arguments)
{
    return EvaluateEach(list, arguments);
}

ExpressionPtr MakeBuiltinCall(const BuiltinFunction& function, ArgumentList arguments)
{
    return std::make_unique<BuiltinCall>(function, std::move(arguments));
}

ExpressionPtr MakeScanningCall(ScanningFunction function, SourcePosition start, size_t end)
{
    return std::make_unique<ScanningCall>(function, start, end);
}

ExpressionPtr MakeUserCall(std::shared_ptr<Routine> function, ArgumentList arguments)
{
    return std::make_unique<UserCall>(std::move(function), std::move(arguments));
}

// The function must not be null, since its name is read while the node is built.
ExpressionPtr MakeBareUserCall(std::shared_ptr<Routine> function)
{
    return std::make_unique<BareUserCall>(std::move(function));
}

ExpressionPtr MakeUnsimulatedFunction(std::string_view name, ExpressionPtr as_variable)
{
    return std::make_unique<UnsimulatedFunction>(name, std::move(as_variable));
}

} // namespace host
