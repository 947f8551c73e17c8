// The shape and the elements of an array. Elements come into being when they are first used, a page at a time, so
// an array may be far larger than memory as long as little of it is used. Copies share pages until one is written.
#pragma once

#include "host/interpreter/core/options.h"
#include "host/interpreter/core/variables/sim_var.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace host {

// As the program writes them. The second is 0 in a one-dimensional array.
struct ArrayIndex {
    int64_t first = 0;
    int64_t second = 0;

    bool operator==(const ArrayIndex&) const = default;
};

// Indexes run from OPTION BASE, whatever that is at the moment, to the upper bounds.
struct ArrayShape {
    int dims = 0; // 1 or 2; 0 for what is no array
    int64_t d1 = 0;
    int64_t d2 = 0;

    bool operator==(const ArrayShape&) const = default;

    // False when the element count would overflow.
    bool IsAddressable() const;

    bool Contains(ArrayIndex index) const
    {
        const int base = g_InterpOptions.base;
        return index.first >= base && index.first <= d1 && (dims != 2 || (index.second >= base && index.second <= d2));
    }

    // The number of indexes along each dimension. The second is 1 for a one-dimensional array.
    int64_t FirstExtent() const;
    int64_t SecondExtent() const;
    int64_t Count() const { return FirstExtent() * SecondExtent(); }

    // Element number k, counting from 0 with the first index varying fastest.
    ArrayIndex IndexOf(int64_t k) const;

    // "(3)" or "(3,4)".
    std::string Subscript(ArrayIndex index) const;
};

// The key of element number k, such as "A(3,4)".
std::string ArrayElementKey(std::string_view name, const ArrayShape& shape, int64_t k);

class SimArray {
public:
    SimArray() = default;

    // The shape must be addressable.
    SimArray(ValueType type, const ArrayShape& shape) : type_(type), shape_(shape) {}

    // A loan ends first, so that each side has its own elements.
    SimArray(const SimArray& other);
    SimArray(SimArray&& other) noexcept;
    SimArray& operator=(const SimArray& other);
    SimArray& operator=(SimArray&& other) noexcept;
    ~SimArray();

    // Gives `borrower` this array's elements, as a copy would, but lends it the pages themselves, so that it writes
    // them in place, keeping what each element held before. Until the loan ends, this array reads and writes as it
    // would have without it, by taking its own elements back first. MergeFrom(borrower) ends it by taking the
    // borrower's pages as they are. An array that cannot lend is copied instead.
    void LendTo(SimArray& borrower);

    const ArrayShape& Shape() const { return shape_; }

    // Whether there is storage for the index, as there is for 0 also under OPTION BASE 1.
    bool HasSlot(ArrayIndex index) const
    {
        return index.first >= 0 && index.first <= shape_.d1 && index.second >= 0 && index.second <= shape_.d2;
    }

    // The element if it exists. The index must have a slot.
    const SimVar* Find(ArrayIndex index) const
    {
        const uint64_t slot = SlotOf(index);
        const Page* page = FindPage(slot / kPageSize);
        return page && page->elements[slot % kPageSize].exists ? &page->elements[slot % kPageSize] : nullptr;
    }

    // The element, ready to be written. The index must have a slot. Throws std::bad_alloc when memory has run out.
    // Inline in every writer of elements, where it is a few instructions of the write's own path.
    [[gnu::always_inline]] SimVar& Touch(ArrayIndex index)
    {
        const uint64_t slot = SlotOf(index);
        const uint64_t number = slot / kPageSize;
        const bool is_own = number < pages_.size() && pages_[number].use_count() == 1;
        SimVar& element = is_own ? pages_[number]->elements[slot % kPageSize] : TouchShared(slot);
        element.exists = true;
        return element;
    }

    void ForEachElement(const std::function<void(ArrayIndex, const SimVar&)>& visit) const;
    int64_t CountExistingElements() const;

    // Changes the bounds, keeping the elements that lie inside both.
    void Reshape(const ArrayShape& shape);

    // Takes over the value of every element that exists in `source` and has a slot here.
    void MergeFrom(const SimArray& source);

private:
    static constexpr uint64_t kPageSize = 64;
    static constexpr uint64_t kIndexedPages = 1 << 16;

    struct Page {
        Page(ValueType type, size_t size);
        Page(const Page& other);
        ~Page();

        std::vector<SimVar> elements;
    };

    uint64_t SlotOf(ArrayIndex index) const { return index.first + index.second * (shape_.d1 + 1); }

    const Page* FindPage(uint64_t number) const
    {
        return number < pages_.size() ? pages_[number].get() : FindFarPage(number);
    }

    const Page* FindFarPage(uint64_t number) const;
    std::shared_ptr<Page>& PageEntry(uint64_t number);
    Page& OwnPage(uint64_t number);
    SimVar& TouchShared(uint64_t slot);

    // What a loan keeps: the lender's pages as they were, and what the borrower found in each element that it wrote
    // in a page that they still share.
    struct Loan {
        SimArray* lender;
        SimArray* borrower;
        std::vector<std::shared_ptr<Page>> pages;
        std::vector<uint64_t> written; // a bit for each element of each page
        std::vector<std::pair<uint64_t, SimVar>> before;
    };

    // A loan that ended, kept with the room of its lists for the next, as calls lend arrays all the time.
    static std::unique_ptr<Loan>& SpareLoan();

    // From either side: the lender gets its own elements back.
    void EndLoan() const;
    // The lender's elements are of no further use: the borrower keeps its pages.
    void DropLoan() const;
    SimVar* WriteInLoan(uint64_t slot);
    void ForEachPage(const std::function<void(uint64_t, const std::shared_ptr<Page>&)>& visit) const;

    ValueType type_ = ValueType::Float;
    ArrayShape shape_;
    std::vector<std::shared_ptr<Page>> pages_;            // the first kIndexedPages, as far as they are used
    std::map<uint64_t, std::shared_ptr<Page>> far_pages_; // the rest
    mutable Loan* loan_ = nullptr;                        // the borrower's own, which the lender points to as well
};

} // namespace host
