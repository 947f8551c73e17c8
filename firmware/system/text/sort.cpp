// SORT array() [, index%()] [, flags] [, start] [, count]: a bubble sort in place, stable, with early exit. The boards'
// arrays are small, and it needs no memory beyond the array.
#include <algorithm>
#include <cstring>
#include <utility>

#include "common/text/ascii.h"
#include "firmware/interpreter/array_arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/variables.h"

namespace fw {
namespace {

enum SortFlags { kDescending = 1, kIgnoreCase = 2, kEmptyAtOtherEnd = 4 };

struct Range {
    int first;
    int count;
    int64_t* index; // the positions that travel with the elements, or null
};

template <typename Element>
void BubbleSort(Element* elements, const Range& range, bool descending)
{
    for (int end = range.first + range.count - 1; end > range.first; --end) {
        CheckAbort();
        bool swapped = false;
        for (int i = range.first; i < end; ++i) {
            const bool out_of_order = descending ? elements[i] < elements[i + 1] : elements[i] > elements[i + 1];
            if (!out_of_order)
                continue;
            std::swap(elements[i], elements[i + 1]);
            if (range.index)
                std::swap(range.index[i], range.index[i + 1]);
            swapped = true;
        }
        if (!swapped)
            return;
    }
}

void integersort(int64_t* elements, const Range& range, bool descending)
{
    BubbleSort(elements, range, descending);
}

void floatsort(double* elements, const Range& range, bool descending)
{
    BubbleSort(elements, range, descending);
}

void stringsort(const StringArray& array, const Range& range, int flags)
{
    for (bool swapped = true; swapped;) {
        CheckAbort();
        swapped = false;
        for (int i = range.first; i + 1 < range.first + range.count; ++i) {
            uint8_t* a = array[i];
            uint8_t* b = array[i + 1];
            const int order = CompareStrings(a, b, flags & kIgnoreCase);
            if (flags & kDescending ? order >= 0 : order <= 0)
                continue;
            std::swap_ranges(a, a + std::max(a[0], b[0]) + 1, b);
            if (range.index)
                std::swap(range.index[i], range.index[i + 1]);
            swapped = true;
        }
    }
}

// Sorting has gathered the empty strings at one end of the range; they go to the other, the rest keeping their order.
void MoveEmptyStrings(const StringArray& array, const Range& range, bool descending)
{
    const auto is_empty = [&](int i) { return array[i][0] == 0; };
    int empties = 0;
    while (empties < range.count &&
           is_empty(descending ? range.first + range.count - 1 - empties : range.first + empties))
        ++empties;
    if (empties == 0 || empties == range.count)
        return;
    // Rotating the bytes of the whole range moves every element by the same distance.
    const int stride = array.stride;
    uint8_t* begin = array[range.first];
    uint8_t* end = array[range.first + range.count];
    std::rotate(begin, descending ? end - empties * stride : begin + empties * stride, end);
    if (range.index) {
        int64_t* first = range.index + range.first;
        int64_t* last = first + range.count;
        std::rotate(first, descending ? last - empties : first + empties, last);
    }
}

} // namespace

void cmd_sort()
{
    const Arguments args(cmdline, 5);
    const Variable variable = FindVariable(args[0], kMustExist | kWholeArray);
    const bool strings = variable.IsString();
    const ArrayShape shape = strings ? static_cast<ArrayShape>(parsestringarray(args[0], {.rank = 1, .writable = true}))
                                     : parsenumberarray(args[0], {.rank = 1, .writable = true});
    const int n = shape.count;
    int64_t* index = nullptr;
    if (args.Has(1)) {
        const IntegerArray positions = parseintegerarray(args[1], {.argument = 2, .writable = true});
        if (positions.count != n)
            StandardError(Err::ArraySizeMismatch);
        index = positions.data();
    }
    const int flags = args.Int(2, 0, 7, 0);
    const int start = args.Int(3, g_OptionBase, n - 1 + g_OptionBase, g_OptionBase);
    const int count = args.Int(4, 1, n + g_OptionBase - start, n + g_OptionBase - start);
    if (index) {
        for (int i = 0; i < n; ++i)
            index[i] = g_OptionBase + i;
    }
    const Range range = {start - g_OptionBase, count, index};
    if (strings) {
        const StringArray array = {shape};
        stringsort(array, range, flags);
        if (flags & kEmptyAtOtherEnd)
            MoveEmptyStrings(array, range, flags & kDescending);
    } else if (variable.IsInteger()) {
        integersort(reinterpret_cast<int64_t*>(shape.bytes), range, flags & kDescending);
    } else {
        floatsort(reinterpret_cast<double*>(shape.bytes), range, flags & kDescending);
    }
}

} // namespace fw
