/*
 * Looks up variables and array elements each time their nodes run, and finds or creates what a
 * statement writes. Numbers that exist, with a simple index, are read on a short path; missing
 * variables, strings, refused indexes and structures go to functions kept out of line. Errors are
 * not thrown but left pending, with an empty reference or a zero handed back, so a caller has to
 * test for them.
 */
#include "host/interpreter/core/expressions/references.h"

#include "host/interpreter/core/run/calls.h"
#include "host/interpreter/core/run/execution.h"
#include "host/interpreter/core/source.h"
#include "host/interpreter/core/variables/arrays.h"
#include "host/interpreter/core/variables/structures.h"
#include "host/interpreter/core/variables/variables.h"

namespace host {
namespace {

// Also false when an error was already pending, even where implicit declaration is allowed, so a
// caller does not create a variable after a failure.
bool CheckImplicitDeclaration(const Symbol& symbol)
{
    if (g_InterpOptions.explicit_declarations)
        SetInterpreterError(symbol.key + " is not declared");
    return !ErrorPending();
}

// Reached when no plain array has the name. An array of structures is read from the text at the
// bracket, which moves the scan position, as the tree keeps nothing of the member but its error.
[[gnu::noinline]] VariableRef ResolveWithoutArray(const ElementSyntax& element)
{
    if (ErrorPending())
        return {};
    if (!FindVariable(*element.structure)) {
        ReportUndeclaredArray(element.name);
        return {};
    }
    element.bracket.ResumeScan();
    return StructElementMember(element.name);
}

class VariableNode final : public Expression {
public:
    explicit VariableNode(std::string_view name) : symbol_(InternKey(name)) {}

    Operand Evaluate(std::u16string& text) const override
    {
        const Variable* variable = FindVariable(symbol_);
        return variable ? OperandOf(variable->value, text) : ValueOfMissing(text);
    }

    // Lets an element that has this node as its index choose IndexShape::Variable.
    const Symbol* ScalarVariable() const override { return &symbol_; }

    // A number is read inline; copying a string's text, which needs registers that a number's path does without, is
    // done out of line.
    void EvaluateArgument(CallArgument& argument) const override
    {
        Variable* variable = FindVariable(symbol_);
        if (!variable) [[unlikely]]
            return EvaluateMissingArgument(argument);
        const SimVar& value = variable->value;
        if (value.IsString()) [[unlikely]]
            return EvaluateTextArgument(*variable, argument);
        SetValueNumber(argument.value, value);
        // A constant passes only its value, with no source that leads back to it.
        if (!value.is_const)
            argument.source = VariableRef(*variable);
    }

private:
    [[gnu::noinline]] static void EvaluateTextArgument(Variable& variable, CallArgument& argument)
    {
        // Copied as a string, not as a view of one, which would have to allow for the two overlapping.
        argument.value.type = ValueType::String;
        argument.value.number = 0;
        argument.value.text = variable.value.text;
        if (!variable.value.is_const)
            argument.source = VariableRef(variable);
    }

    [[gnu::noinline]] void EvaluateMissingArgument(CallArgument& argument) const
    {
        EvaluateInto(argument.value);
        if (Variable* variable = FindVariable(symbol_); variable && !variable->value.is_const)
            argument.source = VariableRef(*variable);
    }

    // Reading a name does not create it.
    [[gnu::noinline]] Operand ValueOfMissing(std::u16string& text) const
    {
        // The result is not needed: an error stays pending and a default is still returned. For a
        // string name that is an empty string, whose characters are those of `text`, hence the
        // clear above.
        CheckImplicitDeclaration(symbol_);
        text.clear();
        return TypeFromNameSuffix(symbol_.key) == ValueType::String ? Operand::String() : Operand::Float(0);
    }

