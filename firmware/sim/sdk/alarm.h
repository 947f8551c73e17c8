// The pool of 16 alarms. Callbacks run as interrupt work, each at most once a tick.
#pragma once

#include <cstdint>

namespace fw {

struct AlarmPool;
using AlarmId = int;

// The result is 0 for no repeat, n to repeat n us from now, or -n to repeat n us after the previous due time.
using AlarmCallback = int64_t (*)(AlarmId id, void* user_data);

struct RepeatingTimer;
// Returns whether to go on.
using RepeatingTimerCallback = bool (*)(RepeatingTimer* timer);

struct RepeatingTimer {
    int64_t delay_us;
    AlarmPool* pool;
    AlarmId alarm_id;
    RepeatingTimerCallback callback;
    void* user_data;
};

AlarmPool* alarm_pool_get_default();

// Returns -1 when the pool is full. A time that has passed fires at the next tick.
AlarmId alarm_pool_add_alarm_at(AlarmPool* pool, uint64_t due_us, AlarmCallback callback, void* user_data,
                                bool fire_if_past);
// The sign of the delay makes no difference. `timer` must live until it is cancelled.
bool alarm_pool_add_repeating_timer_us(AlarmPool* pool, int64_t delay_us, RepeatingTimerCallback callback,
                                       void* user_data, RepeatingTimer* timer);
bool alarm_pool_cancel_alarm(AlarmPool* pool, AlarmId id);
bool cancel_repeating_timer(RepeatingTimer* timer);

// Hardware alarms can be claimed, but never fire.
inline int hardware_alarm_claim_unused(bool /*required*/)
{
    return 3;
}
inline int hardware_alarm_get_irq_num(int alarm)
{
    return alarm;
}
inline void hardware_alarm_unclaim(int /*alarm*/) {}

} // namespace fw
