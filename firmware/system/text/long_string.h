// Long strings: text kept in an integer array, its length in the first element and its bytes in the others.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/array_arguments.h"

namespace fw {

class LongString {
public:
    explicit LongString(const IntegerArray& array) : elements_(array.data()), capacity_((array.count - 1) * 8) {}

    int capacity() const { return capacity_; }
    uint8_t* data() const { return reinterpret_cast<uint8_t*>(elements_ + 1); }

    // A program can write anything into the first element: "Number out of bounds" unless it is a possible length.
    int size() const;
    void Resize(int length) const { elements_[0] = length; }

    std::span<uint8_t> bytes() const { return {data(), static_cast<size_t>(size())}; }
    std::string_view view() const { return {AsChars(data()), static_cast<size_t>(size())}; }

    // The text may lie inside this string. `too_small` (a standard message by default) leaves it as it was.
    void Assign(std::string_view text, const char* too_small = nullptr) const;
    void Append(std::string_view text, const char* too_small = nullptr) const;

private:
    int64_t* elements_;
    int capacity_;
};

// `argument` is its number in messages.
LongString GetLongString(Text text, int argument = 1);
LongString GetWritableLongString(Text text, int argument = 1);

// The arguments of a long-string statement or function, which must be one of the given counts of pieces (arguments
// and commas together): "Argument count" otherwise.
Arguments LongStringPieces(Text text, std::initializer_list<int> piece_counts);

} // namespace fw
