/*
 * Maps array subscripts to numbered slots and keeps the slots in pages that arrays may share.
 * Reads go through FindPage and take an absent page as no elements, while writes go through
 * OwnPage, which makes a missing page or copies a shared one first. Every page counts its elements
 * towards one total for all arrays when it is built and takes them off when it dies. MergeFrom
 * brings elements in from another array, by whole pages where it can, and Reshape is built on it.
 */
#include "host/interpreter/core/variables/sim_array.h"

#include "host/interpreter/core/memory_budget.h"

#include <new>

namespace host {
namespace {

// For the elements of all arrays together. The system would promise more, and kill the host when it is used.
constexpr size_t kMaxElementBytes = size_t{2} << 30;

constinit size_t g_element_bytes = 0;

// The cap is tested first, so a request over it charges nothing to the run's memory. The total
// grows only after both tests pass.
void ReserveElements(size_t count)
{
    if (g_element_bytes + count * sizeof(SimVar) > kMaxElementBytes || !ChargeRunMemory(count * sizeof(SimVar)))
        throw std::bad_alloc();
    g_element_bytes += count * sizeof(SimVar);
}

// An upper bound of 10 gives 11 indexes under base 0 and 10 under base 1; a bound below the base
// gives none, not a negative count.
int64_t Extent(int64_t upper)
{
    return upper < g_InterpOptions.base ? 0 : upper - g_InterpOptions.base + 1;
}

// Slots run from index 0 whatever OPTION BASE is, since that can change while the array lives.
uint64_t SlotsAlong(int64_t upper)
{
    return upper < 0 ? 0 : static_cast<uint64_t>(upper) + 1;
}

void CopyElement(SimVar& to, const SimVar& from)
{
    if (!ChargeRunMemory(from.text.size() * sizeof(char16_t)))
        throw std::bad_alloc();
    to.exists = true;
    to.text = from.text;
    if (from.IsInteger())
        to.SetInteger(from.integer);
    else
        to.SetNumber(from.number);
}

} // namespace

// The product must fit a signed 64-bit integer, as slot numbers are computed with signed
// subscripts.
bool ArrayShape::IsAddressable() const
{
    // A bound too large for an integer was rounded to the indefinite one.
    int64_t slots;
    return d1 != kIndefiniteInteger && d2 != kIndefiniteInteger &&
           !__builtin_mul_overflow(SlotsAlong(d1), SlotsAlong(d2), &slots);
}

int64_t ArrayShape::FirstExtent() const
{
    return Extent(d1);
}

int64_t ArrayShape::SecondExtent() const
{
    return dims == 2 ? Extent(d2) : 1;
}

ArrayIndex ArrayShape::IndexOf(int64_t k) const
{
    const int base = g_InterpOptions.base;
    if (dims != 2)
        return {k + base, 0};
    // At least 1, so that an empty first dimension does not divide by zero. With base 1 and a
    // first bound of 3, k = 4 gives (2,2).
    const int64_t extent = std::max<int64_t>(FirstExtent(), 1);
    return {k % extent + base, k / extent + base};
}

std::string ArrayShape::Subscript(ArrayIndex index) const
{
    return "(" + std::to_string(index.first) + (dims == 2 ? "," + std::to_string(index.second) : "") + ")";
}

std::string ArrayElementKey(std::string_view name, const ArrayShape& shape, int64_t k)
{
    return std::string(name) + shape.Subscript(shape.IndexOf(k));
}

// If the reservation throws, the destructor does not run for the unfinished page, and the total
// has not been raised either, so the two stay in step.
SimArray::Page::Page(ValueType type, size_t size) : elements(size, SimVar{.type = type})
{
    ReserveElements(size);
}

SimArray::Page::Page(const Page& other) : elements(other.elements)
{
    ReserveElements(elements.size());
}

SimArray::Page::~Page()
{
    g_element_bytes -= elements.size() * sizeof(SimVar);
}

// FindPage also comes here for a low number past the end of pages_. A lender's pages_ is empty
// during a loan, so its first read lands here, takes the elements back and looks again.
const SimArray::Page* SimArray::FindFarPage(uint64_t number) const
{
    if (loan_ && loan_->lender == this) [[unlikely]] {
        EndLoan();
        return FindPage(number);
    }
    const auto found = far_pages_.find(number);
    return found == far_pages_.end() ? nullptr : found->second.get();
}

// May add an empty entry, and growing pages_ invalidates references to its other entries.
std::shared_ptr<SimArray::Page>& SimArray::PageEntry(uint64_t number)
{
    if (number >= kIndexedPages)
        return far_pages_[number];
    if (number >= pages_.size())
        pages_.resize(number + 1);
    return pages_[number];
}

SimArray::Page& SimArray::OwnPage(uint64_t number)
{
    std::shared_ptr<Page>& page = PageEntry(number);
    if (!page) {
        // The last page is cut to the slots that remain: 100 slots make one page of 64 and one of
        // 36.
        const uint64_t slots_left = SlotsAlong(shape_.d1) * SlotsAlong(shape_.d2) - number * kPageSize;
        page = std::make_shared<Page>(type_, std::min(kPageSize, slots_left));
    } else if (page.use_count() > 1) {
        page = std::make_shared<Page>(*page);
    }
    return *page;
}

void SimArray::ForEachPage(const std::function<void(uint64_t, const std::shared_ptr<Page>&)>& visit) const
{
    if (loan_ && loan_->lender == this)
        EndLoan();
    for (uint64_t number = 0; number < pages_.size(); ++number) {
        if (pages_[number])
            visit(number, pages_[number]);
    }
    for (const auto& [number, page] : far_pages_) {
        if (page)
            visit(number, page);
    }
}

void SimArray::ForEachElement(const std::function<void(ArrayIndex, const SimVar&)>& visit) const
{
    ForEachPage([&](uint64_t number, const std::shared_ptr<Page>& page) {
        auto slot = static_cast<int64_t>(number * kPageSize);
        for (const SimVar& element : page->elements) {
            // Undoes SlotOf: with a first bound of 3 a row has 4 slots, so slot 9 is (1,2).
            if (element.exists)
                visit({slot % (shape_.d1 + 1), slot / (shape_.d1 + 1)}, element);
            ++slot;
        }
    });
}

int64_t SimArray::CountExistingElements() const
{
    int64_t count = 0;
    ForEachElement([&](ArrayIndex, const SimVar&) { ++count; });
    return count;
}

void SimArray::Reshape(const ArrayShape& shape)
{
    if (loan_)
        EndLoan();
    SimArray reshaped(type_, shape);
    // Elements without a slot in the new shape are dropped here. This array is replaced only
    // afterwards, so running out of memory midway leaves its elements as they were.
    reshaped.MergeFrom(*this);
    *this = std::move(reshaped);
}

void SimArray::MergeFrom(const SimArray& source)
{
    if (loan_ && loan_->borrower == &source) {
        // The parameter on its way back. Nothing else has changed the elements, which are all still in it; the pages
        // that it wrote in place are the loan's own.
        if (loan_->pages == source.pages_)
            pages_.swap(loan_->pages);
        else
            pages_ = source.pages_;
        // Only after the pages are taken, since DropLoan clears the loan's list.
        DropLoan();
        return;
    }
    if (loan_)
        EndLoan();
    if (source.shape_ != shape_ || source.type_ != type_) {
        source.ForEachElement([&](ArrayIndex index, const SimVar& element) {
            if (HasSlot(index))
                CopyElement(Touch(index), element);
        });
        return;
    }

    // The usual case, an array parameter on its way back, costs nothing for the pages that neither side has written.
    source.ForEachPage([&](uint64_t number, const std::shared_ptr<Page>& page) {
        std::shared_ptr<Page>& own = PageEntry(number);
        if (own == page)
            return;
        // The source's page can stand in for this one only if it has every element that exists
        // here. If 3 and 5 exist here and only 5 there, sharing would lose 3, so the elements are
        // copied singly.
        const auto is_covered = [](const SimVar& mine, const SimVar& theirs) { return theirs.exists || !mine.exists; };
        if (!own || std::ranges::equal(own->elements, page->elements, is_covered)) {
            own = page;
            return;
        }
        std::vector<SimVar>& elements = OwnPage(number).elements;
        for (size_t i = 0; i < elements.size(); ++i) {
            if (page->elements[i].exists)
                elements[i] = page->elements[i];
        }
    });
}

} // namespace host
