// The watchdog, the boot ROM, random numbers, the board's identity and the second core.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fw {

// A delay of 10 ms or less reboots at once (from interrupt work: at the firmware's next wait). Longer ones never
// expire.
void watchdog_enable(uint32_t delay_ms, bool pause_on_debug);
void watchdog_disable();
bool watchdog_caused_reboot();

// Both reboot the firmware; panic first shows the message on the console.
[[noreturn]] void panic(const char* message);
[[noreturn]] void rom_reset_usb_boot(uint32_t activity_pins, uint32_t disabled_interfaces);
inline int rom_get_last_boot_type()
{
    return 0;
}
inline bool zedu_processor_state_is_nonsecure()
{
    return false;
}

// A new sequence after every boot.
uint32_t get_rand_32();
uint64_t get_rand_64();

void zedu_get_unique_board_id_string(char* buffer, size_t size);

// The firmware takes nothing from the C library's heap.
struct HeapFigures {
    size_t arena;
    size_t used;
    size_t free;
};
inline HeapFigures mallinfo()
{
    return {};
}

// Only core 0 runs firmware code, so a mutex never has to wait.
struct Mutex {
    static constexpr uint8_t kFree = 255;
    uint8_t owner = kFree;
};
inline unsigned get_core_num()
{
    return 0;
}
inline void mutex_init(Mutex* mutex)
{
    mutex->owner = Mutex::kFree;
}
inline void mutex_enter_blocking(Mutex* mutex)
{
    mutex->owner = 0;
}
inline void mutex_exit(Mutex* mutex)
{
    mutex->owner = Mutex::kFree;
}
bool mutex_try_enter(Mutex* mutex, uint32_t* owner);

// The second core never runs; the video emulation asks for its entry to learn what it would be doing.
using Core1Entry = void (*)();
void multicore_launch_core1_with_stack(Core1Entry entry, uint32_t* stack, size_t size);
Core1Entry LaunchedCore1Entry();
inline void multicore_fifo_push_blocking(uint32_t /*word*/) {}
inline uint32_t multicore_fifo_pop_blocking()
{
    return 0;
}

} // namespace fw
