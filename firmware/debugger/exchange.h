// What the host's thread and the firmware's use to hand texts to each other.
#pragma once

#include <algorithm>
#include <atomic>
#include <string_view>
#include <thread>

namespace fw {

// For std::lock_guard. A reboot unlocks it, along with everything else that the firmware held.
class SpinLock {
public:
    void lock()
    {
        while (taken_.exchange(true, std::memory_order_acquire))
            std::this_thread::yield();
    }
    void unlock() { taken_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> taken_ = false;
};

// A text that owns no memory, so that a global can hold it. A longer one is cut.
template <size_t Capacity>
class BoundedText {
public:
    static constexpr size_t kCapacity = Capacity;

    void operator=(std::string_view text) { length_ = text.copy(characters_, Capacity); }
    std::string_view View() const { return {characters_, length_}; }

private:
    size_t length_ = 0;
    char characters_[Capacity] = {};
};

// Into a caller's buffer of at least one byte, cut to fit and with a closing zero. Returns the length.
inline int CopyToBuffer(std::string_view text, char* buffer, int size)
{
    const size_t length = text.copy(buffer, size - 1);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

} // namespace fw
