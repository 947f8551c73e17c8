/*
 * Reads an array or string argument from the statement text and copies it into a plain list. The
 * numeric scans share one copying routine and differ in the type check and in whether the array's
 * shape is recorded for later use. Byte data takes a path of its own, since it accepts either an
 * array or a string expression.
 */
#include "host/interpreter/core/variables/array_arguments.h"

#include "host/interpreter/core/evaluator.h"

namespace host {
namespace {

std::string NumericArrayNeeded(const ArrayRef& array)
{
    return "A numeric array is needed, not " + array.Name() + "()";
}

int64_t CopyArray(const ArrayRef& array, std::vector<double>& values, bool record_shape)
{
    // The empty reference is tested first: its scan has already raised the error, and it has no
    // name for the message.
    if (!array || !Require(!array.IsString(), NumericArrayNeeded(array)))
        return -1;
    const ArrayShape shape = array.Shape();
    const int64_t count = shape.Count();
    if (!CheckAllocation(count + 1, sizeof(double)))
        return -1;
    if (record_shape)
        g_LastArrayShape = {shape.dims, shape.FirstExtent(), shape.SecondExtent()};
    std::vector<double> copy(static_cast<size_t>(count + 1));
    for (int64_t k = 0; k < count; ++k)
        copy[k] = array.NumberAt(k);
    // Reading an element can raise an error too, so the numbers gather in a local list and replace
    // `values` only once all are read.
    if (ErrorPending())
        return -1;
    values = std::move(copy);
    return count;
}

} // namespace

int64_t ScanNumericArrayArg(std::vector<double>& values)
{
    return CopyArray(ScanArrayArgument(), values, true);
}

int64_t CopyNumericArrayToDoubles(std::vector<double>& values)
{
    return CopyArray(ScanArrayArgument(), values, false);
}

int64_t ScanTypedNumericArray(std::vector<double>& values, bool want_integer, ArrayRef* array_out)
{
    const ArrayRef array = ScanArrayArgument();
    if (!array)
        return -1;
    // A string array is not an integer one either, so without its own test it would pass as a
    // float array.
    const bool fits = !array.IsString() && array.IsInteger() == want_integer;
    if (!Require(fits,
                 (want_integer ? "Integer array expected: " : "Floating point array expected: ") + array.Name() + "()"))
        return -1;
    if (array_out)
        *array_out = array;
    return CopyArray(array, values, true);
}

ByteData ScanByteDataArg(std::vector<uint8_t>& bytes)
{
    // Cleared before anything can fail, so after Failed the caller's earlier bytes are gone and
    // the list may hold part of an array.
    bytes.clear();
    // The look ahead moves nothing, so the same text can still be evaluated as a string expression
    // below.
    if (IsArrayArgumentNext()) {
        const ArrayRef array = ScanArrayArgument();
        if (!array || !Require(!array.IsString(), NumericArrayNeeded(array)) ||
            !CheckAllocation(array.Count(), sizeof(uint8_t)))
            return ByteData::Failed;
        for (int64_t k = 0; k < array.Count(); ++k) {
            const SimVar& element = array.At(k);
            const int64_t n = element.IsInteger() ? element.integer : RoundHalfEven(element.number);
            // Only the low 8 bits stay: 300 gives 44 and -1 gives 255.
            bytes.push_back(static_cast<uint8_t>(n & 0xFF));
        }
        return ErrorPending() ? ByteData::Failed : ByteData::Array;
    }
    const std::u16string text = EvalString();
    if (ErrorPending())
        return ByteData::Failed;
    for (const char16_t c : text)
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    return ByteData::String;
}

} // namespace host
