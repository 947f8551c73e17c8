// Whole arrays as the arguments of statements and functions.
#pragma once

#include "host/interpreter/core/variables/scopes.h"

namespace host {

inline constexpr std::string_view kIndexOutOfBounds = "Index out of bounds";

// An array that can be held while BASIC code runs. Elements are numbered from 0, whatever OPTION BASE is, with the
// first index varying fastest. Every access is checked: one outside the array, or after it was erased, raises an
// error and reads as 0. Before making a buffer of Count() items, pass the count to CheckAllocation.
class ArrayRef {
public:
    ArrayRef() = default;
    explicit ArrayRef(Variable& array);

    // False for the empty reference that a failed scan gives.
    explicit operator bool() const { return static_cast<bool>(array_); }
    bool operator==(const ArrayRef& other) const { return array_ == other.array_; }

    // Without the brackets: "A%".
    std::string Name() const;
    int Level() const { return level_; }
    ValueType Type() const { return type_; }
    bool IsString() const { return type_ == ValueType::String; }
    bool IsInteger() const { return type_ == ValueType::Integer; }
    ArrayShape Shape() const;
    int64_t Count() const { return Shape().Count(); }

    // Reading creates no element.
    const SimVar& At(int64_t k) const;
    double NumberAt(int64_t k) const { return At(k).AsNumber(); }
    int64_t IntegerAt(int64_t k) const { return At(k).AsInteger(); }
    InterpValue ValueAt(int64_t k) const;

    // The element's storage, for immediate use; nullptr after an error.
    SimVar* Touch(int64_t k) const;
    void Set(int64_t k, const InterpValue& value) const;
    void SetNumber(int64_t k, double x) const { Set(k, FloatValue(x)); }
    void SetInteger(int64_t k, int64_t n) const { Set(k, IntegerValue(n)); }

private:
    Variable* Holding(int64_t k) const;

    VariableRef array_;
    const Symbol* symbol_ = nullptr;
    int level_ = 0;
    ValueType type_ = ValueType::Float;
};

// The array of that name (without brackets) that the running code sees; empty when there is none.
ArrayRef FindArray(std::string_view name);

// Whether "name()" comes next. Nothing is read.
bool IsArrayArgumentNext();

// Reads "name()". Empty after an error.
ArrayRef ScanArrayArgument();

// Reads one or two upper bounds and the ")", the "(" having been read.
ArrayShape ScanArrayBounds();

// Reads one or two indexes and the ")", the "(" having been read, and gives their subscript: "(3)". Empty after an
// error.
std::string ScanIndexSuffix(std::string_view name, const ArrayShape& shape);

// Raises the error and is false unless `count` indexes with these values name an element.
[[nodiscard]] bool CheckArrayIndex(std::string_view name, const ArrayShape& shape, int count, ArrayIndex index);

void ReportUndeclaredArray(std::string_view name);

} // namespace host
