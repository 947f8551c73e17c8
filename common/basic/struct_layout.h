// Where the members of a TYPE lie in an element. Both engines follow it, so STRUCT SAVE files pass between them.
#pragma once

#include <cstdint>

namespace common {

// Add the members in order; each call returns the member's offset. `count` is the elements of a member array.
class StructLayout {
public:
    static constexpr int kNumberSize = 8;

    constexpr std::int64_t AddNumber(std::int64_t count)
    {
        alignment_ = kNumberSize;
        return Place(kNumberSize, count * kNumberSize);
    }

    // A length byte and `max_length` characters, not aligned.
    constexpr std::int64_t AddString(int max_length, std::int64_t count) { return Place(1, count * (max_length + 1)); }

    // A nested structure starts like a number even when it holds only strings.
    constexpr std::int64_t AddStruct(const StructLayout& nested, std::int64_t count)
    {
        if (nested.alignment_ > alignment_)
            alignment_ = nested.alignment_;
        return Place(kNumberSize, count * nested.Size());
    }

    // 8 when a number lies anywhere inside, else 1.
    constexpr int Alignment() const { return alignment_; }

    // The distance between the elements of an array of this TYPE.
    constexpr std::int64_t Size() const { return RoundUp(end_, alignment_); }

private:
    static constexpr std::int64_t RoundUp(std::int64_t value, int step) { return (value + step - 1) / step * step; }

    constexpr std::int64_t Place(int alignment, std::int64_t bytes)
    {
        const std::int64_t offset = RoundUp(end_, alignment);
        end_ = offset + bytes;
        return offset;
    }

    std::int64_t end_ = 0;
    int alignment_ = 1;
};

} // namespace common
