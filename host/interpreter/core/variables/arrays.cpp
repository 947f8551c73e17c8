/*
 * Gives checked access to whole arrays by element number, and reads array names, bounds and
 * indexes from the statement text. A scan finds the array's variable and wraps it in a reference;
 * each later access asks again whether the array is still there before it turns the number into an
 * index. Failures are raised as interpreter errors, and callers get an empty reference, a null
 * pointer or a stand-by element.
 */
#include "host/interpreter/core/variables/arrays.h"

#include "host/interpreter/core/evaluator.h"

namespace host {

// Symbol, level and type are copied here, so they can still be asked for after the array has been
// erased.
ArrayRef::ArrayRef(Variable& array) : array_(array), symbol_(array.symbol), level_(array.level), type_(array.value.type)
{
}

std::string ArrayRef::Name() const
{
    return symbol_ ? std::string(NameBeforeParen(symbol_->key)) : std::string();
}

ArrayShape ArrayRef::Shape() const
{
    const Variable* array = array_.Owner();
    // An erased array gets a one-dimensional shape with the upper bound -1, so the caller always
    // has a shape to work with.
    return array ? array->Shape() : ArrayShape{.dims = 1, .d1 = -1};
}

// The array, if it is still there and has such an element.
Variable* ArrayRef::Holding(int64_t k) const
{
    // This settles whether the array still exists, so the owner below can be used without a null
    // test.
    if (!array_.Get())
        return nullptr;
    Variable* array = array_.Owner();
    if (k >= 0 && k < array->Shape().Count())
        return array;
    SetInterpreterError(kIndexOutOfBounds);
    return nullptr;
}

const SimVar& ArrayRef::At(int64_t k) const
{
    // In the order of ValueType, because the array's type is the subscript. An element never
    // written and a failed access both read as one of these, so the reference returned is valid
    // either way and of the array's own kind.
    static const SimVar kUnused[] = {{ValueType::Float}, {ValueType::Integer}, {ValueType::String}};
    const Variable* array = Holding(k);
    const SimVar* element = array ? array->array.Find(array->Shape().IndexOf(k)) : nullptr;
    return element ? *element : kUnused[static_cast<int>(type_)];
}

InterpValue ArrayRef::ValueAt(int64_t k) const
{
    InterpValue value;
    LoadVariableValue(At(k), value);
    return value;
}

SimVar* ArrayRef::Touch(int64_t k) const
{
    Variable* array = Holding(k);
    return array ? &array->array.Touch(array->Shape().IndexOf(k)) : nullptr;
}

void ArrayRef::Set(int64_t k, const InterpValue& value) const
{
    // After a failed access there is no storage, the error is already raised and the value is
    // dropped.
    if (SimVar* element = Touch(k))
        AssignVariable(*element, value);
}

ArrayRef FindArray(std::string_view name)
{
    // Arrays are kept under their name with empty brackets, so "A%" is looked up as "A%()", apart
    // from a scalar A%.
    Variable* array = FindVariable(std::string(name) + "()");
    return array ? ArrayRef(*array) : ArrayRef();
}

bool IsArrayArgumentNext()
{
    const size_t start = g_StatementText.position;
    const bool is_array = !ScanName().empty() && AcceptText("(") && AcceptText(")");
    // Put back whatever was found, so that ScanArrayArgument or an expression can read the same
    // text from its start. Only empty brackets count: A(3) fails at the 3.
    g_StatementText.position = start;
    return is_array;
}

ArrayRef ScanArrayArgument()
{
    if (ErrorPending())
        return {};
    const std::string name = ScanName();
    if (name.empty() || !AcceptText("(") || !AcceptText(")")) {
        SetInterpreterError("Array expected, e.g. " + (name.empty() ? "a" : name) + "()");
        return {};
    }
    const ArrayRef array = FindArray(name);
    // FindArray returns an empty reference without a message of its own, so the error is raised
    // here.
    if (!array)
        ReportUndeclaredArray(name);
    return array;
}

ArrayShape ScanArrayBounds()
{
    // The same reading serves bounds and indexes: "2,3)" gives dims 2, d1 2 and d2 3, while "3)"
    // leaves d2 at its default.
    ArrayShape shape{.dims = 1, .d1 = EvalInteger()};
    if (!ErrorPending() && AcceptText(",")) {
        shape.dims = 2;
        shape.d2 = EvalInteger();
    }
    ReadText(")");
    return shape;
}

std::string ScanIndexSuffix(std::string_view name, const ArrayShape& shape)
{
    const ArrayShape wanted = shape; // the indexes may erase the variable whose shape it is
    const ArrayShape written = ScanArrayBounds();
    const ArrayIndex index{written.d1, written.d2};
    return CheckArrayIndex(name, wanted, written.dims, index) ? wanted.Subscript(index) : std::string();
}

bool CheckArrayIndex(std::string_view name, const ArrayShape& shape, int count, ArrayIndex index)
{
    if (count != shape.dims)
        SetInterpreterError("Array " + std::string(name) + " has " + std::to_string(shape.dims) + " dimension(s)");
    return Require(shape.Contains(index), kIndexOutOfBounds);
}

void ReportUndeclaredArray(std::string_view name)
{
    SetInterpreterError("Array " + std::string(name) + " is not declared (use DIM " + std::string(name) + "(n))");
}

} // namespace host
