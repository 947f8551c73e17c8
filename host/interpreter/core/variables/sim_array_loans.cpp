// An array lent to a routine's array parameter: the parameter writes the caller's pages in place, and the caller's
// array reads as it did before the call until the parameter's elements come back at the routine's end.
#include "host/interpreter/core/variables/sim_array.h"

namespace host {

SimArray::SimArray(const SimArray& other) : type_(other.type_), shape_(other.shape_)
{
    if (other.loan_)
        other.EndLoan();
    pages_ = other.pages_;
    far_pages_ = other.far_pages_;
}

SimArray::SimArray(SimArray&& other) noexcept : type_(other.type_), shape_(other.shape_)
{
    if (other.loan_)
        other.EndLoan();
    pages_ = std::move(other.pages_);
    far_pages_ = std::move(other.far_pages_);
}

SimArray& SimArray::operator=(const SimArray& other)
{
    if (this != &other)
        *this = SimArray(other);
    return *this;
}

SimArray& SimArray::operator=(SimArray&& other) noexcept
{
    if (this == &other)
        return *this;
    // What this array held is of no further use; a borrower's lender still needs its own elements.
    if (loan_ && loan_->lender == this)
        DropLoan();
    else if (loan_)
        EndLoan();
    if (other.loan_)
        other.EndLoan();
    type_ = other.type_;
    shape_ = other.shape_;
    pages_ = std::move(other.pages_);
    far_pages_ = std::move(other.far_pages_);
    return *this;
}

SimArray::~SimArray()
{
    if (loan_ && loan_->lender == this)
        DropLoan();
    else if (loan_)
        EndLoan();
}

void SimArray::LendTo(SimArray& borrower)
{
    if (this == &borrower)
        return;
    if (loan_ || !far_pages_.empty()) {
        borrower = *this;
        return;
    }
    borrower = SimArray(type_, shape_);
    std::unique_ptr<Loan>& spare = SpareLoan();
    Loan* loan = spare ? spare.release() : new Loan{};
    loan->lender = this;
    loan->borrower = &borrower;
    loan->written.assign(pages_.size(), 0);
    loan->before.clear();
    borrower.pages_ = pages_;
    loan->pages.swap(pages_);
    pages_.clear();
    loan_ = borrower.loan_ = loan;
}

SimVar& SimArray::TouchShared(uint64_t slot)
{
    if (loan_) [[unlikely]] {
        if (loan_->lender == this)
            EndLoan();
        else if (SimVar* element = WriteInLoan(slot))
            return *element;
    }
    return OwnPage(slot / kPageSize).elements[slot % kPageSize];
}

// In a page that only the borrower and the loan hold, whose element is noted the first time.
SimVar* SimArray::WriteInLoan(uint64_t slot)
{
    Loan& loan = *loan_;
    const uint64_t number = slot / kPageSize;
    if (number >= loan.pages.size() || number >= pages_.size())
        return nullptr;
    const std::shared_ptr<Page>& page = pages_[number];
    if (!page || page != loan.pages[number] || page.use_count() != 2)
        return nullptr;
    SimVar& element = page->elements[slot % kPageSize];
    static_assert(kPageSize <= 64, "a page's written elements are the bits of one word");
    const uint64_t bit = uint64_t{1} << (slot % kPageSize);
    if (!(loan.written[number] & bit)) {
        loan.before.emplace_back(slot, element);
        loan.written[number] |= bit;
    }
    return &element;
}

std::unique_ptr<SimArray::Loan>& SimArray::SpareLoan()
{
    // Never destroyed: an array that a program's error left lent is destroyed when the host exits, after every static
    // made later than the variables, and gives its loan back here.
    static auto* const spare = new std::unique_ptr<Loan>;
    return *spare;
}

void SimArray::EndLoan() const
{
    const std::unique_ptr<Loan> loan(loan_);
    loan->lender->loan_ = nullptr;
    loan->borrower->loan_ = nullptr;
    std::vector<std::shared_ptr<Page>>& pages = loan->pages;
    for (auto& [slot, element] : loan->before) {
        std::shared_ptr<Page>& page = pages[slot / kPageSize];
        if (page.use_count() > 1)
            page = std::make_shared<Page>(*page);
        page->elements[slot % kPageSize] = std::move(element);
    }
    loan->lender->pages_ = std::move(pages);
}

void SimArray::DropLoan() const
{
    std::unique_ptr<Loan> loan(loan_);
    loan->lender->loan_ = nullptr;
    loan->borrower->loan_ = nullptr;
    loan->pages.clear();
    SpareLoan() = std::move(loan);
}

} // namespace host
