/*
 * All alarms live in one static pool, whatever pool pointer a caller passes. Add fills a free slot
 * with interrupt work held off, and the tick step FireDueAlarms walks the slots and calls what is
 * due. A slot is free exactly when its id is kFree, so cancelling an alarm only resets the id.
 */
#include "firmware/sim/sdk/alarm.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/tick.h"

namespace fw {

struct AlarmPool {
    static constexpr AlarmId kFree = 0;

    struct Slot {
        AlarmId id = kFree;
        uint64_t due_us = 0;
        AlarmCallback callback = nullptr;
        RepeatingTimer* timer = nullptr; // null for a one-shot alarm
        void* user_data = nullptr;
    };

    // Called with kFree, this finds the first free slot.
    Slot* Find(AlarmId id)
    {
        const auto slot = std::ranges::find(s_alarm, id, &Slot::id);
        return slot == s_alarm.end() ? nullptr : &*slot;
    }

    std::array<Slot, 16> s_alarm;
    AlarmId s_next_id = 1;
};

namespace {

using Slot = AlarmPool::Slot;

// A repeating timer that is later than this starts afresh, and does not race to catch up.
constexpr uint64_t kMaxLatenessUs = 20'000;

constinit AlarmPool pool;

AlarmId Add(Slot alarm)
{
    host_irq_disable();
    // Stays the result when no slot is free.
    alarm.id = -1;
    if (Slot* slot = pool.Find(AlarmPool::kFree)) {
        alarm.id = pool.s_next_id;
        // Runs from 1 to INT32_MAX and then starts at 1 again, so an id is never 0 (free) or -1
        // (failure).
        pool.s_next_id = pool.s_next_id % INT32_MAX + 1;
        *slot = alarm;
        // Set before interrupt work may run again, so that the timer's first callback can already
        // cancel it.
        if (alarm.timer)
            alarm.timer->alarm_id = alarm.id;
    }
    host_irq_enable();
    return alarm.id;
}

void FireRepeating(Slot& slot, uint64_t now)
{
    // Kept because the callback may cancel its timer and put a new alarm into this slot, which
    // must not be cancelled in its place.
    const AlarmId id = slot.id;
    const uint64_t period = std::abs(slot.timer->delay_us);
    // With a period of 1000 and a due time of 5000, a call at 5300 sets 6000, so lateness does not
    // add up. A call at 30000 is past 5000 + 1000 + 20000 and sets 31000.
    slot.due_us = (slot.due_us + period + kMaxLatenessUs < now ? now : slot.due_us) + period;
    if (!slot.timer->callback(slot.timer))
        alarm_pool_cancel_alarm(&pool, id);
}

void FireOnce(Slot& slot, uint64_t now)
{
    // The copy survives whatever the callback does to the slot. Freeing the slot first lets the
    // callback add an alarm even when the pool was full.
    Slot alarm = slot;
    slot.id = AlarmPool::kFree;
    const int64_t again = alarm.callback(alarm.id, alarm.user_data);
    if (again == 0)
        return;

    // Due at 5000 and called at 5300, a result of 200 gives 5500 and -200 gives 5200. The alarm
    // keeps its id.
    alarm.due_us = again > 0 ? now + again : alarm.due_us - again;
    // The callback may have put a new alarm into this very slot.
    if (Slot* place = slot.id == AlarmPool::kFree ? &slot : pool.Find(AlarmPool::kFree))
        *place = alarm;
}

void FireDueAlarms(uint64_t now)
{
    for (Slot& slot : pool.s_alarm) {
        if (slot.id == AlarmPool::kFree || now < slot.due_us)
            continue;
        if (slot.timer)
            FireRepeating(slot, now);
        else
            FireOnce(slot, now);
    }
}

const TickStep kStep{TickStage::Alarms, FireDueAlarms};

} // namespace

AlarmPool* alarm_pool_get_default()
{
    return &pool;
}

AlarmId alarm_pool_add_alarm_at(AlarmPool*, uint64_t due_us, AlarmCallback callback, void* user_data, bool)
{
    return Add({.due_us = due_us, .callback = callback, .user_data = user_data});
}

bool alarm_pool_add_repeating_timer_us(AlarmPool* owner, int64_t delay_us, RepeatingTimerCallback callback,
                                       void* user_data, RepeatingTimer* timer)
{
    *timer = {delay_us, owner, AlarmPool::kFree, callback, user_data};
    // If the pool is full, Add returns -1 and the timer's alarm_id stays kFree, so cancelling it
    // later just returns false.
    return Add({.due_us = host_time_us() + std::abs(delay_us), .timer = timer}) > 0;
}

bool alarm_pool_cancel_alarm(AlarmPool*, AlarmId id)
{
    // Without this test, Find would match a free slot and a cancellation would be reported.
    if (id == AlarmPool::kFree)
        return false;
    host_irq_disable();
    Slot* slot = pool.Find(id);
    if (slot)
        slot->id = AlarmPool::kFree;
    host_irq_enable();
    return slot != nullptr;
}

bool cancel_repeating_timer(RepeatingTimer* timer)
{
    return alarm_pool_cancel_alarm(timer->pool, timer->alarm_id);
}

} // namespace fw
