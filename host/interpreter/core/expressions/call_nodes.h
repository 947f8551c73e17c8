// The nodes that call built-in functions and the program's own, and the argument lists of such calls.
#pragma once

#include "host/interpreter/core/expressions/references.h"
#include "host/interpreter/core/run/calls.h"
#include "host/interpreter/functions/function_table.h"

#include <memory>

namespace host {

// Records for the arguments of one call. They are used again by later calls, so that a call allocates nothing.
template <class Record>
class BorrowedRecords : public std::span<Record> {
public:
    explicit BorrowedRecords(size_t count)
    {
        if (next_ == end_) [[unlikely]]
            AddList();
        List& list = *next_;
        if (list.size < count) [[unlikely]]
            list = {std::make_unique<Record[]>(count), count};
        std::span<Record>::operator=({list.records.get(), count});
        ++next_;
    }

    ~BorrowedRecords() { --next_; }
    BorrowedRecords(const BorrowedRecords&) = delete;
    BorrowedRecords& operator=(const BorrowedRecords&) = delete;

private:
    // Its own count, so that a borrowing divides no lengths by the size of a record.
    struct List {
        std::unique_ptr<Record[]> records;
        size_t size = 0;
    };

    // One list more, for a borrowing deeper than any before. The lists move, their records do not.
    [[gnu::noinline]] static void AddList()
    {
        const size_t borrowed = lists_.size();
        lists_.emplace_back();
        next_ = lists_.data() + borrowed;
        end_ = lists_.data() + lists_.size();
    }

    static inline std::vector<List> lists_;
    // The first list not borrowed, and the end of the lists: a borrowing compares and moves a pointer, where a count
    // had the lists' length worked out and the list found by it.
    static inline List* next_ = nullptr;
    static inline List* end_ = nullptr;
};

struct ArgumentSyntax {
    ExpressionPtr expression;
    SourcePosition start;
    Symbol* structure = nullptr;   // "NAME{}", when the argument starts with a name
    Symbol* whole_array = nullptr; // "NAME()", when it is that and no more
    std::string text;              // as written, trimmed

    // What the call can read without the general way, worked out once the expression is parsed: a literal number, a
    // scalar variable, or such a variable plus or minus a whole literal. Each falls back to the general way whenever
    // the variable is missing or holds a string, or a structure takes the name. Always General with
    // QLN_NO_KEPT_FACTS=1.
    enum class Form : uint8_t { General, Constant, Scalar, Shifted };
    Form form = Form::General;
    const Operand* constant = nullptr;
    const Symbol* scalar = nullptr; // of Scalar, and of Shifted through `shifted`
    const ShiftedScalar* shifted = nullptr;

    void Settle();
    void Evaluate(CallArgument& argument) const;
};

using ArgumentList = std::vector<ArgumentSyntax>;

// From left to right, as far as the first error. True when there was none.
bool EvaluateArguments(const ArgumentList& list, std::span<CallArgument> arguments);

// The most arguments that a call reads as numbers of their forms, on the stack.
inline constexpr size_t kMostNumberArguments = 6;

// Whether every argument has a form that reads a number without running code; never with QLN_NO_KEPT_FACTS=1, which
// leaves every argument to the general way.
bool AreNumberForms(const ArgumentList& list);

// The number of an argument of a form that is not General, and the variable that gives it as itself (none for a
// literal, a constant or a variable plus or minus a literal). False, having read nothing that matters, for a variable
// missing or holding a string, or a name that a structure shares, which the general way takes.
[[gnu::always_inline]] inline bool ReadFormedNumber(const ArgumentSyntax& syntax, Operand& value, Variable*& itself)
{
    using Form = ArgumentSyntax::Form;
    itself = nullptr;
    if (syntax.form == Form::Constant) {
        value = *syntax.constant;
        return true;
    }
    Variable* variable = FindVariable(*syntax.scalar);
    if (!variable || variable->value.IsString() || FindVariable(*syntax.structure)) [[unlikely]]
        return false;
    const SimVar& read = variable->value;
    if (syntax.form == Form::Shifted) {
        value = syntax.shifted->Apply(read);
    } else {
        value = read.IsInteger() ? Operand::Integer(read.integer) : Operand::Float(read.number);
        if (!read.is_const)
            itself = variable;
    }
    return true;
}

// The numbers of a call's arguments that AreNumberForms, as ReadFormedNumber reads each.
[[gnu::always_inline]] inline bool ReadNumberArguments(const ArgumentList& list, NumberArgument* numbers)
{
    for (const ArgumentSyntax& syntax : list) {
        NumberArgument& number = *numbers++;
        Operand value;
        if (!ReadFormedNumber(syntax, value, number.variable)) [[unlikely]]
            return false;
        number.type = value.type;
        number.integer = value.integer; // the float's bits as well
    }
    return true;
}

ExpressionPtr MakeBuiltinCall(const BuiltinFunction& function, ArgumentList arguments);

// The handler reads the text from `start` to `end` itself.
ExpressionPtr MakeScanningCall(ScanningFunction function, SourcePosition start, size_t end);

ExpressionPtr MakeUserCall(std::shared_ptr<Routine> function, ArgumentList arguments);

// A FUNCTION's name without brackets: its result variable in its own body, and elsewhere a call.
ExpressionPtr MakeBareUserCall(std::shared_ptr<Routine> function);

// A function of the board that is not simulated: an error, unless the program has made a variable of that name.
ExpressionPtr MakeUnsimulatedFunction(std::string_view name, ExpressionPtr as_variable);

// The call statement of a SUB, or of a FUNCTION whose result it drops, made from arguments that AreNumberForms:
// their numbers read and the routine's level entered as EnterSubCall would enter it, the parameters bound straight
// from them. False, having done nothing, where some argument or parameter would not be read or bound so (a variable
// missing, another type, a reference that cannot be noted in its record, say), which the arguments' records then take.
bool CallSubWithNumbers(Routine& routine, const ArgumentList& list, CallKind kind);

} // namespace host
