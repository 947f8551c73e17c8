// A queue between one producer and one consumer, which may be different threads or the firmware and its interrupt work.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace fw {

// Holds kSize - 1 items.
template <typename Item, size_t kSize>
class Ring {
public:
    int Count() const { return static_cast<int>((head_ + kSize - tail_) % kSize); }
    int Space() const { return static_cast<int>(kSize) - 1 - Count(); }

    // For the producer. False when the ring is full.
    bool Put(Item item)
    {
        const size_t head = head_.load(std::memory_order_relaxed);
        const size_t next = (head + 1) % kSize;
        if (next == tail_.load(std::memory_order_acquire))
            return false;
        items_[head] = item;
        head_.store(next, std::memory_order_release);
        return true;
    }

    // Returns how many were taken.
    int Write(const Item* items, int count)
    {
        int done = 0;
        while (done < count && Put(items[done]))
            ++done;
        return done;
    }

    // For the consumer. False when the ring is empty.
    bool Get(Item& item)
    {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire))
            return false;
        item = items_[tail];
        tail_.store((tail + 1) % kSize, std::memory_order_release);
        return true;
    }

    int Read(Item* items, int count)
    {
        int done = 0;
        while (done < count && Get(items[done]))
            ++done;
        return done;
    }

    // For the consumer.
    void Discard() { tail_ = head_.load(); }

private:
    std::array<Item, kSize> items_{};
    std::atomic<size_t> head_ = 0;
    std::atomic<size_t> tail_ = 0;
};

} // namespace fw
