/*
 * Sorts a one dimensional array in place, whole or in part, and can record where each element came
 * from. StmtSort reads and checks the arguments; Sort then copies the chosen elements into
 * SortItems, orders those and writes them back.
 */
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/options.h"
#include "host/interpreter/core/statements/handlers.h"
#include "host/interpreter/core/text_case.h"
#include "host/interpreter/core/variables/arrays.h"

namespace host {
namespace {

constexpr int64_t kDescending = 1;
constexpr int64_t kIgnoreCase = 2;
constexpr int64_t kEmptyLast = 4;

struct SortItem {
    InterpValue value;
    std::u16string text_key;
    int64_t old_index;
};

bool IsBelow(const SortItem& a, const SortItem& b)
{
    if (a.value.IsString())
        return a.text_key < b.text_key;
    return a.value.IsInteger() ? a.value.integer < b.value.integer : a.value.number < b.value.number;
}

// The test for empty text comes before the direction, so empty strings go last in a descending
// sort too. Flags add up: 5 is descending with empty strings last.
bool ComesBefore(const SortItem& a, const SortItem& b, int64_t flags)
{
    if ((flags & kEmptyLast) && a.text_key.empty() != b.text_key.empty())
        return b.text_key.empty();
    // Descending swaps the operands instead of negating the result: equal items must still compare
    // false both ways, as stable_sort requires.
    return flags & kDescending ? IsBelow(b, a) : IsBelow(a, b);
}

// `start` is an index as the program writes it.
void Sort(const ArrayRef& array, const ArrayRef& indexes, int64_t flags, int64_t start, int64_t count)
{
    // ValueAt and Set count from 0: with base 1, a start of 3 is offset 2.
    const int64_t first = start - g_InterpOptions.base;
    std::vector<SortItem> items;
    items.reserve(count);
    for (int64_t k = 0; k < count; ++k) {
        InterpValue value = array.ValueAt(first + k);
        // Only the key changes case; the value written back keeps its own.
        std::u16string key = flags & kIgnoreCase ? UpperCaseText(value.text) : value.text;
        items.push_back({std::move(value), std::move(key), start + k});
    }

    std::ranges::stable_sort(items, [flags](const SortItem& a, const SortItem& b) { return ComesBefore(a, b, flags); });
    for (int64_t k = 0; k < count; ++k) {
        array.Set(first + k, items[k].value);
        if (indexes)
            indexes.SetInteger(first + k, items[k].old_index);
    }
}

} // namespace

// SORT array() [, indexes()] [, flags] [, start] [, count]
void StmtSort()
{
    const ArrayRef array = ScanArrayArgument();
    RaiseUnless(array.Shape().dims == 1, "SORT needs a one dimensional array");
    const ArrayRef indexes = AcceptOptionalArgument() ? ScanArrayArgument() : ArrayRef();
    RaiseUnless(!indexes.IsString(), "The index array must be numeric");

    int64_t flags = 0;
    int64_t start = g_InterpOptions.base;
    int64_t count = 0;
    ScanOptionalCommaInt(flags);
    ScanOptionalCommaInt(start);
    const bool has_count = ScanOptionalCommaInt(count);
    // With a last index of 10 and start 3, 8 elements are available.
    const int64_t available = WrappingSubtract(array.Shape().d1, start) + 1;
    // An omitted count reaches to the end of the array, while a count of 0 sorts nothing.
    if (!has_count)
        count = available;

    RaiseUnless(start >= g_InterpOptions.base && count >= 0 && count <= available, "SORT: start or count out of bounds");
    if (!ExpectStatementEnd() || !CheckAllocation(count, sizeof(SortItem)))
        return;
    // The old indexes go to the same positions as the sorted elements, so the last of those must
    // exist in the index array too.
    if (!indexes || Require(indexes.Shape().dims == 1 && start + count - 1 <= indexes.Shape().d1, kIndexOutOfBounds))
        Sort(array, indexes, flags, start, count);
}

} // namespace host
