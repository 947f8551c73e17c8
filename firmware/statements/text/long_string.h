// Long strings: text kept in an integer array, its length in the first element and its bytes in the others.
#pragma once

#include <span>
#include <string_view>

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

    // The text may lie inside this string. "Destination array too small" leaves it as it was.
    void Assign(std::string_view text) const;
    void Append(std::string_view text) const;

private:
    int64_t* elements_;
    int capacity_;
};

// `argument` is its number in messages.
LongString GetLongString(Text text, int argument = 1);
LongString GetWritableLongString(Text text, int argument = 1);

} // namespace fw
