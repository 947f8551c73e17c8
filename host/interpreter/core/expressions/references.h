// The nodes that read variables and array elements, and the target that a statement writes.
// A node knows its symbols, but which variable a symbol leads to is decided each time it runs.
#pragma once

#include "host/interpreter/core/expressions/direct_operand.h"
#include "host/interpreter/core/variables/scopes.h"

namespace host {

class Source;

// A place in a statement, for the forms that are read from the text when they run.
struct SourcePosition {
    Source* source;
    size_t position;

    static SourcePosition Here();
    void ResumeScan() const;
};

// name(first [, second]), or name(first).member in an array of structures.
struct ElementSyntax {
    std::string name;
    Symbol* array;
    Symbol* structure;
    SourcePosition bracket;
    ExpressionPtr first;
    ExpressionPtr second;
    std::string member_error; // what a plain array makes of the ".member"
    IndexOperand direct_first;
    IndexOperand direct_second;

    // For the node that keeps it, once the indexes will move no more.
    void Settle()
    {
        direct_first = IndexOperand(*first);
        if (second)
            direct_second = IndexOperand(*second);
    }

    // Empty after an error.
    VariableRef Resolve(std::u16string& scratch) const;

    // The index into the array, which is this one's, checked against it. False after an error.
    bool ResolveIndex(Variable& array, ArrayIndex& index, std::u16string& scratch) const;

private:
    [[gnu::always_inline]] int64_t EvaluateIndex(const Expression& index, const IndexOperand& direct,
                                                 std::u16string& scratch) const
    {
        const Operand value = direct.Evaluate(index, scratch);
        if (value.IsString())
            SetInterpreterError(kExpectedNumber);
        return value.AsInteger();
    }
};

// Raises the error of an index that the array refuses.
[[gnu::noinline]] void RefuseIndex(const ElementSyntax& element, const ArrayShape& shape, int count, ArrayIndex index);

// Inline, as every read and write of an element runs it. An index may call a FUNCTION, which may erase the array.
[[gnu::always_inline]] inline bool ElementSyntax::ResolveIndex(Variable& variable, ArrayIndex& index,
                                                               std::u16string& scratch) const
{
    const VariableRef held(variable);
    index = {EvaluateIndex(*first, direct_first, scratch), second ? EvaluateIndex(*second, direct_second, scratch) : 0};
    if (ErrorPending() || !held.Get())
        return false;

    const ArrayShape& shape = variable.Shape();
    const int count = second ? 2 : 1;
    if (count != shape.dims || !shape.Contains(index) || !member_error.empty()) [[unlikely]] {
        RefuseIndex(*this, shape, count, index);
        return false;
    }
    variable.last_used = index;
    return true;
}

// The one index of an element, as the tree was built: any node, a scalar variable, a whole literal, or a scalar plus or
// minus a whole literal. The shapes but the first are read in place, which runs no code and raises no error.
enum class IndexShape { Any, Variable, Whole, Shifted };

template <IndexShape kShape>
class ShapedIndex {
public:
    ShapedIndex() = default;
    explicit ShapedIndex(const Expression& node)
    {
        if constexpr (kShape == IndexShape::Variable)
            symbol_ = node.ScalarVariable();
        else if constexpr (kShape == IndexShape::Whole)
            whole_ = node.Constant()->integer;
        else if constexpr (kShape == IndexShape::Shifted)
            shifted_ = node.Shifted();
    }

    // False where the variable is missing or holds a string, which the element's general way then reads.
    [[gnu::always_inline]] bool TryRead(int64_t& index) const
    {
        if constexpr (kShape == IndexShape::Whole) {
            index = whole_;
            return true;
        } else if constexpr (kShape == IndexShape::Variable || kShape == IndexShape::Shifted) {
            const Variable* variable =
                FindVariable(kShape == IndexShape::Variable ? *symbol_ : *shifted_->variable);
            if (!variable || variable->value.IsString()) [[unlikely]]
                return false;
            if constexpr (kShape == IndexShape::Variable)
                index = variable->value.AsInteger();
            else
                index = shifted_->Apply(variable->value).AsInteger();
            return true;
        } else {
            return false;
        }
    }

private:
    const Symbol* symbol_ = nullptr;
    int64_t whole_ = 0;
    const ShiftedScalar* shifted_ = nullptr;
};

// The shape of an element's index, Any where the element has two or a member, and where nothing is kept for the
// program's places.
IndexShape IndexShapeOf(const ElementSyntax& element);

// Calls make.operator()<kShape>() with the element's shape of index.
template <class Maker>
decltype(auto) WithIndexShapeOf(const ElementSyntax& element, Maker&& make)
{
    switch (IndexShapeOf(element)) {
    case IndexShape::Variable:
        return make.template operator()<IndexShape::Variable>();
    case IndexShape::Whole:
        return make.template operator()<IndexShape::Whole>();
    case IndexShape::Shifted:
        return make.template operator()<IndexShape::Shifted>();
    case IndexShape::Any:
        break;
    }
    return make.template operator()<IndexShape::Any>();
}

// The index of a one-dimensional element read in place and checked against the array, whose last element used it
// then is; false where the general way must read it, which raises what it refuses.
template <IndexShape kShape>
[[gnu::always_inline]] inline bool TryShapedIndex(const ShapedIndex<kShape>& read, Variable& array, ArrayIndex& index)
{
    int64_t first;
    if (!read.TryRead(first))
        return false;
    index = {first, 0};
    const ArrayShape& shape = array.Shape();
    if (shape.dims != 1 || !shape.Contains(index)) [[unlikely]]
        return false;
    array.last_used = index;
    return true;
}

ExpressionPtr MakeVariable(std::string_view name);
ExpressionPtr MakeElement(ElementSyntax element);

class Target {
public:
    explicit Target(std::string_view name) : scalar_(&InternKey(name)) {}
    explicit Target(ElementSyntax element) : element_(std::move(element)) { element_->Settle(); }

    // What cannot be written: resolving it raises the message.
    static std::unique_ptr<Target> Refused(std::string_view message);

    // Creates a scalar that does not exist. Empty after an error.
    VariableRef Resolve() const
    {
        Variable* variable = scalar_ ? FindVariable(*scalar_) : nullptr;
        return variable ? VariableRef(*variable) : ResolveOther();
    }

    // The scalar variable that the target names, when it is one that exists; nullptr otherwise.
    Variable* ExistingScalar() const { return scalar_ ? FindVariable(*scalar_) : nullptr; }

    // The element that the target names, if it names one.
    const ElementSyntax* Element() const { return element_ ? &*element_ : nullptr; }

    // The scalar's symbol, if the target names one.
    const Symbol* Scalar() const { return scalar_; }

private:
    Target() = default;
    VariableRef ResolveOther() const;

    Symbol* scalar_ = nullptr;
    std::optional<ElementSyntax> element_;
    std::string refusal_;
};

} // namespace host