    // A reference, so the interned symbol has to stay where it is for as long as the node lives.
    Symbol& symbol_;
};

// The shape is fixed when the node is built, so each instance holds only the code for its own kind
// of index.
template <IndexShape kIndex>
class ElementNode final : public Expression {
public:
    explicit ElementNode(ElementSyntax element) : element_(std::move(element))
    {
        // Done after the move, once the syntax rests in the node. index_ and read_ are then taken
        // from the index expression that element_ owns.
        element_.Settle();
        if constexpr (kIndex != IndexShape::Any)
            index_ = ShapedIndex<kIndex>(*element_.first);
        if constexpr (kIndex == IndexShape::Variable)
            read_ = {element_.array, element_.first->ScalarVariable()};
    }

    const ElementOfVariable* ElementRead() const override
    {
        // Points into this node and is good only while the node lives.
        return kIndex == IndexShape::Variable ? &read_ : nullptr;
    }

    // An element that exists is read where it is, without copying the page that it may share.
    Operand Evaluate(std::u16string& text) const override
    {
        Variable* array = FindVariable(*element_.array);
        if (!array)
            return EvaluateOther(text);
        ArrayIndex index;
        if constexpr (kIndex != IndexShape::Any) {
            // Falling back may read the index again from the start, since the attempt ran no code
            // and raised no error.
            if (!TryShapedIndex(index_, *array, index)) [[unlikely]]
                return EvaluateIndexed(*array, text);
            // A number that exists is read inline; copying a string's text, or making the element, out of line.
            if (const SimVar* value = array->array.Find(index); value && !value->IsString()) [[likely]]
                return value->IsInteger() ? Operand::Integer(value->integer) : Operand::Float(value->number);
            return ReadElement(*array, index, text);
        } else if (!element_.ResolveIndex(*array, index, text)) {
            // Only a filler, as the error is already pending.
            return Operand::Float(0);
        }
        const SimVar* value = array->array.Find(index);
        return OperandOf(value ? *value : array->array.Touch(index), text);
    }

    void EvaluateArgument(CallArgument& argument) const override
    {
        // The argument's own text serves as scratch space for the indexes, and the element's value
        // is loaded over it afterwards. After an error the source is empty and no value is loaded.
        argument.source = element_.Resolve(argument.value.text);
        if (const SimVar* value = argument.source ? argument.source.Read() : nullptr)
            LoadVariableValue(*value, argument.value);
    }

private:
    [[gnu::noinline]] Operand EvaluateOther(std::u16string& text) const
    {
        const VariableRef reference = element_.Resolve(text);
        const SimVar* value = reference ? reference.Read() : nullptr;
        return value ? OperandOf(*value, text) : Operand::Float(0);
    }

    [[gnu::noinline]] static Operand ReadElement(Variable& array, ArrayIndex index, std::u16string& text)
    {
        const SimVar* value = array.array.Find(index);
        // An element within bounds may not have been made yet; Touch makes it.
        return OperandOf(value ? *value : array.array.Touch(index), text);
    }

    // The general way of an array that exists, for an index that the shape did not read or the array refuses.
    [[gnu::noinline]] Operand EvaluateIndexed(Variable& array, std::u16string& text) const
    {
        ArrayIndex index;
        if (!element_.ResolveIndex(array, index, text))
            return Operand::Float(0);
        const SimVar* value = array.array.Find(index);
        return OperandOf(value ? *value : array.array.Touch(index), text);
    }

    ElementSyntax element_;
    ShapedIndex<kIndex> index_;
    ElementOfVariable read_{};
};

} // namespace

// A shortcut for name(variable) that raises nothing. On false, `value` and last_used are
// untouched, so the caller can evaluate the node in the general way as if this had not run.
bool ElementOfVariable::TryRead(Operand& value) const
{
    Variable* variable = FindVariable(*array);
    const Variable* subscript = FindVariable(*index);
    if (!variable || !subscript || subscript->value.IsString()) [[unlikely]]
        return false;
    const ArrayIndex at{subscript->value.AsInteger(), 0};
    const ArrayShape& shape = variable->Shape();
    if (shape.dims != 1 || !shape.Contains(at)) [[unlikely]]
        return false;
    const SimVar* element = variable->array.Find(at);
    if (!element || element->IsString()) [[unlikely]]
        return false;
    variable->last_used = at;
    value = element->IsInteger() ? Operand::Integer(element->integer) : Operand::Float(element->number);
    return true;
}

void RefuseIndex(const ElementSyntax& element, const ArrayShape& shape, int count, ArrayIndex index)
{
    // A bad index is reported ahead of a member. For a(3).x on a plain array of one dimension that
    // holds 3, the index passes and the member's error is raised.
    if (CheckArrayIndex(element.name, shape, count, index))
        SetInterpreterError(element.member_error);
}

// The default for nodes that lead to no variable: the argument gets a value and no source.
void Expression::EvaluateArgument(CallArgument& argument) const
{
    EvaluateInto(argument.value);
}

bool Expression::IsTrue() const
{
    std::u16string text;
    const Operand value = Evaluate(text);
    if (value.IsString())
        SetInterpreterError(kExpectedNumber);
    // A float is compared as it is, so 0.5 is true. A string, or any pending error, makes the
    // condition false whatever the value.
    return (value.IsInteger() ? value.integer != 0 : value.number != 0) && !ErrorPending();
}

SourcePosition SourcePosition::Here()
{
    // The source is held by a plain pointer, so something else must keep it alive as long as the
    // position is used.
    return {g_StatementText.source.get(), g_StatementText.position};
}

void SourcePosition::ResumeScan() const
{
    ScanFrom(*source, position);
}

VariableRef ElementSyntax::Resolve(std::u16string& scratch) const
{
    // A plain array comes before an array of structures with the same name.
    Variable* variable = FindVariable(*array);
    if (!variable)
        return ResolveWithoutArray(*this);
    ArrayIndex index;
    return ResolveIndex(*variable, index, scratch) ? VariableRef(*variable, index) : VariableRef();
}

ExpressionPtr MakeVariable(std::string_view name)
{
    return std::make_unique<VariableNode>(name);
}

IndexShape IndexShapeOf(const ElementSyntax& element)
{
    // The shaped reads know one index and cannot raise a member's error, so a(i, j) and a(i).x are
    // Any. Otherwise a(3) is Whole, a(i) is Variable and a(i + 1) is Shifted.
    if (element.second || !element.member_error.empty() || KeptFactsOff())
        return IndexShape::Any;
    const Operand* constant = element.first->Constant();
    // ShapedIndex takes the integer field without looking at the type, so a float constant must
    // not count as Whole.
    if (constant && constant->IsInteger())
        return IndexShape::Whole;
    if (element.first->ScalarVariable())
        return IndexShape::Variable;
    return element.first->Shifted() ? IndexShape::Shifted : IndexShape::Any;
}

ExpressionPtr MakeElement(ElementSyntax element)
{
    return WithIndexShapeOf(element, [&]<IndexShape kIndex>() -> ExpressionPtr {
        // The shape has been chosen before this runs, and it runs once, so the element can be
        // moved out.
        return std::make_unique<ElementNode<kIndex>>(std::move(element));
    });
}

std::unique_ptr<Target> Target::Refused(std::string_view message)
{
    // The default constructor is private, which std::make_unique cannot reach. With neither scalar
    // nor element set, resolving the target ends at the refusal.
    std::unique_ptr<Target> target(new Target);
    target->refusal_ = message;
    return target;
}

// Handles what Resolve does not settle inline: an element, a refusal, or a scalar that does not
// exist yet.
VariableRef Target::ResolveOther() const
{
    if (element_) {
        std::u16string scratch;
        return element_->Resolve(scratch);
    }
    if (!scalar_) {
        SetInterpreterError(refusal_);
        return {};
    }
    // Both checks come before the creation, so a refused name leaves no variable behind.
    if (!CheckImplicitDeclaration(*scalar_) || CheckRoutineNameClash(scalar_->key))
        return {};
    return VariableRef(AddVariable(0, *scalar_, TypeFromNameSuffix(scalar_->key)));
}

} // namespace host
